#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: `start STATE_DIR` makes one with
# initdb in a temporary directory, listening on a Unix socket only, and writes
# its connection URL to STATE_DIR/pg-url; `stop STATE_DIR` stops it and removes
# it. Run as root, the server runs as the unprivileged user `nobody` (the
# server refuses root). The socket and data directories are the server user's
# alone; the one role, `zeph`, is a superuser trusted on that socket.
# `restart STATE_DIR` restarts the server on its data.
#
# Over the network, for stations that connect as from other machines:
#   --tcp          listens on 127.0.0.1, on a free port;
#   --listen ADDR  listens on the IPv4 address ADDR instead (one of this
#                  machine's, e.g. a bridge that other network namespaces reach);
#   --allow CIDR   the client addresses that may log on (repeatable; by default
#                  the listening address alone).
# There the role has a random password (scram-sha-256, the only method
# pg_hba.conf accepts from the network), written to STATE_DIR/pgpass for libpq
# (PGPASSFILE), never to the URL.
set -euo pipefail

usage="usage: pg-cluster.sh start|stop|restart STATE_DIR [--tcp] [--listen ADDR] [--allow CIDR]..."
cmd=${1:?$usage}
state=${2:?$usage}
shift 2
tcp=0 listen="" allow=()
ipv4='((25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])'
while [ $# -gt 0 ]; do
  case "$1" in
    --tcp) tcp=1; shift ;;
    # Both go into the server's configuration files: plain IPv4 forms only.
    --listen)
      [[ "${2:-}" =~ ^$ipv4$ ]] || { echo "error: --listen takes an IPv4 address, not '${2:-}'" >&2; exit 2; }
      tcp=1; listen=$2; shift 2 ;;
    --allow)
      [[ "${2:-}" =~ ^$ipv4/([0-9]|[12][0-9]|3[0-2])$ ]] || { echo "error: --allow takes an IPv4 CIDR (a.b.c.d/n), not '${2:-}'" >&2; exit 2; }
      allow+=("$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
if [ $tcp = 1 ]; then
  [ -n "$listen" ] || listen=127.0.0.1
  [ ${#allow[@]} -gt 0 ] || allow=("$listen/32")
fi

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
  rm -f "$state/pg-dir" "$state/pg-url" "$state/pgpass"
}

case "$cmd" in
  stop) stop ;;
  # The server stopped and started again on its data (every session ends), as a
  # server restarted under its stations.
  restart)
    dir=$(cat "$state/pg-dir")
    as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 30 restart >/dev/null
    ;;
  start)
    mkdir -p "$state"
    stop   # a cluster an interrupted run left behind
    dir=$(mktemp -d /tmp/zeph-pg-XXXXXX)
    echo "$dir" > "$state/pg-dir"
    mkdir "$dir/data" "$dir/socket"
    [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$dir"
    chmod 700 "$dir/socket"
    auth=(-A trust)
    if [ $tcp = 1 ]; then
      password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
      (umask 077; echo "$password" > "$dir/pw")
      [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/pw"
      auth=(--auth-local=trust --auth-host=scram-sha-256 --pwfile="$dir/pw")
    fi
    if ! as_server "$bindir/initdb" -D "$dir/data" -U zeph "${auth[@]}" -E UTF8 --locale=C.UTF-8 \
           --no-sync >"$dir/initdb.log" 2>&1; then
      echo "error: initdb failed:" >&2; cat "$dir/initdb.log" >&2; exit 1
    fi
    rm -f "$dir/pw"
    if [ $tcp = 1 ]; then
      # Only the role, only the allowed clients, only with its password.
      {
        echo "local all zeph trust"
        for a in "${allow[@]}"; do echo "host all zeph $a scram-sha-256"; done
      } > "$dir/data/pg_hba.conf"
      echo "password_encryption = scram-sha-256" >> "$dir/data/postgresql.conf"
    fi
    {
      echo "unix_socket_directories = '$dir/socket'"
      echo "unix_socket_permissions = 0700"
      echo "max_connections = 300"
      echo "fsync = off"
      echo "synchronous_commit = off"
      echo "full_page_writes = off"
      echo "shared_buffers = ${ZEPH_PG_SHARED_BUFFERS:-64MB}"
    } >> "$dir/data/postgresql.conf"
    # A free port: try a few at random (another program may take one meanwhile).
    started=0
    for attempt in 1 2 3 4 5 6 7 8; do
      if [ $tcp = 1 ]; then port=$((20000 + RANDOM % 30000)); else port=5432; fi
      if as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
           -o "-c listen_addresses='$listen' -c port=$port" start >/dev/null; then
        started=1; break
      fi
      [ $tcp = 1 ] || break
    done
    if [ $started = 0 ]; then
      echo "error: the test cluster did not start:" >&2; cat "$dir/server.log" >&2; exit 1
    fi
    if [ $tcp = 1 ]; then
      url="postgresql://zeph@$listen:$port/postgres"
      (umask 077; echo "$listen:$port:*:zeph:$password" > "$state/pgpass")
    else
      url="postgresql://zeph@/postgres?host=$dir/socket&port=$port"
    fi
    echo "$url" > "$state/pg-url"
    echo "test cluster at $url"
    ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
