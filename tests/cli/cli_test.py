"""Checks bordereau-cli against Python's own json module.

Usage: cli_test.py BORDEREAU_CLI GROUP, where GROUP is one of
  normaliser  every fixture normalised exactly as json.dumps(indent=2, ensure_ascii=False)
              writes the same data with the header members first, as texts;
  verifier    every fixture's three totals lines, computed here with Python floats;
  refused     every refused file answered with exit code 1 and a French message;
  usage       exit codes and streams of wrong usage, --help and --version, -o;
  terminal    control characters from a file or a file name shown escaped on both streams.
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


# A text put in a file or a file name, and how the program prints it: C0 controls, DEL and C1
# controls escaped, everything else (a backslash, a no-break space, letters) unchanged.
TERMINAL_CASES = [
    ("MAD\r\x1b[2K", "MAD\\r\\x1b[2K"),
    ("a\nb\tc", "a\\nb\\tc"),
    ("\x00\x07\x1f\x7f", "\\x00\\x07\\x1f\\x7f"),
    ("\u0080\u0085\u009b31m", "\\u0080\\u0085\\u009b31m"),
    ("\u00a0é€😀\\x1b", "\u00a0é€😀\\x1b"),
]


def has_control(data):
    """True when printed bytes hold a control character other than the line breaks."""
    text = data.decode("utf-8")
    return any(c != "\n" and (ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f) for c in text)


def check_terminal(cli):
    for text, shown in TERMINAL_CASES:
        where = f"terminal {text!r}"
        with tempfile.TemporaryDirectory() as folder:
            project = os.path.join(folder, "projet.json")
            with open(project, "w", encoding="utf-8") as f:
                json.dump({"currency": text, "rows": [{"quantite": 2, "prix_unit": 3}]}, f)
            result = run(cli, "verifier", project)
            expected = (f"Total HT :  6.00 {shown}\nTVA       :  1.20 {shown}\n"
                        f"Total TTC :  7.20 {shown}\n").encode("utf-8")
            if result.returncode != 0 or result.stdout != expected or result.stderr:
                fail(where, f"verifier: exit {result.returncode}, out {result.stdout!r}, "
                            f"err {result.stderr!r}")

            with open(project, "w", encoding="utf-8") as f:
                json.dump({"rows": [{"quantite": text}]}, f)
            result = run(cli, "verifier", project)
            expected = (f"Le fichier « {project} » est refusé. Ligne 1 : la quantité « {shown} » "
                        f"n'est pas un nombre.\n").encode("utf-8")
            if result.returncode != 1 or result.stderr != expected:
                fail(where, f"refused row: exit {result.returncode}, err {result.stderr!r}")

            if "\x00" not in text:
                # A file name: absent, then the workbook's name taken from the project name.
                missing = os.path.join(folder, text + ".json")
                result = run(cli, "verifier", missing)
                expected = f"Impossible d'ouvrir le fichier « {folder}/{shown}.json » : ".encode()
                if result.returncode != 1 or not result.stderr.startswith(expected) or \
                        has_control(result.stderr):
                    fail(where, f"missing file: exit {result.returncode}, err {result.stderr!r}")

            with open(project, "w", encoding="utf-8") as f:
                json.dump({"project_name": text, "rows": [{"quantite": 1}]}, f)
            result = subprocess.run([os.path.abspath(cli), "exporter", project], cwd=folder,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            # The name proposed for the workbook turns C0 controls, DEL, blanks and slashes
            # into _.
            name = "bordereau_" + "".join("_" if c in " /\\\x7f" or ord(c) < 0x20 else c
                                          for c in text) + ".xlsx"
            shown_name = "bordereau_" + "".join(
                "_" if c in " /\\\x7f" or ord(c) < 0x20 else shown_char(c)
                for c in text) + ".xlsx"
            if result.returncode != 0 or \
                    result.stdout != f"Fichier généré : {shown_name}\n".encode("utf-8") or \
                    not os.path.exists(os.path.join(folder, name)):
                fail(where, f"exporter: exit {result.returncode}, out {result.stdout!r}, "
                            f"err {result.stderr!r}, files {os.listdir(folder)!r}")

    # A file name that is not UTF-8 shows its stray bytes.
    with tempfile.TemporaryDirectory() as folder:
        missing = os.path.join(folder.encode(), b"\x9b\xc2.json")
        result = run(cli, "verifier", missing)
        expected = f"Impossible d'ouvrir le fichier « {folder}/\\x9b\\xc2.json » : ".encode()
        if result.returncode != 1 or not result.stderr.startswith(expected):
            fail("terminal invalid UTF-8 name", f"err {result.stderr!r}")


def shown_char(c):
    """One character as the program prints it; the escapes of the cases' expectations."""
    if c in "\n\r\t":
        return {"\n": "\\n", "\r": "\\r", "\t": "\\t"}[c]
    if ord(c) < 0x20 or ord(c) == 0x7f:
        return "\\x%02x" % ord(c)
    if 0x80 <= ord(c) <= 0x9f:
        return "\\u%04x" % ord(c)
    return c


def main():
    cli, group = sys.argv[1], sys.argv[2]
    {"normaliser": check_normaliser, "verifier": check_verifier, "refused": check_refused,
     "usage": check_usage, "terminal": check_terminal}[group](cli)
    for line in failures:
        print("FAIL", line)
    print(f"{group}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
