#!/usr/bin/env bash
# Measures the content server against nginx serving the same files: a word-list GET and the hash
# check, requests per second and p99 latency, each server pinned alone to the same core in turn.
#
#   bench/content_vs_nginx.sh [--content DIR] [--seconds S] [--connections N] [--rounds R]
#
# Without --content it serves a generated folder of the real shape (58 lists, two language files).
# Environment: BUILD_DIR (default build-bench), SERVER_CPU (default 1), DRIVER_CPUS (default: the
# next two cores, or core 0 on a two-core machine). Needs nginx, curl and taskset: ./setup --bench
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
seconds=5
connections=32
rounds=3
content=""
while [ $# -gt 0 ]; do
  case "$1" in
    --content) content=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "usage: $0 [--content DIR] [--seconds S] [--connections N] [--rounds R]" >&2; exit 2 ;;
  esac
done

for tool in nginx taskset curl; do
  if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
    echo "content_vs_nginx: $tool is missing; install the benchmark tools with: ./setup --bench" >&2
    exit 2
  fi
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

cores=$(nproc)
server_cpu=${SERVER_CPU:-1}
if [ -z "${DRIVER_CPUS:-}" ]; then
  if [ "$cores" -ge 4 ]; then DRIVER_CPUS="$((server_cpu + 1))-$((server_cpu + 2))"; else DRIVER_CPUS=0; fi
fi
driver_threads=$((cores >= 4 ? 2 : 1))

[ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja -DWW_DESKTOP=OFF -DWW_TESTS=OFF >/dev/null
cmake --build "$build" --target wordward-content-server content-load >/dev/null

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A folder of the served shape: every name of the dictionary table with 2,000 words, and the two
# language files with 300 texts each.
make_fixture() {
  local table
  table=$(grep -rl "kDictionaryNames = {" "$repo/src/text")
  mkdir -p "$1/GameFiles/Wordlists" "$1/GameFiles/LanguageFiles"
  sed -n 's/^    "\(.*\)",$/\1/p' "$table" | while IFS= read -r name; do
    seq -f "szó%05g" 1 2000 | head -c -1 >"$1/GameFiles/Wordlists/$name.txt"
  done
  for language in english hungarian; do
    awk 'BEGIN { printf "<texts>"; for (i = 1; i <= 300; i++) printf "<string key=\"k%d\">text %d</string>", i, i
                 printf "</texts>" }' >"$1/GameFiles/LanguageFiles/$language.xml"
  done
}
if [ -z "$content" ]; then
  content=$work/content
  make_fixture "$content"
fi
list_name="Hungarian - Gyerekbarát egyszerű szótár"
list_path="/GameFiles/Wordlists/Hungarian%20-%20Gyerekbar%C3%A1t%20egyszer%C5%B1%20sz%C3%B3t%C3%A1r.txt"
list_bytes=$(stat -c %s "$content/GameFiles/Wordlists/$list_name.txt")

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# drive LABEL PORT ARGS...: runs the load driver against the server of server_pid and prints
# "LABEL requests=… rps=… p99_ms=… per_core_s=…", the last being replies per second of server CPU.
drive() {
  local label=$1 port=$2
  shift 2
  local before after line total
  before=$(cpu_ticks "$server_pid")
  line=$(taskset -c "$DRIVER_CPUS" "$build/bench/content-load/content-load" --port "$port" \
    --connections "$connections" --threads "$driver_threads" --seconds "$seconds" "$@")
  after=$(cpu_ticks "$server_pid")
  total=$(sed -n 's/.*total=\([0-9]*\).*/\1/p' <<<"$line")
  echo "$label $line per_core_s=$(awk -v n="$total" -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.0f", (t > 0 ? n / (t / hz) : 0) }')"
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

start_ours() {
  taskset -c "$server_cpu" "$build/servers/content/wordward-content-server" --content "$content" \
    --data "$work/data" --port 0 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$work/server.log" && break
    sleep 0.05
  done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] || { cat "$work/server.log" >&2; exit 1; }
}

# nginx: one process, no access log, the same files statically, and the hash check as a fixed
# reply, so it measures what serving those bytes costs with no work behind them.
start_nginx() {
  mkdir -p "$work/nginx"
  cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
master_process off;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nodelay on;
  keepalive_requests 1000;
  keepalive_timeout 5;
  client_body_temp_path $work/nginx/body;
  types { text/plain txt; application/xml xml; }
  server {
    listen 127.0.0.1:$nginx_port;
    root $content;
    location = /checkfileshash.php { default_type text/html; return 200 "$reply"; }
  }
}
CONF
  taskset -c "$server_cpu" "$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/error.log" &
  server_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break
    sleep 0.05
  done
  if [ "$(curl -s -X POST "http://127.0.0.1:$nginx_port/checkfileshash.php")" != "$reply" ]; then
    cat "$work/nginx/error.log" >&2
    echo "content_vs_nginx: nginx does not answer the hash check as our server does" >&2
    exit 1
  fi
}

# The machine may be busy with other work, so the two servers take turns for a few rounds and
# each figure is the median of its rounds.
start_ours
reply=$(curl -s -F checkType=wordlist "http://127.0.0.1:$port/checkfileshash.php")
stop_server
nginx_port=$((port == 65535 ? 65534 : port + 1))
results=""
for round in $(seq "$rounds"); do
  start_ours
  results+="$(drive ours-get "$port" --get "$list_path")"$'\n'
  results+="$(drive ours-check "$port" --check wordlist)"$'\n'
  stop_server
  start_nginx
  results+="$(drive nginx-get "$nginx_port" --get "$list_path")"$'\n'
  results+="$(drive nginx-check "$nginx_port" --check wordlist)"$'\n'
  stop_server
  echo "round $round of $rounds done" >&2
done

# median LABEL KEY: the median over the rounds of one figure.
median() {
  sed -n "s/^$1 .*[ ]$2=\([0-9.]*\).*/\1/p" <<<"$results" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
total_errors() { sed -n "s/^$1 .* errors=\([0-9]*\).*/\1/p" <<<"$results" | awk '{ s += $1 } END { print s + 0 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "content server vs nginx: $cores cores, each server alone on core $server_cpu, driver on $DRIVER_CPUS" \
  "($driver_threads threads, $connections connections), $rounds rounds of ${seconds} s per case, medians"
echo "word list: $list_name.txt, $list_bytes bytes; hash check: wordlist, ${#reply} bytes"
printf '%-12s %10s %10s %10s %14s %8s\n' case "req/s" "p50 ms" "p99 ms" "req/core-s" errors
for label in ours-get nginx-get ours-check nginx-check; do
  printf '%-12s %10s %10s %10s %14s %8s\n' "$label" "$(median "$label" rps)" "$(median "$label" p50_ms)" \
    "$(median "$label" p99_ms)" "$(median "$label" per_core_s)" "$(total_errors "$label")"
done
echo "GET:   nginx/ours req/s $(ratio "$(median nginx-get rps)" "$(median ours-get rps)")," \
  "ours/nginx p99 $(ratio "$(median ours-get p99_ms)" "$(median nginx-get p99_ms)")," \
  "nginx/ours per core-s $(ratio "$(median nginx-get per_core_s)" "$(median ours-get per_core_s)") (goal: within 1.5)"
echo "check: nginx/ours req/s $(ratio "$(median nginx-check rps)" "$(median ours-check rps)")," \
  "ours/nginx p99 $(ratio "$(median ours-check p99_ms)" "$(median nginx-check p99_ms)")," \
  "ours $(median ours-check rps) req/s on one core (goal: above 5000)"
