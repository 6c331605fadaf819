#!/usr/bin/env bash
# "pg-server.sh start DIR" takes over only a folder it may (new, empty or its own cluster's),
# keeps every owner and mode as it was when the server does not start, and says what it
# changed when it does.
set -euo pipefail
script="$1"
top="$(mktemp -d)"
trap '"$script" stop "$top/locked/ok" >/dev/null 2>&1 || true; chmod -R u+rwx "$top"; rm -rf "$top"' EXIT
state() { stat -c '%U %a' "$@"; }

# A folder of somebody's files: refused, owner and mode kept, no cluster made.
mkdir -p "$top/report"
echo "relatório do turno" >"$top/report/turno.txt"
chmod 755 "$top/report"
before="$(state "$top/report")"
if "$script" start "$top/report" 2>"$top/err"; then
  echo "start took over a folder of somebody's files" >&2
  exit 1
fi
grep -q "holds files that are not a PostgreSQL server's" "$top/err"
test "$(state "$top/report")" = "$before"
test ! -e "$top/report/data"

# A parent the server cannot pass through (as root: the server runs as postgres).
mkdir -p "$top/locked"
chmod 700 "$top/locked"
parent_before="$(state "$top/locked")"

# A start that fails leaves every owner and mode as it was.
if PG_MAX_CONNECTIONS=nenhuma "$script" start "$top/locked/bad" >/dev/null 2>"$top/err"; then
  echo "a server with an invalid setting started" >&2
  exit 1
fi
test "$(state "$top/locked")" = "$parent_before"

# A start that works says what it changed.
"$script" start "$top/locked/ok" >/dev/null 2>"$top/err"
test "$(stat -c %a "$top/locked/ok")" = 700
if [ "$(id -u)" -eq 0 ]; then
  grep -q "others may now pass through $top/locked" "$top/err"
  grep -q "$top/locked/ok now belongs to the system user postgres" "$top/err"
  test "$(stat -c %a "$top/locked")" = 701
fi
"$script" stop "$top/locked/ok"
