# What the realtime benchmarks share, sourced by them: a server started in the background on pinned
# cores, its port read from its "listening on 127.0.0.1:PORT" line, stopped again (also on exit),
# and the fields of a load driver's line.

server_pid=""
server_log=$(mktemp)

stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
trap 'stop_server; rm -f "$server_log"' EXIT

# start_server CPUS COMMAND...: runs COMMAND on those cores; sets server_pid and port once it listens.
start_server() {
  local cpus=$1
  shift
  : >"$server_log"
  taskset -c "$cpus" "$@" 2>"$server_log" &
  server_pid=$!
  for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$server_log")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "$(basename "$0"): the server did not start" >&2; cat "$server_log" >&2; exit 1
}

# field NAME LINE: the number after NAME= in the line.
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
