#!/usr/bin/env bash
# Measures the content server against nginx serving the same files, like for like: each server
# pinned alone to one core and then to two, the same files, connections and keep-alive, the load
# driver on other cores; a word-list GET and the hash check, requests per second, p99 latency and
# replies per second of server CPU. Then many kept-alive connections sending one GET a second each
# to each server on the one core, paced whatever the replies, with late replies counted.
#
#   bench/content_vs_nginx.sh [--content DIR] [--seconds S] [--connections N] [--rounds R]
#                             [--keepalive-connections N] [--keepalive-seconds S] [--timeout S]
#
# Without --content it serves a generated folder of the real shape (58 lists, two language files).
# Environment: BUILD_DIR (default build-bench), SERVER_CPU (the core of the one-core runs,
# default 1), SERVER_CPUS (the two cores of the two-core runs, default SERVER_CPU and the next),
# DRIVER_CPUS (default: the four cores after those, or core 0 on a machine of fewer than four),
# NICE (default 0: the niceness of the servers and the driver; -20, as root, keeps other work on a
# shared machine off their cores for most of the time).
# The last line holds the figures the goals are about (ratios are nginx's over ours):
#   get_ratio_1core=… get_ratio_2core=… keepalive_p99_ms=… keepalive_timeouts=… keepalive_errors=…
# Needs nginx, curl and taskset: ./setup --bench
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build-bench}
seconds=5
connections=32
rounds=3
keepalive_connections=2000
keepalive_seconds=10
timeout=1
content=""
usage="usage: $0 [--content DIR] [--seconds S] [--connections N] [--rounds R] [--keepalive-connections N]"
usage+=" [--keepalive-seconds S] [--timeout S]"
while [ $# -gt 0 ]; do
  case "$1" in
    --content) content=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --keepalive-connections) keepalive_connections=$2; shift 2 ;;
    --keepalive-seconds) keepalive_seconds=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

for tool in nginx taskset curl; do
  if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
    echo "content_vs_nginx: $tool is missing; install the benchmark tools with: ./setup --bench" >&2
    exit 2
  fi
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

