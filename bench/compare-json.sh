#!/bin/sh
# bordereau-cli against Python's json module on the same 100,000-row project, in one run:
#   verifier                against  json.load + the same totals
#   normaliser -o OUT       against  json.load + json.dumps(indent=2, ensure_ascii=False) + write
# Prints the median wall time of each (whole processes, start-up included), the ratios, the
# time Python spends in json.dumps + write alone, and the verifier's peak memory.
#   bench/compare-json.sh [BORDEREAU_CLI] [ROWS] [RUNS]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/src/cli/bordereau-cli}
rows=${2:-100000}
runs=${3:-5}

if [ ! -x "$cli" ]; then
    echo "compare-json: $cli is missing; build it first (make build)" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
"$root/scripts/make-sample" "$rows" "$work/projet.json"

/usr/bin/python3 - "$cli" "$work" "$runs" <<'PYTHON'
import os
import re
import statistics
import subprocess
import sys
import time

cli, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
project = os.path.join(work, "projet.json")
size = os.path.getsize(project)

COMMON = r'''
import json, sys, time
HEADER = [("project_name", ""), ("client_name", ""), ("date", ""), ("currency", "MAD"),
          ("tva", "20")]
def text(v):
    if isinstance(v, str): return v
    if v is True: return "true"
    if v is False: return "false"
    if v is None: return ""
    return repr(v) if isinstance(v, float) else str(v)
def number(v):
    if isinstance(v, bool): return 1.0 if v else 0.0
    return float(v)
with open(sys.argv[1], encoding="utf-8") as f:
    doc = json.load(f)
header = {k: text(doc.get(k, d)) for k, d in HEADER}
'''
VERIFY = COMMON + r'''
try:
    rate = float(header["tva"]) / 100
except ValueError:
    rate = 0.0
ht = 0.0
for row in doc.get("rows", []):
    ht += number(row.get("quantite", 0)) * number(row.get("prix_unit", 0))
tva = ht * rate
ttc = ht + tva
c = header["currency"]
sys.stdout.write(f"Total HT :  {ht:,.2f} {c}\nTVA       :  {tva:,.2f} {c}\nTotal TTC :  {ttc:,.2f} {c}\n")
'''
NORMALISE = COMMON + r'''
out = dict(header)
out["rows"] = doc.get("rows", [])
start = time.perf_counter()
text = json.dumps(out, indent=2, ensure_ascii=False)
with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
    f.write(text)
sys.stderr.write(f"dump {time.perf_counter() - start}\n")
'''


def timed(args):
    start = time.perf_counter()
    result = subprocess.run(args, capture_output=True, check=True)
    return time.perf_counter() - start, result


def median_of(args):
    times, last = [], None
    for _ in range(runs):
        t, last = timed(args)
        times.append(t)
    return statistics.median(times), last


def peak_rss_kib(args):
    result = subprocess.run(["/usr/bin/time", "-v", *args], capture_output=True, check=True)
    match = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1))


cli_out = os.path.join(work, "cli.json")
py_out = os.path.join(work, "py.json")
py = "/usr/bin/python3"

verifier, v_result = median_of([cli, "verifier", project])
py_verify, pv_result = median_of([py, "-c", VERIFY, project])
normaliser, _ = median_of([cli, "normaliser", project, "-o", cli_out])
py_normalise, _ = median_of([py, "-c", NORMALISE, project, py_out])
dumps = []
for _ in range(runs):
    _, result = timed([py, "-c", NORMALISE, project, py_out])
    dumps.append(float(result.stderr.split()[1]))
py_dump = statistics.median(dumps)

with open(cli_out, "rb") as a, open(py_out, "rb") as b:
    same_file = a.read() == b.read()
same_totals = v_result.stdout == pv_result.stdout

rss = peak_rss_kib([cli, "verifier", project]) * 1024
py_rss = peak_rss_kib([py, "-c", VERIFY, project]) * 1024

mib = 1024 * 1024
print(f"Sample: {project} ({size / mib:.1f} MiB), median of {runs} runs, whole processes")
print(f"  bordereau-cli verifier     {verifier * 1000:9.1f} ms")
print(f"  python json.load + totals  {py_verify * 1000:9.1f} ms   ratio {py_verify / verifier:5.1f}x (goal >= 4x)")
print(f"  bordereau-cli normaliser   {normaliser * 1000:9.1f} ms")
print(f"  python load + dumps + write{py_normalise * 1000:9.1f} ms   ratio {py_normalise / normaliser:5.1f}x (goal >= 10x)")
print(f"  python dumps + write alone {py_dump * 1000:9.1f} ms   ratio {py_dump / normaliser:5.1f}x against the whole normaliser")
print(f"  verifier peak RSS          {rss / mib:9.1f} MiB  = {rss / size:4.2f}x the file (goal <= 4x)")
print(f"  python verify peak RSS     {py_rss / mib:9.1f} MiB  = {py_rss / size:4.2f}x the file")
print(f"  same totals as Python: {'yes' if same_totals else 'NO'}; "
      f"same normalised file as Python: {'yes' if same_file else 'NO'}")
goals = [("verifier >= 4x", py_verify / verifier >= 4),
         ("normaliser >= 10x", py_normalise / normaliser >= 10),
         ("verifier RSS <= 4x file", rss <= 4 * size)]
print("Goals: " + ", ".join(f"{name} {'met' if ok else 'MISSED'}" for name, ok in goals))
if not (same_totals and same_file):
    sys.exit(1)
PYTHON
