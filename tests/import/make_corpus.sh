#!/bin/sh
# Makes the import tests' workbooks in FOLDER: make_workbooks.py's, and our own exporter's.
set -eu
folder=$1
here=$(dirname "$0")
mkdir -p "$folder"
rm -f "$folder/exporter.xlsx"
/usr/bin/python3 "$here/make_workbooks.py" "$folder"
"$BORDEREAU_CLI" exporter "$here/../../examples/immeuble-lots.json" -o "$folder/exporter.xlsx" >/dev/null
