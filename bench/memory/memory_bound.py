#!/usr/bin/python3
"""Peak memory of bordereau-cli (and of the window, when given) on pathological project
files, against the bound of ten times the file's size plus 50 MB.

usage: memory_bound.py CLI [WINDOW]
"""
import os
import subprocess
import sys
import tempfile

MB = 1024 * 1024


def shapes():
    """(name, file text) for each pathological shape."""
    yield "extra member: 10 million {}", '{"x": [' + ",".join(["{}"] * 10_000_000) + '], "rows": []}'
    yield "3 million empty rows", '{"rows": [' + ",".join(["{}"] * 3_000_000) + "]}"
    yield "1 million one-member rows", '{"rows": [' + ",".join(['{"a":0}'] * 1_000_000) + "]}"
    yield "row extra: 10 million {}", '{"rows": [{"x": [' + ",".join(["{}"] * 10_000_000) + "]}]}"
    yield "row extra: 1 million keys", '{"rows": [{"x": {' + ",".join(
        f'"{i:x}":0' for i in range(1_000_000)) + "}}]}"
    yield "row extra: 2 million repeated keys", '{"rows": [{"x": {' + ",".join(
        ['"k":[1]'] * 2_000_000) + "}}]}"
    yield "10 MB designation", '{"rows": [{"designation": "' + "é" * (5 * MB) + '", "quantite": 1}]}'
    yield "100 MB currency", '{"currency": "' + "D" * (100 * MB) + '", "rows": [{}]}'
    yield "nesting 500 deep, 20,000 times", '{"rows": [' + ",".join(
        ['{"n":' + "[" * 500 + "]" * 500 + "}"] * 20_000) + "]}"


def peak_kib(command):
    """Runs the command; returns (exit status, peak resident memory in KiB)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return result.returncode, int(result.stderr.strip().splitlines()[-1])


def main():
    cli = sys.argv[1]
    window = sys.argv[2] if len(sys.argv) > 2 else None
    worst = 0.0
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'shape':38} {'file':>8} {'bound':>8}   verifier normaliser exporter"
              + ("   window" if window else ""))
        for name, text in shapes():
            path = os.path.join(folder, "p.json")
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
            size = os.path.getsize(path)
            bound = 10 * size + 50 * MB
            runs = [
                [cli, "verifier", path],
                [cli, "normaliser", path, "-o", os.path.join(folder, "n.json")],
                [cli, "exporter", path, "-o", os.path.join(folder, "b.xlsx")],
            ]
            if window:
                # The window has no way to quit by itself: it is stopped once it has had time
                # to load and show the project.
                runs.append(["timeout", "10", window, path])
            cells = []
            for command in runs:
                status, kib = peak_kib(command)
                ratio = kib * 1024 / bound
                worst = max(worst, ratio)
                cells.append(f"{kib / 1024:7.1f}M{'!' if ratio > 1 else ' '}")
            print(f"{name:38} {size / MB:7.1f}M {bound / MB:7.1f}M   " + " ".join(cells))
    print(f"worst peak / bound: {worst:.2f} ({'within' if worst <= 1 else 'OVER'} the bound)")


if __name__ == "__main__":
    main()
