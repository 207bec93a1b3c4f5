"""Runs a command once, its output discarded, and prints its wall time and CPU time (user +
system) in seconds and its peak resident memory in kB.

Usage: /usr/bin/python3 run_once.py COMMAND [ARG...]
"""

import os
import sys
import time


def main():
    start = time.perf_counter()
    pid = os.posix_spawnp(sys.argv[1], sys.argv[1:], os.environ, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"run_once: {sys.argv[1]} failed")
    print(f"{wall:.4f} {usage.ru_utime + usage.ru_stime:.4f} {usage.ru_maxrss}")


if __name__ == "__main__":
    main()
