#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster for the store tests, on a free loopback port.
#   postgres_cluster.sh start DIR   writes DIR/conninfo once the server answers
#   postgres_cluster.sh stop DIR    stops it and removes DIR
# The cluster itself lives in a fresh folder under the temporary directory (DIR/cluster names it),
# which its owner can reach whatever the permissions of the folders above DIR.
# Without PostgreSQL's programs it says so and starts nothing: the tests then skip themselves.
# As root the cluster runs as the unprivileged user "postgres", which PostgreSQL insists on.
set -euo pipefail
action=$1 dir=$2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u postgres --); fi

case "$action" in
  start)
    rm -rf "$dir"
    if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
      echo "PostgreSQL is not installed; the PostgreSQL store tests are skipped"
      exit 0
    fi
    mkdir -p "$dir"
    cluster=$(mktemp -d "${TMPDIR:-/tmp}/wordward-postgres-XXXXXX")
    echo "$cluster" >"$dir/cluster"
    [ ${#as_owner[@]} -eq 0 ] || chown postgres "$cluster"
    "${as_owner[@]}" "$bindir/initdb" -D "$cluster/data" -A trust -U wordward --no-sync >"$dir/initdb.log" 2>&1
    for port in $(shuf -i 20000-60000 -n 20); do
      if "${as_owner[@]}" "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 \
           -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
           start >/dev/null 2>&1; then
        echo "host=127.0.0.1 port=$port user=wordward dbname=postgres" >"$dir/conninfo"
        echo "PostgreSQL cluster on port $port"
        exit 0
      fi
    done
    echo "PostgreSQL did not start; its log:" >&2
    cat "$cluster/server.log" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$dir/cluster" ]; then
      cluster=$(cat "$dir/cluster")
      "${as_owner[@]}" "$bindir/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null 2>&1 || true
      rm -rf "$cluster"
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: postgres_cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
