#!/usr/bin/env bash
# A private PostgreSQL server in a folder, for the tests and the demo.
#
#   scripts/pg-server.sh start DIR   creates the cluster on first use and starts it
#   scripts/pg-server.sh stop DIR    stops it (fast shutdown; nothing to do when stopped)
#   scripts/pg-server.sh fresh DIR   stops it, removes its cluster and starts a new one (tests);
#                                    a DIR/data that is no cluster is refused and kept
#   scripts/pg-server.sh conninfo DIR   prints the connection string of its maintenance database
#
# The server listens on a Unix socket in DIR only (no TCP port unless PG_PORT_TCP=1 and
# PG_LISTEN names the addresses), with the socket open to its owner alone. The server
# refuses to run as root: run as root, it runs as the system user "postgres", which owns DIR.
# The superuser of the cluster is "lotes_admin"; local connections are trusted, which the
# socket's permissions confine to that owner (and root).
set -euo pipefail

action="${1:-}"
dir="${2:-}"
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|fresh|conninfo DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bin" ] || [ ! -x "$bin/pg_ctl" ]; then
  echo "PostgreSQL server programs not found; run scripts/setup.sh" >&2
  exit 1
fi
data="$dir/data"
port="${PG_PORT:-5432}"
admin="lotes_admin"

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

conninfo() {
  echo "host=$dir port=$port dbname=postgres user=$admin"
}

stop_server() {
  if [ -f "$data/PG_VERSION" ] && as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    as_owner "$bin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

if [ "$action" = "fresh" ]; then
  stop_server
  # Only a cluster is removed: a folder "data" that holds anything else is somebody's own.
  if [ -e "$data" ] && [ ! -f "$data/PG_VERSION" ] && [ -n "$(ls -A "$data" 2>/dev/null)" ]; then
    echo "$data is not a PostgreSQL cluster; nothing was deleted" >&2
    exit 1
  fi
  rm -rf "$data"
  action=start
fi

case "$action" in
start)
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    # The server must reach its folder: every parent needs search permission for it.
    p="$dir"
    while [ "$p" != "/" ]; do
      p="$(dirname "$p")"
      runuser -u postgres -- test -x "$p" || chmod o+x "$p"
    done
  fi
  chmod 700 "$dir"
  if [ ! -f "$data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$data" -U "$admin" --auth-local=trust --auth-host=reject \
      --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
  fi
  if as_owner "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    conninfo
    exit 0
  fi
  listen="''"
  [ "${PG_PORT_TCP:-0}" = "1" ] && listen="'${PG_LISTEN:-localhost}'"
  opts="-c listen_addresses=$listen -c unix_socket_directories='$dir' -c unix_socket_permissions=0700"
  opts="$opts -c port=$port -c max_connections=${PG_MAX_CONNECTIONS:-100} -c fsync=${PG_FSYNC:-on}"
  as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 -o "$opts" start >/dev/null || {
    tail -n 30 "$dir/server.log" >&2
    exit 1
  }
  conninfo
  ;;
stop)
  stop_server
  ;;
conninfo)
  conninfo
  ;;
*)
  echo "usage: $0 start|stop|fresh|conninfo DIR" >&2
  exit 2
  ;;
esac
