#!/usr/bin/env bash
# Smoke runs of realtime-load against a fresh realtime service, of calls and of voice: 5 rooms for 3
# seconds each, failing when any message was lost or arrived out of order.
#   smoke.sh SERVER_PROGRAM LOAD_PROGRAM
set -euo pipefail
server=$1
load=$2

log=$(mktemp)
"$server" --port 0 2>"$log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -f "$log"' EXIT

port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "smoke: the service did not start:" >&2; cat "$log" >&2; exit 1; }

line=$("$load" --url "ws://127.0.0.1:$port/" --rooms 5 --seconds 3 --warmup 1 --threads 2)
echo "$line"
[[ "$line" =~ ^mode=calls\ rooms=5\ talkers=1\ deliveries_per_s=[0-9]+\ p50_ms=.*\ drops=0 ]] ||
  { echo "smoke: unexpected report" >&2; exit 1; }
line=$("$load" --url "ws://127.0.0.1:$port/" --mode voice --talkers 2 --rate 50 --payload 60 --rooms 5 \
  --seconds 3 --warmup 1 --threads 2)
echo "$line"
[[ "$line" =~ ^mode=voice\ rooms=5\ talkers=2\ deliveries_per_s=[0-9]+\ p50_ms=.*\ drops=0 ]] ||
  { echo "smoke: unexpected voice report" >&2; exit 1; }
