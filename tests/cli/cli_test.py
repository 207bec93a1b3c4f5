"""Checks bordereau-cli against Python's own json module.

Usage: cli_test.py BORDEREAU_CLI GROUP, where GROUP is one of
  normaliser  every fixture normalised exactly as json.dumps(indent=2, ensure_ascii=False)
              writes the same data with the header members first, as texts; numbers beyond
              the range of doubles, and those of the source's members the program does not
              know, written as read, in JSON a strict reader takes;
  verifier    every fixture's three totals lines, computed here with Python floats;
  refused     every refused file answered with exit code 1 and a French message;
  usage       exit codes and streams of wrong usage, --help and --version, -o;
  terminal    control characters from a file or a file name shown escaped on both streams.
  en_lettres  amounts in words, refused amounts and wrong usage of the en-lettres command.
  controler   one small project per finding, its exact lines and exit code 1; the examples
              that come with the program exit 0; refused files and wrong usage.
  cibles      normaliser -o and exporter -o into FIFOs, devices, sockets, links, folders and
              files of other users: written as an ordinary write would, or refused.
  sorties     every command that writes refuses, before writing anything, an output that is
              one of its inputs (by any path), with exit code 1; normaliser and proposer may
              rewrite their project in place.
  modules     Qt and libxlsxwriter only in the document modules, which a copy of the program
              takes from beside itself or from ../lib/bordereau, never from the working folder
              or LD_LIBRARY_PATH.
"""

import decimal
import io
import json
import math
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
REFUSED = os.path.join(HERE, "refused")
CONTROLER = os.path.join(HERE, "controler")
EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "examples")

HEADER = [("project_name", ""), ("client_name", ""), ("date", ""), ("currency", "MAD"),
          ("tva", "20")]
# Written after the header, and only when true.
OPTIONS = ["arrete_en_lettres", "arrondi_centime"]
# The document writers' modules, with the output each writes and the words of its messages.
MODULES = [("bordereau-pdf.so", "sortie.pdf", "Le PDF"),
           ("bordereau-xlsx.so", "sortie.xlsx", "Le classeur")]

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def fixture_paths(folder):
    return [os.path.join(folder, name) for name in sorted(os.listdir(folder))
            if name.endswith(".json")]


def load(path, parse_float=float):
    with open(path, "rb") as f:
        return json.loads(f.read().decode("utf-8"), parse_float=parse_float)


def out_of_range(spelled):
    """Whether a JSON number with a point or exponent lies beyond the range of doubles: it
    overflows, or non-zero digits underflow to zero."""
    value = float(spelled)
    mantissa = spelled.lower().split("e")[0]
    return math.isinf(value) or (value == 0.0 and mantissa.strip("-0.") != "")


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


SOURCE = ["fichier", "feuille", "empreinte"]


def expected_source(source):
    """The source's three texts, its ignored sheet rows when there are some, then the members
    the program does not know, in the file's order."""
    out = {key: source.get(key, "") for key in SOURCE}
    if source.get("lignes_ignorees"):
        out["lignes_ignorees"] = source["lignes_ignorees"]
    out.update({key: value for key, value in source.items()
                if key not in SOURCE and key != "lignes_ignorees"})
    return out


def expected_project(doc):
    out = {key: header_text(doc.get(key, default)) for key, default in HEADER}
    out.update({key: True for key in OPTIONS if doc.get(key) is True})
    if "source" in doc:
        out["source"] = expected_source(doc["source"])
    if doc.get("ajustements"):
        out["ajustements"] = [{"libelle": a["libelle"], "taux": float(a["taux"])}
                              for a in doc["ajustements"]]
    out["rows"] = doc.get("rows", [])
    return out


class Spelled(float):
    """A number with a point or exponent that remembers the text it was read from."""

    def __new__(cls, text):
        number = super().__new__(cls, text)
        number.text = text
        return number