# cpu_count LIST: how many cores a taskset list such as "3,5-7" names.
cpu_count() {
  local count=0 part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then count=$((count + ${part#*-} - ${part%-*} + 1)); else count=$((count + 1)); fi
  done
  echo "$count"
}

cores=$(nproc)
niceness=${NICE:-0}
server_cpu=${SERVER_CPU:-1}
server_cpus=${SERVER_CPUS:-$server_cpu,$((server_cpu + 1))}
if [ -z "${DRIVER_CPUS:-}" ]; then
  last=${server_cpus##*[,-]}
  if [ "$cores" -ge $((last + 5)) ]; then DRIVER_CPUS="$((last + 1))-$((last + 4))"; else DRIVER_CPUS=0; fi
fi
driver_threads=$(cpu_count "$DRIVER_CPUS")
# Each paced connection is opened before the schedule starts, and a server needs a descriptor per
# connection besides its own.
ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt $((keepalive_connections + 100)) ]; then
  echo "content_vs_nginx: $keepalive_connections connections need more open files than $(ulimit -n)" >&2
  exit 2
fi

[ -f "$build/CMakeCache.txt" ] || cmake -S "$repo" -B "$build" -G Ninja -DWW_DESKTOP=OFF -DWW_TESTS=OFF >/dev/null
cmake --build "$build" --target wordward-content-server content-load >/dev/null

work=$(mktemp -d)
# nginx's workers may run as another user: they must be able to read the generated files.
chmod 755 "$work"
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

# CPU ticks of the server: the process with all its threads, and nginx's workers besides.
cpu_ticks() {
  local pid total=0 ticks
  for pid in "$1" $(cat "/proc/$1/task/$1/children" 2>/dev/null); do
    ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
    total=$((total + ticks))
  done
  echo "$total"
}

# drive LABEL PORT ARGS...: runs the load driver against the server of server_pid and prints
# "LABEL requests=… rps=… p99_ms=… … per_core_s=…", the last being replies per second of server CPU.
drive() {
  local label=$1 port=$2
  shift 2
  local before after line total
  before=$(cpu_ticks "$server_pid")
  line=$(taskset -c "$DRIVER_CPUS" nice -n "$niceness" "$build/bench/content-load/content-load" \
    --port "$port" --threads "$driver_threads" "$@") || true
  after=$(cpu_ticks "$server_pid")
  [ -n "$line" ] || line="requests=0 total=0 errors=1"
  total=$(sed -n 's/.*total=\([0-9]*\).*/\1/p' <<<"$line")
  echo "$label $line per_core_s=$(awk -v n="$total" -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.0f", (t > 0 ? n / (t / hz) : 0) }')"
}

stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

# start_ours CPUS: one I/O thread per core of its affinity, its default. Each start_ sets port.
start_ours() {
  rm -f "$work/server.log"
  taskset -c "$1" nice -n "$niceness" "$build/servers/content/wordward-content-server" --content "$content" \
    --data "$work/data" --port 0 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "listening on" "$work/server.log" && break
    sleep 0.05
  done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] || { cat "$work/server.log" >&2; exit 1; }
}

# start_nginx CPUS: a worker per core, the same limits as our server's defaults (30 s keep-alive
# with no cap on requests per connection, 10 s to read a request or write a reply, a listen queue
# as long as the system allows), no access log, the files statically through its open file cache,
# and the hash check as a fixed reply, so it measures what serving those bytes costs with no work
# behind them. Without sendfile it reads a list from the page cache and writes head and body in one
# writev, as our server writes them in one sendmsg; for files of this size that is its faster way
# (with sendfile it sends them in two calls, and served a word list about an eighth slower). Its
# port lies below the usual ephemeral range, where the driver's own connections cannot hold it;
# when another program does, it tries another.
start_nginx() {
  for _ in 1 2 3 4 5; do
    nginx_port=$((20000 + RANDOM % 12000))
    write_nginx_conf "$1"
    taskset -c "$1" nice -n "$niceness" "$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" \
      2>>"$work/nginx/error.log" &
    server_pid=$!
    for _ in $(seq 100); do
      if [ "$(curl -s -X POST "http://127.0.0.1:$nginx_port/checkfileshash.php")" = "$reply" ]; then
        port=$nginx_port
        return 0
      fi
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  done
  cat "$work/nginx/error.log" >&2
  echo "content_vs_nginx: nginx does not answer the hash check as our server does" >&2
  exit 1
}

write_nginx_conf() {
  mkdir -p "$work/nginx"
  local user=""
  [ "$(id -u)" -ne 0 ] || user="user root;"
  cat >"$work/nginx/nginx.conf" <<CONF
$user
worker_processes $(cpu_count "$1");
worker_rlimit_nofile $(ulimit -n);
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 10240; }
http {
  access_log off;
  sendfile off;
  tcp_nodelay on;
  open_file_cache max=1000 inactive=60s;
  open_file_cache_valid 60s;
  open_file_cache_errors on;
  keepalive_requests 1000000000;
  keepalive_timeout 30s;
  client_header_timeout 10s;
  client_body_timeout 10s;
  send_timeout 10s;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  types { text/plain txt; application/xml xml; }
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $content;
    location = /checkfileshash.php { default_type text/html; return 200 "$reply"; }
  }
}
CONF
}

# measure SERVER CPUS: the closed-loop cases of one server on those cores.
measure() {
  local cpus=$1 n
  n=$(cpu_count "$cpus")
  "start_$2" "$cpus"
  results+="$(drive "$2-get-$n" "$port" --connections "$connections" --seconds "$seconds" \
    --get "$list_path")"$'\n'
  results+="$(drive "$2-check-$n" "$port" --connections "$connections" --seconds "$seconds" \
    --check wordlist)"$'\n'
  stop_server
}

# keepalive SERVER: every connection sends one GET a second, paced, to the server on one core.
keepalive() {
  "start_$1" "$server_cpu"
  results+="$(drive "$1-keepalive" "$port" --connections "$keepalive_connections" \
    --rate "$keepalive_connections" --timeout "$timeout" --warmup 2 --seconds "$keepalive_seconds" \
    --get "$list_path")"$'\n'
  stop_server
}

