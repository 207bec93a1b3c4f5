#!/bin/sh
# Times the price library on a PostgreSQL server with 1,000,000 prices:
#
#     bench/library/postgres_bench.sh BUILD_FOLDER [--arreter]
#
# The server is a throwaway cluster of this bench's own, on a Unix socket in a temporary folder
# and no TCP port (tests/library/postgres_cluster.py). It is left running with its library,
# which takes minutes to fill, so that the next run times it at once; --arreter stops it and
# removes it after the run.
set -eu
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
folder=/tmp/bordereau-pg-banc
cluster="$root/tests/library/postgres_cluster.py"
if ! [ -S "$folder/.s.PGSQL.5432" ]; then
    /usr/bin/python3 "$cluster" start "$folder"
fi
url="postgresql://bordereau@$(printf %s "$folder" | sed 's|/|%2F|g')/bibliotheque"
"$build/bench/library/library_bench" "$url"
if [ "${2:-}" = "--arreter" ]; then
    /usr/bin/python3 "$cluster" stop "$folder"
fi