def expected_normalised(path):
    # Numbers beyond the range of doubles, and those the source's unknown members hold, are
    # written as read: json.dumps writes them as placeholders that are then put back.
    kept = []

    def as_read(spelled):
        kept.append(spelled)
        return f"\0{len(kept) - 1}\0"

    def number(spelled):
        return Spelled(spelled) if not out_of_range(spelled) else as_read(spelled)

    def spelled_as_read(value):
        if isinstance(value, Spelled):
            return as_read(value.text)
        if isinstance(value, list):
            return [spelled_as_read(item) for item in value]
        if isinstance(value, dict):
            return {key: spelled_as_read(item) for key, item in value.items()}
        return value

    doc = load(path, number)
    if isinstance(doc.get("source"), dict):
        doc["source"] = {key: value if key in SOURCE or key == "lignes_ignorees"
                         else spelled_as_read(value) for key, value in doc["source"].items()}
    text = json.dumps(expected_project(doc), indent=2, ensure_ascii=False)
    for i, spelled in enumerate(kept):
        text = text.replace(f'"\\u0000{i}\\u0000"', spelled, 1)
    return text.encode("utf-8")


def number(value):
    if isinstance(value, bool):
        return 1.0 if value else 0.0
    if isinstance(value, (int, float)):
        return float(value)
    if isinstance(value, str):
        return float(value)
    raise ValueError(f"not a number: {value!r}")


def shown_centimes(x):
    """The centimes a spreadsheet shows for x: its 15 significant digits, then halves away
    from zero."""
    return decimal.Decimal(f"{x:.14e}").quantize(decimal.Decimal("0.01"),
                                                  rounding=decimal.ROUND_HALF_UP,
                                                  context=decimal.Context(prec=400))


def shown(x):
    if math.isnan(x) or math.isinf(x):
        return repr(x)
    text = f"{shown_centimes(x):,.2f}"
    # A negative amount keeps its sign when it shows as zero, and so does -0.
    return "-" + text if math.copysign(1, x) < 0 and not text.startswith("-") else text


def is_section(row):
    return "quantite" not in row and "prix_unit" not in row and row.get("section") in (1, 2) \
        and not isinstance(row.get("section"), bool)


def expected_totals(path):
    project = expected_project(load(path))
    try:
        rate = float(project["tva"]) / 100
    except ValueError:
        rate = 0.0
    # With arrondi_centime, the unit price, each amount and the TVA are rounded to the centime
    # as printed.
    centimes = project.get("arrondi_centime")
    rounded = (lambda x: float(shown_centimes(x)) if math.isfinite(x) else x) \
        if centimes else (lambda x: x)
    ht = 0.0
    for row in project["rows"]:
        if not mention(row):
            ht += rounded(number(row.get("quantite", 0)) *
                          rounded(number(row.get("prix_unit", 0))))
    currency = project["currency"]
    lines = f"Total HT :  {shown(ht)} {currency}\n"
    # Each adjustment adds a share of the running total HT, which the TVA is counted on.
    running = ht
    for adjustment in project.get("ajustements", []):
        amount = rounded(running * adjustment["taux"])
        running += amount
        lines += f"{adjustment['libelle']} :  {shown(amount)} {currency}\n"
    tva = rounded(running * rate)
    ttc = running + tva
    return (lines + f"TVA       :  {shown(tva)} {currency}\n"
            f"Total TTC :  {shown(ttc)} {currency}\n").encode("utf-8")


def mention(row):
    """The text a row holds in place of its price ("PM", "Inclus"), which makes it count 0."""
    value = row.get("mention") if isinstance(row, dict) else None
    return value if isinstance(value, str) else ""


def expected_warning(path):
    """The warning line for price rows without a price (absent or 0), rows counted from 1."""
    rows = expected_project(load(path))["rows"]
    unpriced = [i + 1 for i, row in enumerate(rows)
                if isinstance(row, dict) and not is_section(row) and not mention(row)
                and number(row.get("prix_unit", 0)) == 0]
    if not unpriced:
        return b""
    named = ", ".join(str(n) for n in unpriced[:10]) + (", …" if len(unpriced) > 10 else "")
    one = len(unpriced) == 1
    return (f"Attention : {len(unpriced)} ligne{'' if one else 's'} sans prix "
            f"(ligne{'' if one else 's'} {named}).\n").encode("utf-8")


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


def refuse_constant(word):
    raise ValueError(f"{word} is not JSON")


def strict_numbers_as_read(data):
    """The JSON data with every number as the text it is written with; NaN and the infinities
    refused, as a strict JSON reader refuses them."""
    return json.loads(data, parse_float=str, parse_int=str, parse_constant=refuse_constant)


# Numbers beyond the range of doubles, each a valid JSON number.
OUT_OF_RANGE = ["1e400", "-1e400", "1E+400", "2.5e999", "1e-400", "-1e-400",
                "1" + "0" * 400, "-" + "9" * 400, "1" + "0" * 400 + ".5"]