# The machine may be busy with other work, so the two servers take turns for a few rounds, the
# one that goes first changing from round to round, and each figure is the median of its rounds.
# The ten runs of a round go to standard error as it ends.
start_ours "$server_cpu"
reply=$(curl -s -F checkType=wordlist "http://127.0.0.1:$port/checkfileshash.php")
stop_server
results=""
for round in $(seq "$rounds"); do
  servers="ours nginx"
  [ $((round % 2)) -eq 1 ] || servers="nginx ours"
  for cpus in "$server_cpu" "$server_cpus"; do
    for server in $servers; do measure "$cpus" "$server"; done
  done
  for server in $servers; do keepalive "$server"; done
  echo "round $round of $rounds:" >&2
  tail -n 10 <<<"${results%$'\n'}" | sed 's/^/  /' >&2
done

# median LABEL KEY: the median over the rounds of one figure.
median() {
  sed -n "s/^$1 .*[ ]$2=\([0-9.]*\).*/\1/p" <<<"$results" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
# range LABEL KEY: the lowest and highest over the rounds.
range() {
  sed -n "s/^$1 .*[ ]$2=\([0-9.]*\).*/\1/p" <<<"$results" | sort -g | sed -n '1p;$p' | paste -sd- -
}
sum() { sed -n "s/^$1 .* $2=\([0-9]*\).*/\1/p" <<<"$results" | awk '{ s += $1 } END { print s + 0 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk "BEGIN { print (($1) ? \"met\" : \"missed\") }"; }

echo "content server vs nginx: $cores cores, each server alone on core $server_cpu and on cores $server_cpus," \
  "driver on $DRIVER_CPUS ($driver_threads threads), niceness $niceness; $rounds rounds, medians"
echo "closed loop: $connections kept-alive connections, 1 s warm-up and ${seconds} s per case;" \
  "keep-alive: $keepalive_connections connections, one GET a second each, ${keepalive_seconds} s, timeout ${timeout} s"
echo "word list: $list_name.txt, $list_bytes bytes; hash check: wordlist, ${#reply} bytes"
printf '%-17s %9s %9s %9s %18s %12s %7s %9s\n' case "req/s" "p50 ms" "p99 ms" "p99 ms range" "req/core-s" errors timeouts
for label in ours-get-1 nginx-get-1 ours-check-1 nginx-check-1 ours-get-2 nginx-get-2 ours-check-2 nginx-check-2 \
  ours-keepalive nginx-keepalive; do
  printf '%-17s %9s %9s %9s %18s %12s %7s %9s\n' "$label" "$(median "$label" rps)" "$(median "$label" p50_ms)" \
    "$(median "$label" p99_ms)" "$(range "$label" p99_ms)" "$(median "$label" per_core_s)" \
    "$(sum "$label" errors)" "$(sum "$label" timeouts)"
done
for n in 1 2; do
  declare "get_$n=$(ratio "$(median "nginx-get-$n" rps)" "$(median "ours-get-$n" rps)")"
  declare "core_$n=$(ratio "$(median "nginx-get-$n" per_core_s)" "$(median "ours-get-$n" per_core_s)")"
  declare "check_$n=$(ratio "$(median "nginx-check-$n" rps)" "$(median "ours-check-$n" rps)")"
done
ka_ours=$(median ours-keepalive p99_ms)
ka_nginx=$(median nginx-keepalive p99_ms)
ka_timeouts=$(sum ours-keepalive timeouts)
ka_errors=$(sum ours-keepalive errors)
for n in 1 2; do
  g=get_$n c=core_$n k=check_$n
  echo "GET on $n core(s): nginx/ours req/s ${!g} ($(verdict "${!g} <= 1.2") goal: at most 1.2)," \
    "per core-s ${!c} ($(verdict "${!c} <= 1.2") goal: at most 1.2); hash check: nginx/ours req/s ${!k}"
done
echo "keep-alive on core $server_cpu: p99 ours $ka_ours ms, nginx $ka_nginx ms," \
  "ours/nginx $(ratio "$ka_ours" "$ka_nginx")" \
  "($(verdict "$ka_ours < 20 || $ka_ours <= 1.5 * $ka_nginx") goal: under 20 ms or within 1.5 x nginx's);" \
  "timeouts $ka_timeouts, errors $ka_errors ($(verdict "$ka_timeouts + $ka_errors == 0") goal: none)"
echo "get_ratio_1core=$get_1 get_ratio_2core=$get_2 keepalive_p99_ms=$ka_ours keepalive_timeouts=$ka_timeouts" \
  "keepalive_errors=$ka_errors"
