#!/usr/bin/env python3
"""Starts or stops a throwaway PostgreSQL cluster for the library's tests.

    postgres_cluster.py start FOLDER
    postgres_cluster.py stop FOLDER

The cluster lives in FOLDER/data and listens on a Unix socket in FOLDER only (no TCP port), with
trust authentication for the role "bordereau", which owns the database "bibliotheque". Without
PostgreSQL's server programs the start fails with the command that installs them: a library
suite that skips its second store would pass while testing half of it.
"""

import glob
import os
import pwd
import shutil
import subprocess
import sys

ROLE = "bordereau"
DATABASE = "bibliotheque"
HINT = ("PostgreSQL n'est pas installé (initdb et pg_ctl introuvables dans "
        "/usr/lib/postgresql/*/bin) : lancez scripts/install-deps, qui installe les paquets "
        "postgresql et libqt6sql6-psql.")


def server_programs():
    """The newest installed version's folder of programs, or None. BORDEREAU_POSTGRESQL_ROOT
    names another folder of versions than Debian's, as the test of the hint does."""
    root = os.environ.get("BORDEREAU_POSTGRESQL_ROOT", "/usr/lib/postgresql")
    folders = [folder for folder in glob.glob(os.path.join(root, "*", "bin"))
               if os.access(os.path.join(folder, "initdb"), os.X_OK)
               and os.access(os.path.join(folder, "pg_ctl"), os.X_OK)]
    folders.sort(key=lambda folder: int(folder.split("/")[-2]) if folder.split("/")[-2].isdigit()
                 else 0)
    return folders[-1] if folders else None


def as_server_user(command):
    """The server refuses to run as root: under root, it runs as the postgres account."""
    if os.geteuid() != 0:
        return command
    return ["runuser", "-u", server_account(), "--", *command]


def server_account():
    for name in ("postgres", "nobody"):
        try:
            pwd.getpwnam(name)
            return name
        except KeyError:
            continue
    sys.exit("Aucun compte pour faire tourner PostgreSQL (ni postgres ni nobody).")


def run(command):
    result = subprocess.run(as_server_user(command), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout)
        sys.exit(f"échec de : {' '.join(command)}")


def start(folder, programs):
    stop(folder, programs)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if os.geteuid() == 0:
        account = pwd.getpwnam(server_account())
        os.chown(folder, account.pw_uid, account.pw_gid)
    data = os.path.join(folder, "data")
    run([os.path.join(programs, "initdb"), "-D", data, "-U", ROLE, "--auth=trust",
         "--encoding=UTF8", "--locale=C", "--no-sync"])
    options = (f"-c listen_addresses='' -c unix_socket_directories='{folder}' "
               "-c fsync=off -c synchronous_commit=off -c full_page_writes=off")
    run([os.path.join(programs, "pg_ctl"), "-D", data, "-l", os.path.join(folder, "journal.log"),
         "-o", options, "-w", "start"])
    run([os.path.join(programs, "createdb"), "-h", folder, "-U", ROLE, DATABASE])
    print(f"PostgreSQL : grappe jetable dans {folder}, base {DATABASE}, rôle {ROLE}.")


def stop(folder, programs):
    data = os.path.join(folder, "data")
    if os.path.exists(os.path.join(data, "postmaster.pid")):
        run([os.path.join(programs, "pg_ctl"), "-D", data, "-m", "immediate", "-w", "stop"])


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit(__doc__)
    programs = server_programs()
    if programs is None:
        sys.exit(HINT)
    folder = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "start":
        start(folder, programs)
    else:
        stop(folder, programs)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
