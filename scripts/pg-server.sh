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
# start takes over only a new or empty DIR or its own cluster's (owner postgres when run as
# root, mode 0700; a parent folder the server cannot pass through gets o+x), says on stderr
# what it changed, and puts every owner and mode back when the server does not start.
# The superuser of the cluster is "lotes_admin"; local connections are trusted, which the
# socket's permissions confine to that owner (and root).
set -euo pipefail

action="${1:-}"
dir="${2:-}"
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|fresh|conninfo DIR" >&2
  exit 2
fi
dir="$(realpath -m "$dir")"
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

# What start changes is undone when the server does not start: owner and mode of each path.
undo_paths=()
undo_owners=()
undo_modes=()
changed=()
keep() {
  undo_paths+=("$1")
  undo_owners+=("$(stat -c %u:%g "$1")")
  undo_modes+=("$(stat -c %a "$1")")
}
undo_changes() {
  local i
  for ((i = ${#undo_paths[@]} - 1; i >= 0; i--)); do
    chown "${undo_owners[i]}" "${undo_paths[i]}" 2>/dev/null || true
    chmod "${undo_modes[i]}" "${undo_paths[i]}" 2>/dev/null || true
  done
}
fail_start() {
  undo_changes
  [ "${#undo_paths[@]}" -eq 0 ] || echo "the server did not start; the folders' owners and modes are as they were" >&2
  exit 1
}

case "$action" in
start)
  created=0
  if [ ! -e "$dir" ]; then
    mkdir -p "$dir"
    created=1
  fi
  # The server takes over a folder this script made, an empty one, or its own cluster's; a
  # folder that holds anything else is somebody's and keeps its owner and mode.
  foreign=0
  if [ "$created" = 0 ] && [ ! -f "$data/PG_VERSION" ] &&
    [ -n "$(ls -A "$dir" | grep -v -x -E 'data|server\.log|initdb\.log|\.s\.PGSQL\.[0-9]+(\.lock)?')" ]; then
    foreign=1
  fi
  refuse_foreign() {
    echo "$dir holds files that are not a PostgreSQL server's; the server would $1. Nothing was changed: choose an empty or new folder." >&2
    exit 1
  }
  if [ "$(id -u)" -eq 0 ]; then
    if [ "$(stat -c %U "$dir")" != postgres ]; then
      [ "$foreign" = 0 ] || refuse_foreign "take it over (it runs as the system user postgres)"
      keep "$dir"
      chown postgres: "$dir"
      changed+=("$dir now belongs to the system user postgres")
    fi
    # The server must reach its folder: a parent it cannot pass through gets search
    # permission for others (and nothing more).
    p="$dir"
    while [ "$p" != "/" ]; do
      p="$(dirname "$p")"
      if ! runuser -u postgres -- test -x "$p"; then
        keep "$p"
        chmod o+x "$p"
        changed+=("others may now pass through $p")
      fi
    done
  fi
  if [ "$(stat -c %a "$dir")" != 700 ]; then
    [ "$foreign" = 0 ] || refuse_foreign "make it private to its owner (mode 0700)"
    keep "$dir"
    chmod 700 "$dir"
    changed+=("$dir is now private to its owner (mode 0700)")
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$data" -U "$admin" --auth-local=trust --auth-host=reject \
      --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      fail_start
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
    fail_start
  }
  for c in "${changed[@]}"; do
    echo "pg-server.sh: $c" >&2
  done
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
