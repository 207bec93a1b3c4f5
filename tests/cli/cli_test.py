"""Checks bordereau-cli against Python's own json module.

Usage: cli_test.py BORDEREAU_CLI GROUP, where GROUP is one of
  normaliser  every fixture normalised exactly as json.dumps(indent=2, ensure_ascii=False)
              writes the same data with the header members first, as texts;
  verifier    every fixture's three totals lines, computed here with Python floats;
  refused     every refused file answered with exit code 1 and a French message;
  usage       exit codes and streams of wrong usage, --help and --version, -o.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
REFUSED = os.path.join(HERE, "refused")

HEADER = [("project_name", ""), ("client_name", ""), ("date", ""), ("currency", "MAD"),
          ("tva", "20")]

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def fixture_paths(folder):
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))
            if name.endswith(".json")]


def load(path):
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8"))


def header_text(value):
    """A header member as the text the program keeps: numbers as their shortest text."""
    if isinstance(value, str):
        return value
    if value is True:
        return "true"
    if value is False:
        return "false"
    if value is None:
        return ""
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return repr(value)
    raise ValueError(f"header member that is no text: {value!r}")


def expected_project(doc):
    out = {key: header_text(doc.get(key, default)) for key, default in HEADER}
    out["rows"] = doc.get("rows", [])
    return out


def expected_normalised(path):
    return json.dumps(expected_project(load(path)), indent=2, ensure_ascii=False).encode("utf-8")


def number(value):
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        return float(value)
    raise ValueError(f"not a number: {value!r}")


def expected_totals(path):
    project = expected_project(load(path))
    try:
        rate = float(project["tva"]) / 100
    except ValueError:
        rate = 0.0
    ht = 0.0
    for row in project["rows"]:
        ht += number(row.get("quantite", 0)) * number(row.get("prix_unit", 0))
    tva = ht * rate
    ttc = ht + tva
    currency = project["currency"]
    return (f"Total HT :  {ht:,.2f} {currency}\n"
            f"TVA       :  {tva:,.2f} {currency}\n"
            f"Total TTC :  {ttc:,.2f} {currency}\n").encode("utf-8")


def run(cli, *args):
    return subprocess.run([cli, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)


def first_difference(expected, actual):
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            break
    else:
        i = min(len(expected), len(actual))
    return (f"first difference at byte {i}: expected {expected[max(0, i - 30):i + 30]!r}, "
            f"got {actual[max(0, i - 30):i + 30]!r}")


def check_normaliser(cli):
    for path in fixture_paths(FIXTURES):
        name = os.path.basename(path)
        result = run(cli, "normaliser", path)
        expected = expected_normalised(path)
        if result.returncode != 0:
            fail(name, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        elif result.stdout != expected:
            fail(name, first_difference(expected, result.stdout))
        elif result.stderr:
            fail(name, f"unexpected error output {result.stderr!r}")
        # What the program writes, it reads back to the same text.
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "sortie.json")
            again = os.path.join(folder, "encore.json")
            first = run(cli, "normaliser", path, "-o", out)
            second = run(cli, "normaliser", out, "-o", again)
            if first.returncode != 0 or second.returncode != 0:
                fail(name, "normaliser -o failed")
                continue
            with open(out, "rb") as f1, open(again, "rb") as f2:
                written, rewritten = f1.read(), f2.read()
            if written != expected:
                fail(name, "-o: " + first_difference(expected, written))
            if rewritten != written:
                fail(name, "second normalisation differs: " + first_difference(written, rewritten))
            if first.stdout or second.stdout:
                fail(name, "normaliser -o wrote to standard output")
            if sorted(os.listdir(folder)) != ["encore.json", "sortie.json"]:
                fail(name, f"left files behind: {sorted(os.listdir(folder))}")


def check_verifier(cli):
    for path in fixture_paths(FIXTURES):
        name = os.path.basename(path)
        result = run(cli, "verifier", path)
        expected = expected_totals(path)
        if result.returncode != 0:
            fail(name, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        elif result.stdout != expected:
            fail(name, f"expected {expected!r}, got {result.stdout!r}")
        elif result.stderr:
            fail(name, f"unexpected error output {result.stderr!r}")


def check_refused(cli):
    for path in fixture_paths(REFUSED):
        name = os.path.basename(path)
        for command in ("verifier", "normaliser"):
            result = run(cli, command, path)
            message = result.stderr.decode("utf-8", errors="replace")
            if result.returncode != 1:
                fail(f"{command} {name}", f"exit {result.returncode}, expected 1")
            if result.stdout:
                fail(f"{command} {name}", f"wrote to standard output: {result.stdout[:200]!r}")
            if name not in message or "Traceback" in message:
                fail(f"{command} {name}", f"message does not name the file: {message!r}")
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "sortie.json")
            with open(out, "wb") as f:
                f.write(b"ancien")
            result = run(cli, "normaliser", path, "-o", out)
            with open(out, "rb") as f:
                if result.returncode != 1 or f.read() != b"ancien":
                    fail(f"normaliser -o {name}", "the output file was touched")
            if os.listdir(folder) != ["sortie.json"]:
                fail(f"normaliser -o {name}", f"left files behind: {os.listdir(folder)}")


def check_usage(cli):
    example = os.path.join(FIXTURES, "example.json")
    for args in ([], ["inconnu"], ["verifier"], ["verifier", example, example],
                 ["normaliser"], ["normaliser", example, "-o"],
                 ["normaliser", example, "--inconnu"]):
        result = run(cli, *args)
        where = " ".join(["bordereau-cli", *args])
        if result.returncode != 2:
            fail(where, f"exit {result.returncode}, expected 2")
        if result.stdout:
            fail(where, f"wrote to standard output: {result.stdout!r}")
        if b"Usage" not in result.stderr:
            fail(where, f"no usage on the error stream: {result.stderr!r}")
    for args in (["--help"], ["--version"]):
        result = run(cli, *args)
        if result.returncode != 0 or not result.stdout or result.stderr:
            fail(" ".join(args), f"exit {result.returncode}, out {result.stdout!r}, "
                                 f"err {result.stderr!r}")
    if b"verifier" not in run(cli, "--help").stdout:
        fail("--help", "does not list verifier")
    with tempfile.TemporaryDirectory() as folder:
        missing = os.path.join(folder, "absent.json")
        result = run(cli, "verifier", missing)
        if result.returncode != 1 or missing.encode() not in result.stderr:
            fail("verifier absent.json", f"exit {result.returncode}, err {result.stderr!r}")
        out = os.path.join(folder, "dossier", "sortie.json")
        result = run(cli, "normaliser", example, "-o", out)
        if result.returncode != 1 or out.encode() not in result.stderr:
            fail("normaliser -o into a missing folder",
                 f"exit {result.returncode}, err {result.stderr!r}")
        if os.listdir(folder):
            fail("normaliser -o into a missing folder", f"left {os.listdir(folder)}")


def main():
    cli, group = sys.argv[1], sys.argv[2]
    {"normaliser": check_normaliser, "verifier": check_verifier, "refused": check_refused,
     "usage": check_usage}[group](cli)
    for line in failures:
        print("FAIL", line)
    print(f"{group}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
