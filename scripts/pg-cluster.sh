#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: `start STATE_DIR` makes one with
# initdb in a temporary directory, listening on a Unix socket only (no TCP
# unless asked with --tcp PORT), and writes its connection URL to
# STATE_DIR/pg-url; `stop STATE_DIR` stops it and removes it. Run as root, the
# server runs as the unprivileged user `nobody` (the server refuses root).
# The socket and data directories are the server user's alone; the one role,
# `zeph`, is a superuser trusted on that socket.
set -euo pipefail

cmd=${1:?usage: pg-cluster.sh start|stop STATE_DIR [--tcp PORT]}
state=${2:?usage: pg-cluster.sh start|stop STATE_DIR [--tcp PORT]}
tcp_port=""
[ "${3:-}" = "--tcp" ] && tcp_port=${4:?--tcp needs a port}

bindir=""
for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bindir=$d; done
if [ -z "$bindir" ]; then
  echo "error: no PostgreSQL server found (/usr/lib/postgresql/*/bin/initdb); install the package postgresql" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

stop() {
  [ -f "$state/pg-dir" ] || return 0
  local dir
  dir=$(cat "$state/pg-dir")
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  rm -f "$state/pg-dir" "$state/pg-url"
}

case "$cmd" in
  stop) stop ;;
  start)
    mkdir -p "$state"
    stop   # a cluster an interrupted run left behind
    dir=$(mktemp -d /tmp/zeph-pg-XXXXXX)
    echo "$dir" > "$state/pg-dir"
    mkdir "$dir/data" "$dir/socket"
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$dir"
    chmod 700 "$dir/socket"
    if ! as_server "$bindir/initdb" -D "$dir/data" -U zeph -A trust -E UTF8 --locale=C.UTF-8 \
           --no-sync >"$dir/initdb.log" 2>&1; then
      echo "error: initdb failed:" >&2; cat "$dir/initdb.log" >&2; exit 1
    fi
    listen="''"
    [ -n "$tcp_port" ] && listen="'127.0.0.1'"
    port=${tcp_port:-5432}
    {
      echo "listen_addresses = $listen"
      echo "port = $port"
      echo "unix_socket_directories = '$dir/socket'"
      echo "unix_socket_permissions = 0700"
      echo "max_connections = 300"
      echo "fsync = off"
      echo "synchronous_commit = off"
      echo "full_page_writes = off"
      echo "shared_buffers = 64MB"
    } >> "$dir/data/postgresql.conf"
    if ! as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null; then
      echo "error: the test cluster did not start:" >&2; cat "$dir/server.log" >&2; exit 1
    fi
    url="postgresql://zeph@/postgres?host=$dir/socket&port=$port"
    if [ -n "$tcp_port" ]; then url="postgresql://zeph@127.0.0.1:$port/postgres"; fi
    echo "$url" > "$state/pg-url"
    echo "test cluster at $url"
    ;;
  *) echo "usage: pg-cluster.sh start|stop STATE_DIR [--tcp PORT]" >&2; exit 2 ;;
esac