def check_normaliser_out_of_range(cli):
    """Numbers beyond the range of doubles come out as the text they were read from, wherever
    they are, in JSON that a strict reader takes."""
    for number in OUT_OF_RANGE:
        # A whole number beyond doubles cannot be computed with: a price refuses it.
        price = "" if number.lstrip("-").isdigit() else f', "quantite": 2, "prix_unit": {number}'
        row = (f'{{"designation": {number}, "section": {number}, "unite": "U", '
               f'"n": [{number}, {{"m": [{number}]}}]{price}}}')
        text = f'{{"tva": {number}, "project_name": "p", "rows": [{row}, {{"x": {number}}}]}}'
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "hors-limites.json")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            result = run(cli, "normaliser", path)
        if result.returncode != 0:
            fail(number, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
            continue
        try:
            written = strict_numbers_as_read(result.stdout.decode("utf-8"))
        except ValueError as error:
            fail(number, f"output is not strict JSON ({error}): {result.stdout[:300]!r}")
            continue
        doc = strict_numbers_as_read(text)
        expected = {key: doc.get(key, default) for key, default in HEADER}
        expected["rows"] = doc["rows"]
        if written != expected:
            fail(number, f"expected {expected!r}, got {written!r}")


def check_verifier(cli):
    for path in fixture_paths(FIXTURES):
        name = os.path.basename(path)
        result = run(cli, "verifier", path)
        expected = expected_totals(path)
        if result.returncode != 0:
            fail(name, f"exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        elif result.stdout != expected:
            fail(name, f"expected {expected!r}, got {result.stdout!r}")
        elif result.stderr != expected_warning(path):
            fail(name, f"expected error output {expected_warning(path)!r}, got {result.stderr!r}")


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


NOBODY = 65534


def make_fifo(folder):
    os.mkfifo(os.path.join(folder, "tube"))
    return os.path.join(folder, "tube")


def make_device(folder):
    """The numbers of the null device, made here rather than touching the system's own."""
    path = os.path.join(folder, "nul")
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return path


def make_socket(folder):
    path = os.path.join(folder, "prise")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.bind(path)
    return path


def make_dangling_link(folder):
    os.symlink(os.path.join(folder, "cible"), os.path.join(folder, "lien"))
    return os.path.join(folder, "lien")


def make_relative_dangling_links(folder):
    """Two relative links, each read from its own folder (the program runs elsewhere)."""
    os.mkdir(os.path.join(folder, "sous"))
    os.symlink("../relais", os.path.join(folder, "sous", "lien"))
    os.symlink("cible", os.path.join(folder, "relais"))
    return os.path.join(folder, "sous", "lien")


def make_link_loop(folder):
    os.symlink("b", os.path.join(folder, "a"))
    os.symlink("a", os.path.join(folder, "b"))
    return os.path.join(folder, "a")


def make_folder(folder):
    os.mkdir(os.path.join(folder, "dossier"))
    return os.path.join(folder, "dossier")


def make_file_of_nobody(folder):
    path = os.path.join(folder, "cible")
    with open(path, "wb") as f:
        f.write(b"ancien")
    os.chown(path, NOBODY, NOBODY)
    os.chmod(path, 0o640)
    return path


def make_file_of_root(folder):
    """Writable by anyone, but nobody, who writes it, cannot give a new file back to root."""
    path = os.path.join(folder, "cible")
    with open(path, "wb") as f:
        f.write(b"ancien")
    os.chmod(path, 0o666)
    return path


# name, make, where the bytes land (None: read from the FIFO; "": nowhere), exit status,
# needs root, run as nobody, piece of the message.
TARGETS = [
    ("FIFO", make_fifo, None, 0, False, False, None),
    ("périphérique", make_device, "", 0, True, False, None),
    ("socket", make_socket, "", 1, False, False, "aucun périphérique ni programme"),
    ("lien pendant", make_dangling_link, "cible", 0, False, False, None),
    ("liens relatifs pendants", make_relative_dangling_links, "cible", 0, False, False, None),
    ("boucle de liens", make_link_loop, "", 1, False, False, "boucle"),
    ("dossier", make_folder, "", 1, False, False, "c'est un dossier"),
    ("fichier de nobody", make_file_of_nobody, "cible", 0, True, False, None),
    ("fichier de root écrit par nobody", make_file_of_root, "cible", 0, True, True, None),
]


def workbook_parts(data):
    """The workbook's parts, less the one holding the time it was made."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            return {name: archive.read(name) for name in archive.namelist()
                    if name != "docProps/core.xml"}
    except zipfile.BadZipFile:
        return None


class FifoReader(threading.Thread):
    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        # The FIFO itself, even if something replaces its name.
        self.fifo = os.open(path, os.O_PATH)
        self.received = b""
        self.start()

    def run(self):
        with open(self.path, "rb") as f:
            self.received = f.read()

    def finish(self):
        """Releases a reader still waiting for a writer that never came."""
        try:
            os.close(os.open(f"/proc/self/fd/{self.fifo}", os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass
        self.join()
        os.close(self.fifo)
        return self.received


def check_target(cli, command, example, expected, row):
    name, make, receiver_name, exit_status, needs_root, as_nobody, refusal = row
    where = f"{command} -o {name}"
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o777)
        aside = os.path.join(folder, "à part")
        os.mkdir(aside)
        os.chmod(aside, 0o777)
        path = make(folder)
        before = os.lstat(path)
        if stat.S_ISCHR(before.st_mode):
            try:
                os.close(os.open(path, os.O_WRONLY))
            except OSError as error:
                print(f"SKIP {where}: the temporary folder refuses device nodes ({error})")
                return
        receiver = os.path.join(folder, receiver_name or "")
        receiver_before = os.stat(receiver) if os.path.exists(receiver) else None
        entries = sorted(os.listdir(folder))
        reader = FifoReader(path) if stat.S_ISFIFO(before.st_mode) else None
        result = subprocess.run(
            [cli, command, example, "-o", path], stdin=subprocess.DEVNULL, capture_output=True,
            timeout=60, cwd=aside, env={**os.environ, "TMPDIR": aside},
            user=NOBODY if as_nobody else None, group=NOBODY if as_nobody else None)
        received = reader.finish() if reader else None
        message = result.stderr.decode("utf-8", errors="replace")
        after = os.lstat(path)
        if result.returncode != exit_status:
            fail(where, f"exit {result.returncode}, expected {exit_status}: {message}")
        if stat.S_IFMT(after.st_mode) != stat.S_IFMT(before.st_mode) or \
                after.st_rdev != before.st_rdev:
            fail(where, f"the target became {stat.filemode(after.st_mode)}")
        if os.listdir(aside):
            fail(where, f"left {os.listdir(aside)} in the temporary folder")
        if refusal:
            if path not in message or refusal not in message or "Traceback" in message:
                fail(where, f"message: {message!r}")
            if sorted(os.listdir(folder)) != entries:
                fail(where, f"folder changed: {sorted(os.listdir(folder))}")
            return
        # Export warns of rows without a price, whoever writes and wherever the file goes.
        warning = expected_warning(example).decode("utf-8") if command == "exporter" else ""
        if message != warning:
            fail(where, f"unexpected error output {message!r}")
        if receiver_name is None or receiver_name:
            if receiver_name:
                try:
                    with open(receiver, "rb") as f:
                        received = f.read()
                except OSError as error:
                    fail(where, f"nothing written where the link points: {error}")
                    return
            same = (workbook_parts(received) == workbook_parts(expected) if command == "exporter"
                    else received == expected)
            if not same:
                fail(where, f"wrote {len(received)} bytes that differ from a plain -o")
        if receiver_before is None and receiver_name:
            entries = sorted(entries + [receiver_name])
        if sorted(os.listdir(folder)) != entries:
            fail(where, f"left files behind: {sorted(os.listdir(folder))}")
        if receiver_before is not None and stat.S_ISREG(receiver_before.st_mode):
            now = os.stat(receiver)
            kept = (now.st_uid, now.st_gid, now.st_mode)
            if kept != (receiver_before.st_uid, receiver_before.st_gid, receiver_before.st_mode):
                fail(where, f"owner, group and mode became {kept}")
            if (now.st_ino == receiver_before.st_ino) != as_nobody:
                fail(where, "replaced when it should be written into, or the other way round"
                     if as_nobody else "written into instead of replaced")


def copies_for_nobody(folder, cli, example):
    """The program (with its document modules) and the example copied into `folder`, opened
    to every user: the clone may sit in a folder only its owner can enter, where nobody could
    not run the program. None, after saying SKIP, when nobody cannot run the copy either."""
    os.chmod(folder, 0o755)
    copies = (os.path.join(folder, os.path.basename(cli)), os.path.join(folder, "example.json"))
    shutil.copy(cli, copies[0])
    shutil.copy(example, copies[1])
    for path in copies:
        os.chmod(path, 0o755)
    for module, _, _ in MODULES:
        shutil.copy(os.path.join(os.path.dirname(cli), module), folder)
        os.chmod(os.path.join(folder, module), 0o644)
    try:
        reached = subprocess.run([copies[0], "--version"], stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=60, user=NOBODY,
                                 group=NOBODY).returncode == 0
    except OSError:
        reached = False
    if not reached:
        print(f"SKIP writes as nobody: nobody cannot run {copies[0]} (a folder above it is "
              "closed to other users)")
        return None
    return copies


def check_targets(cli):
    example = os.path.join(FIXTURES, "example.json")
    with tempfile.TemporaryDirectory() as folder:
        plain = os.path.join(folder, "classeur.xlsx")
        if run(cli, "exporter", example, "-o", plain).returncode != 0:
            fail("exporter -o", "a plain file could not be written")
            return
        with open(plain, "rb") as f:
            workbook = f.read()
    expected = {"normaliser": expected_normalised(example), "exporter": workbook}
    with tempfile.TemporaryDirectory() as shared:
        as_nobody = None
        for row in TARGETS:
            if row[4] and os.geteuid() != 0:
                print(f"SKIP {row[0]}: only root can make this target")
                continue
            program, project = cli, example
            if row[5]:
                as_nobody = as_nobody or copies_for_nobody(shared, cli, example)
                if as_nobody is None:
                    continue
                program, project = as_nobody
            for command in ("normaliser", "exporter"):
                check_target(program, command, project, expected[command], row)


# Arguments, exit code, and what the output stream must be (exit 0) or what the error stream
# must begin with (exit 1); exit 2 prints the usage on the error stream.
EN_LETTRES_CASES = [
    (["1234567.89"], 0, "un million deux cent trente-quatre mille cinq cent soixante-sept "
                        "dirhams et quatre-vingt-neuf centimes\n"),
    (["80", "EUR"], 0, "quatre-vingts euros\n"),
    ([" 1_000.5 ", "€"], 0, "mille euros et cinquante centimes\n"),
    (["-12", "dh"], 0, "moins douze dirhams\n"),
    (["2000000"], 0, "deux millions de dirhams\n"),
    # Spelled from the typed digits, never from the nearest double.
    (["999999999999999.87"], 0, "neuf cent quatre-vingt-dix-neuf mille neuf cent "
                                "quatre-vingt-dix-neuf milliards neuf cent quatre-vingt-dix-neuf "
                                "millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
                                "quatre-vingt-dix-neuf dirhams et quatre-vingt-sept centimes\n"),
    (["80000000000000.49"], 0, "quatre-vingt mille milliards de dirhams et quarante-neuf "
                               "centimes\n"),
    (["331042414093460.99"], 0, "trois cent trente et un mille quarante-deux milliards quatre "
                                "cent quatorze millions quatre-vingt-treize mille quatre cent "
                                "soixante dirhams et quatre-vingt-dix-neuf centimes\n"),
    (["0.005"], 0, "zéro dirham et un centime\n"),
    (["1e400"], 1, "Le montant est trop grand pour être écrit en toutes lettres"),
    (["1" * 120], 1, "Le montant « 1111"),
    (["1" * 400], 1, "Le montant « 1111"),
    (["abc"], 1, "Montant illisible : « abc » n'est pas un nombre."),
    (["20,5"], 1, "Montant illisible : « 20,5 » n'est pas un nombre."),
    (["inf"], 1, "Le montant « inf » n'est pas un nombre fini"),
    (["nan", "EUR"], 1, "Le montant « nan » n'est pas un nombre fini"),
    (["1e15"], 1, "Le montant est trop grand pour être écrit en toutes lettres"),
    (["-1e300"], 1, "Le montant est trop grand pour être écrit en toutes lettres"),
    ([], 2, None),
    (["1", "MAD", "en trop"], 2, None),
    (["--devise", "MAD"], 2, None),
    (["12", "--devise"], 2, None),
]


def check_en_lettres(cli):
    for args, code, expected in EN_LETTRES_CASES:
        result = run(cli, "en-lettres", *args)
        where = " ".join(["en-lettres", *args])
        out, err = result.stdout.decode("utf-8"), result.stderr.decode("utf-8")
        if result.returncode != code:
            fail(where, f"exit {result.returncode}, expected {code}: {err!r}")
        elif code == 0 and (out != expected or err):
            fail(where, f"expected {expected!r}, got {out!r}, error output {err!r}")
        elif code == 1 and (out or not err.startswith(expected) or err.count("\n") != 1):
            fail(where, f"expected one line beginning {expected!r}, got {err!r}, output {out!r}")
        elif code == 2 and (out or "Usage" not in err):
            fail(where, f"expected the usage on the error stream, got {err!r}, output {out!r}")
    if b"en-lettres MONTANT [DEVISE]" not in run(cli, "--help").stdout:
        fail("--help", "does not list en-lettres")


NBSP = "\u00a0"
ROUNDING_HINT = " ; l'option « Arrondi au centime » les fait concorder."
# Each project of tests/cli/controler and the lines `controler` prints for it.
CONTROLER_CASES = [
    ("prix_absent.json", ["N° 1.1 : prix unitaire absent."]),
    ("prix_nul.json", ["Ligne 1 : prix unitaire à zéro."]),
    ("prix_negatif.json", [f"Ligne 1 : prix unitaire négatif (-1{NBSP}500,00)."]),
    ("quantite_nulle.json", ["Ligne 1 : quantité nulle."]),
    ("quantite_negative.json", ["N° 3 : quantité négative (-2,50)."]),
    ("numero_double.json", ["N° 2.1 : numéro déjà donné à la ligne 1."]),
    ("section_vide.json",
     ["Ligne 1 : le lot « LOT 1 — GROS ŒUVRE » n'a aucune ligne de prix."]),
    ("avant_premier_lot.json", ["Ligne 1 : ligne de prix avant le premier lot."]),
    ("multiplication.json",
     ["Ligne 1 : 10,50 × 79,38 font 833,49, le montant imprimé est 833,44" + ROUNDING_HINT]),
    ("totaux.json",
     ["Totaux : le Total HT imprimé (30,02) n'est pas la somme des montants imprimés (30,03)"
      + ROUNDING_HINT]),
    ("total_ttc.json",
     ["Totaux : le Total TTC imprimé (12,01) n'est pas Total HT + TVA (10,00 + 2,00 = 12,00)"
      + ROUNDING_HINT]),
    # A mention asks for no price nor quantity; the TTC adds the adjustments' printed lines.
    ("mentions_ajustements.json",
     ["Totaux : le Total TTC imprimé (12,01) n'est pas Total HT + ajustements + TVA "
      "(10,00 + 0,00 + 2,00 = 12,00)" + ROUNDING_HINT]),
]


def check_controler_output(where, result, code, lines):
    out, err = result.stdout.decode("utf-8"), result.stderr.decode("utf-8")
    expected = "".join(line + "\n" for line in lines)
    if result.returncode != code or out != expected or err:
        fail(where, f"exit {result.returncode} (expected {code}), out {out!r} "
                    f"(expected {expected!r}), err {err!r}")


def one_row(**members):
    row = {"designation": "Béton", "unite": "m³", "quantite": 1, "prix_unit": 10}
    row.update(members)
    return row


# Projects that a document cannot hold, each too big for a small file, and the reason
# exporter gives for the workbook (the kinds it refuses, as controler names them).
EXPORT_REFUSALS = [
    ("designation_longue", {"rows": [one_row(numero="4", designation="é" * 32768)]},
     "bpde, bpu, dqe", "Ligne 1, désignation : le texte a plus de 32 767 caractères, la "
     "limite d'une cellule"),
    ("unite_longue", {"rows": [one_row(unite="u" * 32768)]}, "bpde, bpu, dqe",
     "Ligne 1, unité : le texte a plus de 32 767 caractères, la limite d'une cellule"),
    ("numero_long", {"rows": [one_row(numero="1" * 32768)]}, "bpde, bpu, dqe",
     "Ligne 1, numéro : le texte a plus de 32 767 caractères, la limite d'une cellule"),
    ("montant_infini", {"rows": [one_row(quantite=1e308)]}, "bpde, bpu, dqe",
     "Ligne 1 : montant non fini (inf)"),
    ("devise_longue", {"currency": "X" * 200, "rows": [one_row()]}, "bpde, bpu, dqe",
     "Devise : le texte est trop long pour le format des montants"),
    ("ajustement_long", {"ajustements": [{"libelle": "a" * 32768, "taux": 0.01}],
                         "rows": [one_row()]}, "bpde, dqe",
     "Ajustement « " + "a" * 60 + "… » : le texte a plus de 32 767 caractères, la limite "
     "d'une cellule"),
    ("prix_en_lettres", {"rows": [one_row(prix_unit=1e16)]}, "bpu",
     "Prix en lettres : un prix unitaire (10,000,000,000,000,000.00) est trop grand pour être "
     "écrit en lettres"),
]


def check_controler_reports_what_exporter_refuses(cli):
    """Every project that exporter refuses, controler reports with exporter's own reason."""
    with tempfile.TemporaryDirectory() as folder:
        for name, project, kinds, reason in EXPORT_REFUSALS:
            path = os.path.join(folder, name + ".json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(project, f, ensure_ascii=False)
            message = f"{reason}, impossible de l'écrire dans le classeur."
            for kind in kinds.split(", "):
                out = os.path.join(folder, name + ".xlsx")
                result = run(cli, "exporter", path, "--document", kind, "-o", out)
                if result.returncode != 1 or result.stderr.decode("utf-8") != message + "\n":
                    fail(f"exporter {name} --document {kind}",
                         f"exit {result.returncode}, err {result.stderr!r}")
            check_controler_output(name, run(cli, "controler", path), 1,
                                   [f"Export {kinds} : {message}"])


def check_controler(cli):
    for name, lines in CONTROLER_CASES:
        check_controler_output(name, run(cli, "controler", os.path.join(CONTROLER, name)), 1,
                               lines)
    listed = {name for name, _ in CONTROLER_CASES}
    if sorted(listed) != sorted(os.listdir(CONTROLER)):
        fail("controler", f"projects without expected lines: {set(os.listdir(CONTROLER)) - listed}")
    check_controler_reports_what_exporter_refuses(cli)
    for name in ("villa-r1.json", "immeuble-lots.json", "refection-route.json"):
        check_controler_output(name, run(cli, "controler", os.path.join(EXAMPLES, name)), 0,
                               ["Aucune anomalie."])
    for path in fixture_paths(REFUSED):
        result = run(cli, "controler", path)
        message = result.stderr.decode("utf-8", errors="replace")
        if result.returncode != 1 or result.stdout or os.path.basename(path) not in message:
            fail(f"controler {os.path.basename(path)}",
                 f"exit {result.returncode}, out {result.stdout[:200]!r}, err {message!r}")
    example = os.path.join(EXAMPLES, "villa-r1.json")
    for args in (["controler"], ["controler", example, example], ["controler", "--tout"]):
        result = run(cli, *args)
        if result.returncode != 2 or result.stdout or b"Usage" not in result.stderr:
            fail(" ".join(args), f"exit {result.returncode}, out {result.stdout!r}, "
                                 f"err {result.stderr!r}")
    if b"controler PROJET.json" not in run(cli, "--help").stdout:
        fail("--help", "does not list controler")


def buyer_workbook(path):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(["N°", "Désignation", "Unité", "Quantité", "Prix unitaire", "Montant"])
    sheet.append(["1", "Béton", "m3", 2, None, None])
    book.save(path)


# Each command that writes, with an output that is one of its inputs: P the project, B the
# buyer's workbook, L the price library, LINK a link to P.
WRITTEN_OVER_INPUT = [
    ["exporter", "P", "-o", "P"],
    ["exporter", "P", "--pdf", "-o", "P"],
    ["exporter", "P", "--document", "bpu", "-o", "LINK"],
    ["importer", "B", "-o", "B"],
    ["importer", "B", "--feuille", "1", "-o", "./B"],
    ["remplir", "B", "P", "-o", "B"],
    ["remplir", "B", "P", "-o", "P"],
    ["bibliotheque", "--bibliotheque", "L", "exporter", "-o", "L"],
    ["bibliotheque", "--bibliotheque", "L", "proposer", "P", "-o", "L"],
    ["bibliotheque", "--bibliotheque", "L", "ajouter", "P", "L"],
    ["bibliotheque", "--bibliotheque", "L", "importer", "L"],
]
# Rewriting a project in place is what these commands are for.
REWRITTEN_IN_PLACE = [
    ["normaliser", "P", "-o", "P"],
    ["bibliotheque", "--bibliotheque", "L", "proposer", "P", "-o", "LINK"],
]


def check_outputs(cli):
    with tempfile.TemporaryDirectory() as folder:
        files = {"P": os.path.join(folder, "projet.json"), "B": os.path.join(folder, "achat.xlsx"),
                 "L": os.path.join(folder, "prix.sqlite"), "LINK": os.path.join(folder, "lien.json"),
                 "./B": os.path.join(folder, ".", "achat.xlsx")}
        shutil.copy(os.path.join(EXAMPLES, "villa-r1.json"), files["P"])
        buyer_workbook(files["B"])
        os.symlink("projet.json", files["LINK"])
        if run(cli, "bibliotheque", "--bibliotheque", files["L"], "ajouter",
               files["P"]).returncode != 0:
            fail("sorties", "the price library could not be made")
            return

        def state():
            return {name: open(os.path.join(folder, name), "rb").read()
                    for name in sorted(os.listdir(folder))}

        before = state()
        for args in WRITTEN_OVER_INPUT:
            where = " ".join(args)
            result = run(cli, *[files.get(arg, arg) for arg in args])
            err = result.stderr.decode("utf-8", errors="replace")
            named = os.path.basename(files.get(args[-1], args[-1]))
            if result.returncode != 1 or result.stdout or f"{named} »" not in err:
                fail(where, f"exit {result.returncode}, out {result.stdout[:100]!r}, err {err!r}")
            if state() != before:
                fail(where, "a file was changed, added or removed")
        for args in REWRITTEN_IN_PLACE:
            result = run(cli, *[files.get(arg, arg) for arg in args])
            if result.returncode != 0:
                fail(" ".join(args), f"exit {result.returncode}, err {result.stderr!r}")


def check_modules(cli):
    linked = [line for line in run("ldd", cli).stdout.decode().splitlines()
              if "libQt" in line or "libxlsxwriter" in line]
    if linked:
        fail("ldd bordereau-cli", f"loaded by every run: {linked}")
    example = os.path.join(FIXTURES, "example.json")
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.realpath(folder)
        program = os.path.join(folder, "bin", "bordereau-cli")
        os.mkdir(os.path.dirname(program))
        shutil.copy(cli, program)
        os.makedirs(os.path.join(folder, "lib", "bordereau"))
        for module, output_name, document in MODULES:
            built = os.path.join(os.path.dirname(cli), module)
            shutil.copy(built, folder)
            output = os.path.join(folder, output_name)
            beside = os.path.join(folder, "bin", module)
            installed = os.path.join(folder, "lib", "bordereau", module)

            def export(where, expected_error):
                where = f"{module}: {where}"
                result = subprocess.run(
                    [program, "exporter", example, "-o", output], cwd=folder,
                    env=dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(cli)),
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                # The example's row without a price is announced first, whatever follows.
                err = result.stderr.decode("utf-8").removeprefix(
                    expected_warning(example).decode("utf-8"))
                if expected_error is None:
                    if result.returncode != 0 or err or not os.path.exists(output):
                        fail(where, f"exit {result.returncode}, err {err!r}")
                    return
                if result.returncode != 1 or result.stdout or \
                        not err.startswith(expected_error) or err.count("\n") != 1:
                    fail(where, f"exit {result.returncode}, out {result.stdout!r}, err {err!r}, "
                                f"expected one line beginning {expected_error!r}")
                if os.path.exists(output):
                    fail(where, "wrote the document")

            export("neither beside the program nor installed",
                   f"{document} ne peut être créé : son générateur est introuvable "
                   f"(ni « {beside} » ni « {installed} »).\n")
            shutil.copy(built, installed)
            export("installed in ../lib/bordereau", None)
            os.remove(output)
            with open(beside, "wb") as f:
                f.write(b"\x7fELF")
            export("broken beside the program",
                   f"{document} ne peut être créé : son générateur « {beside} » ne se charge pas (")


def main():
    cli, group = os.path.abspath(sys.argv[1]), sys.argv[2]
    {"normaliser": lambda cli: (check_normaliser(cli), check_normaliser_out_of_range(cli)),
     "verifier": check_verifier, "refused": check_refused,
     "usage": check_usage, "terminal": check_terminal, "cibles": check_targets,
     "sorties": check_outputs,
     "en_lettres": check_en_lettres, "modules": check_modules,
     "controler": check_controler}[group](cli)
    for line in failures:
        print("FAIL", line)
    print(f"{group}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
