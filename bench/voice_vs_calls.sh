#!/usr/bin/env bash
# Measures the realtime service's voice relay against the same load sent as calls, side by side in
# one run: rooms of 16 in which 2 talkers send 50 messages a second of 60 bytes each, as voice
# packets on /voice and as calls to all on /rooms, each against a fresh server pinned to the same
# cores, in turns (calls, voice, calls, voice…). Prints each driver line, then the voice relay's
# server CPU per delivery as a multiple of the calls'.
#
#   bench/voice_vs_calls.sh [--rooms 100] [--seconds S] [--warmup S] [--turns N]
#
# Environment: BUILD_DIR (default build-bench), SERVER_CPUS (default 0,1), DRIVER_CPUS (default
# 2-9), DRIVER_THREADS (default 8). Needs taskset (./setup --bench).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
rooms=100
seconds=10
warmup=3
turns=2
while [ $# -gt 0 ]; do
  case "$1" in
    --rooms) rooms=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --turns) turns=$2; shift 2 ;;
    *) echo "usage: $0 [--rooms 100] [--seconds S] [--warmup S] [--turns N]" >&2; exit 2 ;;
  esac
done
server_cpus=${SERVER_CPUS:-0,1}
driver_cpus=${DRIVER_CPUS:-2-9}
driver_threads=${DRIVER_THREADS:-8}

command -v taskset >/dev/null || { echo "voice_vs_calls: taskset is missing: ./setup --bench" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja -DWW_DESKTOP=OFF -DWW_TESTS=OFF >/dev/null
cmake --build "$build" --target wordward-realtime realtime-load >/dev/null

# shellcheck source=support/pinned_server.sh
. "$repo/bench/support/pinned_server.sh"

# run_one calls|voice: prints the driver's line.
run_one() {
  start_server "$server_cpus" "$build/servers/realtime/wordward-realtime" --port 0 --max-connections 12000
  taskset -c "$driver_cpus" "$build/bench/realtime-load/realtime-load" --url "ws://127.0.0.1:$port/" \
    --mode "$1" --rooms "$rooms" --talkers 2 --rate 50 --payload 60 --seconds "$seconds" --warmup "$warmup" \
    --threads "$driver_threads" --server-pid "$server_pid" || true
  stop_server
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg);" \
  "server on cores $server_cpus, driver on $driver_cpus; commit $(git -C "$repo" rev-parse --short HEAD)"
for turn in $(seq "$turns"); do
  calls=$(run_one calls)
  voice=$(run_one voice)
  echo "$calls"
  echo "$voice"
  ratio=$(awk -v v="$(field server_cpu_s_per_100k "$voice")" -v c="$(field server_cpu_s_per_100k "$calls")" \
    'BEGIN { if (c > 0) printf "%.3f", v / c; else print "n/a" }')
  echo "turn $turn: voice server CPU per delivery = $ratio x calls; load average $(cut -d' ' -f1-3 /proc/loadavg)"
done
