"""Checks the Debian package that cpack made: its control fields and file list, then, unpacked
with dpkg-deb into a temporary root, the desktop entry, the theme icons and the AppStream file
(with Debian's own validators), bordereau-cli --version and its exports (through the document
modules it loads from the package), and the window started offscreen with a project file on its
command line.

Usage: package_test.py DEB_FOLDER VERSION APP_ID ICON_SIZES PROJECT.json, where ICON_SIZES
is a CMake list such as "16;32;48;256" and PROJECT.json a project the window accepts.
Exits 1 with the reasons when a check fails.
"""

import glob
import json
import os
import queue
import re
import struct
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ElementTree

# Packages the window needs at run time without linking to them.
RUNTIME_PACKAGES = ["qt6-qpa-plugins", "qt6-translations-l10n", "fonts-noto-core",
                    "fonts-dejavu-core", "fonts-noto-color-emoji", "fonts-crosextra-carlito"]
# How long the window runs with an accepted project before `timeout` ends it; it must still be
# running then, having reported nothing.
ALIVE_SECONDS = 10
# Only a bound for a broken run: a refused project is reported as soon as it is read.
REPORT_WAIT_SECONDS = 120
LOAD_FAILURE = "bordereau: Le projet n'a pas pu être chargé. "
# bordereau-cli's document writers, which it loads from ../lib/bordereau beside its own folder.
MODULES = ["usr/lib/bordereau/bordereau-pdf.so", "usr/lib/bordereau/bordereau-xlsx.so",
           "usr/lib/bordereau/bordereau-import.so", "usr/lib/bordereau/bordereau-fill.so",
           "usr/lib/bordereau/bordereau-library.so"]

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def control_fields(deb):
    """The control file's fields as dpkg-deb -I shows them."""
    info = run("dpkg-deb", "-I", deb)
    if info.returncode != 0:
        fail("dpkg-deb -I", info.stderr)
    return dict(re.findall(r"^ ([A-Za-z][A-Za-z-]*): (.*)$", info.stdout, re.MULTILINE))


def dependency_names(depends):
    """Every package named in a Depends field, alternatives included, without versions."""
    names = set()
    for clause in depends.split(","):
        for alternative in clause.split("|"):
            name = alternative.split("(")[0].strip()
            if name:
                names.add(name)
    return names


def owning_package(path):
    """The installed package that holds a library, whichever of /lib and /usr/lib ldd says."""
    candidates = [path, os.path.realpath(path)]
    for candidate in list(candidates):
        if candidate.startswith("/lib/"):
            candidates.append("/usr" + candidate)
        elif candidate.startswith("/usr/lib/"):
            candidates.append(candidate[len("/usr"):])
    for candidate in candidates:
        search = run("dpkg", "-S", candidate)
        if search.returncode == 0:
            return search.stdout.split(":")[0].strip()
    return None


def linked_packages(binary):
    """The packages holding the libraries `binary` names as NEEDED."""
    needed = re.findall(r"^\s*NEEDED\s+(\S+)$", run("objdump", "-p", binary).stdout,
                        re.MULTILINE)
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", binary).stdout, re.MULTILINE))
    packages = {}
    for library in needed:
        if library not in resolved:
            fail(binary, f"ldd does not find {library}")
            continue
        package = owning_package(resolved[library])
        if package is None:
            fail(binary, f"no installed package holds {resolved[library]}")
        else:
            packages[library] = package
    return packages


def check_control(deb, version, root):
    fields = control_fields(deb)
    for field, wanted in (("Package", "bordereau"), ("Version", version)):
        if fields.get(field) != wanted:
            fail("control", f"{field} is {fields.get(field)!r}, expected {wanted!r}")
    depends = dependency_names(fields.get("Depends", ""))
    for package in RUNTIME_PACKAGES:
        if package not in depends:
            fail("Depends", f"{package} missing from {fields.get('Depends')!r}")
    # The shared price library's driver is recommended, never required: the .deb works with
    # no server.
    recommends = dependency_names(fields.get("Recommends", ""))
    if "libqt6sql6-psql" not in recommends or "libqt6sql6-psql" in depends:
        fail("Recommends", f"libqt6sql6-psql not only recommended: {fields.get('Recommends')!r}")
    # What dpkg-shlibdeps found must cover every library the programs link to.
    for program in ["usr/bin/bordereau", "usr/bin/bordereau-cli", *MODULES]:
        for library, package in linked_packages(os.path.join(root, program)).items():
            if package not in depends:
                fail("Depends", f"{program} links to {library} from {package}, not a dependency")


