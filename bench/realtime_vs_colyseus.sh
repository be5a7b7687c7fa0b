#!/usr/bin/env bash
# Measures the realtime service against Colyseus's relay room under the same workload (rooms of 16,
# the master sending a call to all 60 times a second): deliveries per second, server CPU seconds per
# 100,000 deliveries and latency percentiles, each server pinned to the same cores in turn.
#
#   bench/realtime_vs_colyseus.sh [--rooms "50 200 625"] [--seconds S] [--warmup S]
#
# Environment: BUILD_DIR (default build-bench), SERVER_CPUS (default 0,1), DRIVER_CPUS (default
# 2-9), DRIVER_THREADS (default 8). Needs taskset (./setup --bench) and Node 20 with the peer
# installed: cd bench/realtime-load/peer && npm install
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
peer=$repo/bench/realtime-load/peer
rooms_list="50 200 625"
seconds=10
warmup=3
while [ $# -gt 0 ]; do
  case "$1" in
    --rooms) rooms_list=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    *) echo "usage: $0 [--rooms \"50 200 625\"] [--seconds S] [--warmup S]" >&2; exit 2 ;;
  esac
done
server_cpus=${SERVER_CPUS:-0,1}
driver_cpus=${DRIVER_CPUS:-2-9}
driver_threads=${DRIVER_THREADS:-8}

command -v taskset >/dev/null || { echo "realtime_vs_colyseus: taskset is missing: ./setup --bench" >&2; exit 2; }
[ -d "$peer/node_modules/@colyseus/core" ] || { echo "realtime_vs_colyseus: run npm install in $peer" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja -DWW_DESKTOP=OFF -DWW_TESTS=OFF >/dev/null
cmake --build "$build" --target wordward-realtime realtime-load >/dev/null

# shellcheck source=support/pinned_server.sh
. "$repo/bench/support/pinned_server.sh"

# run_one ours|colyseus ROOMS: prints the driver's line.
run_one() {
  if [ "$1" = ours ]; then
    start_server "$server_cpus" "$build/servers/realtime/wordward-realtime" --port 0 --max-connections 12000
  else
    start_server "$server_cpus" node "$peer/colyseus_server.js" $((20000 + RANDOM % 20000))
  fi
  local driver=("$build/bench/realtime-load/realtime-load")
  [ "$1" = colyseus ] && driver=(node "$peer/colyseus_load.js")
  taskset -c "$driver_cpus" "${driver[@]}" --url "ws://127.0.0.1:$port/" --rooms "$2" --seconds "$seconds" \
    --warmup "$warmup" --threads "$driver_threads" --server-pid "$server_pid" || true
  stop_server
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; servers on cores $server_cpus, drivers on $driver_cpus"
echo "versions: $("$build/servers/realtime/wordward-realtime" --help >/dev/null && git -C "$repo" rev-parse --short HEAD)," \
  "node $(node --version), @colyseus/core $(node -p "require('$peer/node_modules/@colyseus/core/package.json').version")"
printf "| rooms | server | deliveries/s | CPU s per 100k | p50 ms | p99 ms | p99.9 ms |\n|---|---|---|---|---|---|---|\n"
for rooms in $rooms_list; do
  ours=$(run_one ours "$rooms")
  theirs=$(run_one colyseus "$rooms")
  for pair in "wordward-realtime:$ours" "Colyseus 0.16:$theirs"; do
    line=${pair#*:}
    printf "| %s | %s | %s | %s | %s | %s | %s |\n" "$rooms" "${pair%%:*}" "$(field deliveries_per_s "$line")" \
      "$(field server_cpu_s_per_100k "$line")" "$(field p50_ms "$line")" "$(field p99_ms "$line")" "$(field p999_ms "$line")"
  done
  ratio=$(awk -v a="$(field server_cpu_s_per_100k "$theirs")" -v b="$(field server_cpu_s_per_100k "$ours")" \
    'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')
  echo "| $rooms | ratio | deliveries per server core-second: ours / Colyseus = $ratio | | | | |"
done
