#!/usr/bin/env bash
# "pg-server.sh fresh DIR" removes DIR/data only when it is a cluster: a folder of that name
# that holds anything else is refused and kept as it was.
set -euo pipefail
script="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/data"
echo "relatório do turno" >"$dir/data/relatorio.txt"
if "$script" fresh "$dir" 2>"$dir/err"; then
  echo "fresh ran over a folder that is not a cluster" >&2
  exit 1
fi
grep -q "not a PostgreSQL cluster; nothing was deleted" "$dir/err"
test "$(cat "$dir/data/relatorio.txt")" = "relatório do turno"