def expected_files(app_id, sizes):
    files = {"./usr/bin/bordereau", "./usr/bin/bordereau-cli",
             f"./usr/share/applications/{app_id}.desktop",
             f"./usr/share/metainfo/{app_id}.metainfo.xml"}
    files.update(f"./{module}" for module in MODULES)
    files.update(f"./usr/share/icons/hicolor/{size}x{size}/apps/{app_id}.png" for size in sizes)
    return files


def check_file_list(deb, app_id, sizes):
    listing = run("dpkg-deb", "-c", deb)
    entries = {}
    for line in listing.stdout.splitlines():
        fields = line.split()
        entries[fields[-1]] = fields[0]
    for path in sorted(expected_files(app_id, sizes)):
        mode = entries.get(path)
        if mode is None:
            fail("dpkg-deb -c", f"{path} missing")
        elif path.startswith("./usr/bin/") and mode != "-rwxr-xr-x":
            fail("dpkg-deb -c", f"{path} has mode {mode}")
        elif not path.startswith("./usr/bin/") and mode != "-rw-r--r--":
            fail("dpkg-deb -c", f"{path} has mode {mode}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        group = None
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def check_desktop_files(root, app_id, sizes):
    share = os.path.join(root, "usr/share")
    for size in sizes:
        icon = os.path.join(share, f"icons/hicolor/{size}x{size}/apps/{app_id}.png")
        if os.path.exists(icon) and png_size(icon) != (size, size):
            fail(icon, f"a PNG of {png_size(icon)}, expected {size}x{size}")

    desktop = os.path.join(share, f"applications/{app_id}.desktop")
    validation = run("desktop-file-validate", desktop)
    if validation.returncode != 0 or validation.stdout or validation.stderr:
        fail("desktop-file-validate", validation.stdout + validation.stderr)
    entry = desktop_entry(desktop)
    for key, wanted in (("Type", "Application"), ("Name", "Bordereau"),
                        ("Exec", "bordereau %f"), ("Icon", app_id)):
        if entry.get(key) != wanted:
            fail(desktop, f"{key} is {entry.get(key)!r}, expected {wanted!r}")
    for key, wanted in (("Categories", "Office"), ("MimeType", "application/json")):
        if wanted not in entry.get(key, "").split(";"):
            fail(desktop, f"{key} {entry.get(key)!r} lacks {wanted}")
    if not entry.get("Comment"):
        fail(desktop, "no Comment")

    metainfo = os.path.join(share, f"metainfo/{app_id}.metainfo.xml")
    validation = run("appstreamcli", "validate", "--no-net", metainfo)
    if validation.returncode != 0:
        fail("appstreamcli validate", validation.stdout + validation.stderr)
    # The whole tree: the AppStream file together with the desktop entry and icons it names.
    validation = run("appstreamcli", "validate-tree", "--no-net", root)
    if validation.returncode != 0:
        fail("appstreamcli validate-tree", validation.stdout + validation.stderr)
    component = ElementTree.parse(metainfo).getroot()
    if component.findtext("id") != app_id:
        fail(metainfo, f"id {component.findtext('id')!r}")
    launchable = component.find("launchable[@type='desktop-id']")
    if launchable is None or launchable.text != f"{app_id}.desktop":
        fail(metainfo, "launchable is not the installed desktop entry")
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    for tag in ("name", "summary"):
        languages = {element.get(lang) for element in component.findall(tag)}
        if languages != {None, "fr"}:
            fail(metainfo, f"{tag} in {languages}, expected English and French")
    paragraphs = {p.get(lang) for p in component.findall("description/p")}
    if paragraphs != {None, "fr"}:
        fail(metainfo, f"description in {paragraphs}, expected English and French")


def check_cli(root, version, folder, project):
    cli = os.path.join(root, "usr/bin/bordereau-cli")
    result = run(cli, "--version")
    if result.returncode != 0 or result.stdout != f"bordereau-cli {version}\n" or result.stderr:
        fail("bordereau-cli --version", f"exit {result.returncode}, out {result.stdout!r}, "
                                        f"err {result.stderr!r}")
    for name, reader in (("bordereau.pdf", ["pdfinfo"]), ("bordereau.xlsx", ["unzip", "-t"])):
        document = os.path.join(folder, name)
        result = run(cli, "exporter", project, "-o", document, cwd=folder)
        where = f"bordereau-cli exporter -o {name}"
        if result.returncode != 0 or result.stdout != f"Fichier généré : {document}\n" or \
                result.stderr:
            fail(where, f"exit {result.returncode}, out {result.stdout!r}, err {result.stderr!r}")
        elif run(*reader, document).returncode != 0:
            fail(where, f"{reader[0]} refuses what it wrote")
    # The price library works from the package alone: an embedded file, no database server
    # and no PostgreSQL driver needed.
    library = os.path.join(folder, "bibliotheque.sqlite")
    for args in (["ajouter", project], ["chercher", "--json", "a*"]):
        result = run(cli, "bibliotheque", "--bibliotheque", library, *args, cwd=folder)
        if result.returncode != 0 or result.stderr or \
                (args[0] == "chercher" and not json.loads(result.stdout)):
            fail(f"bordereau-cli bibliotheque {args[0]}",
                 f"exit {result.returncode}, out {result.stdout!r}, err {result.stderr!r}")


def window_environment():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def check_window_refuses(root, folder):
    """A refused project named on the command line is reported, the window still running."""
    refused = os.path.join(folder, "refusé.json")
    with open(refused, "w", encoding="utf-8") as f:
        f.write('[{"project_name": "x"}]')
    window = subprocess.Popen([os.path.join(root, "usr/bin/bordereau"), refused], cwd=folder,
                              env=window_environment(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    lines = queue.Queue()

    def read_errors():
        for line in window.stderr:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read_errors, daemon=True).start()
    report = None
    try:
        while report is None:
            line = lines.get(timeout=REPORT_WAIT_SECONDS)
            if line is None:
                break
            if line.startswith("bordereau: "):
                report = line.rstrip("\n")
        # The "Erreur" box is open over the window, waiting for a person.
        still_running = window.poll() is None
    except queue.Empty:
        still_running = window.poll() is None
    finally:
        window.terminate()
        window.wait(timeout=60)
    where = "bordereau refusé.json"
    if report is None:
        fail(where, "no report on standard error")
    elif not report.startswith(LOAD_FAILURE) or f"« {refused} »" not in report:
        fail(where, f"report {report!r}")
    if not still_running:
        fail(where, f"ended by itself, exit {window.returncode}")


def check_window_loads(root, folder, project):
    """An accepted project named on the command line opens without a report."""
    result = run("timeout", str(ALIVE_SECONDS), os.path.join(root, "usr/bin/bordereau"),
                 project, cwd=folder, env=window_environment())
    where = f"bordereau {os.path.basename(project)}"
    # 124: still running when timeout ended it.
    if result.returncode != 124:
        fail(where, f"exit {result.returncode}, err {result.stderr!r}")
    reports = [line for line in result.stderr.splitlines() if line.startswith("bordereau:")]
    if reports:
        fail(where, f"reported {reports}")


def main():
    deb_folder, version, app_id, size_list, project = sys.argv[1:6]
    # The window runs in a folder of its own, where a relative name would not lead.
    project = os.path.abspath(project)
    sizes = [int(size) for size in size_list.split(";")]
    debs = glob.glob(os.path.join(deb_folder, f"bordereau_{version}_*.deb"))
    if len(debs) != 1:
        print(f"FAIL expected one bordereau_{version}_*.deb in {deb_folder}, found {debs}")
        return 1
    deb = debs[0]
    with tempfile.TemporaryDirectory() as folder:
        root = os.path.join(folder, "racine")
        unpack = run("dpkg-deb", "-x", deb, root)
        if unpack.returncode != 0:
            print("FAIL dpkg-deb -x:", unpack.stderr)
            return 1
        check_file_list(deb, app_id, sizes)
        check_control(deb, version, root)
        check_desktop_files(root, app_id, sizes)
        check_cli(root, version, folder, project)
        check_window_refuses(root, folder)
        check_window_loads(root, folder, project)
    for line in failures:
        print("FAIL", line)
    print(f"{os.path.basename(deb)}: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
