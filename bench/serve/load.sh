#!/usr/bin/env bash
# tessaly-serve under load, on loopback only, bounded in time and count: throughput and p50/p99
# latency of 1-page and 10-page documents at 1, 2, 4 and 8 connections; the time to the first
# answer after start; the memory of the service and its office servers over 1,000 requests; an
# office server killed in the middle of a request; a burst beyond the queue.
# Usage: bench/serve/load.sh [build folder] [seconds per wrk run]
#   CORES=0,1 (default) models a 2-core machine with taskset; the service gets --jobs 2.
# Needs wrk and curl.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-15}
cores=${CORES:-0,1}
serve=$build/bin/tessaly-serve
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
python3 "$here/make-document.py" 1 "$work/one.docx"
python3 "$here/make-document.py" 10 "$work/ten.docx"

# A free port of 127.0.0.1, from the service itself.
start() {
    taskset -c "$cores" "$serve" --listen 127.0.0.1:0 "$@" 2>"$work/serve.log" &
    pid=$!
    until grep -q 'listening on' "$work/serve.log"; do
        kill -0 "$pid" 2>/dev/null || { cat "$work/serve.log" >&2; exit 1; }
        sleep 0.05
    done
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/serve.log")
    url=http://127.0.0.1:$port
    sed -n 's/^tessaly-serve: //p' "$work/serve.log" # how many convert at once, how many wait
}
stop() {
    kill "$pid"
    wait "$pid" || true
    pid=
}
post() { # DOCUMENT [curl options...]: prints the status
    local document=$1
    shift
    curl -s -o /dev/null -w '%{http_code}\n' -F size=small -F "file=@$document" "$@" "$url/convert"
}
# Resident memory of the service and of every process below it, in MiB.
memory() {
    local total=0 p
    for p in $pid $(pgrep -P "$pid") $(for c in $(pgrep -P "$pid"); do pgrep -P "$c"; done); do
        total=$((total + $(awk '/^VmRSS/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)))
    done
    echo $((total / 1024))
}

echo "== first answer after start (--jobs 2, --queue 8: every connection below waits its turn)"
t0=$(date +%s.%N)
start --jobs 2 --queue 8
until [ "$(curl -s -o /dev/null -w '%{http_code}' "$url/ready")" = 200 ]; do sleep 0.05; done
t1=$(date +%s.%N)
post "$work/one.docx" >/dev/null
t2=$(date +%s.%N)
echo "ready after $(echo "$t1 - $t0" | bc) s; first 1-page answer after $(echo "$t2 - $t0" | bc) s (the request itself $(echo "$t2 - $t1" | bc) s)"

for document in one ten; do
    for connections in 1 2 4 8; do
        printf '%s-page, %d connections: ' "$([ $document = one ] && echo 1 || echo 10)" "$connections"
        DOCUMENT=$work/$document.docx wrk -t "$connections" -c "$connections" -d "${seconds}s" \
            --timeout 120s -s "$here/post-document.lua" "$url" | tail -1
    done
done

echo "== memory over 1,000 requests of 1 page, 2 at a time (MiB: service and office servers)"
printf 'before: %s' "$(memory)"
for round in 1 2 3 4 5 6 7 8 9 10; do
    seq 100 | xargs -P 2 -I{} curl -s -o /dev/null -F size=small -F "file=@$work/one.docx" "$url/convert"
    printf '  after %d: %s' $((round * 100)) "$(memory)"
done
echo
curl -s "$url/metrics" | grep -E '^tessaly_(documents_total|failures_total|office_servers)'
stop

echo "== an office server killed in the middle of a 10-page request"
start --jobs 1
until [ "$(curl -s -o /dev/null -w '%{http_code}' "$url/ready")" = 200 ]; do sleep 0.05; done
curl -s -F size=large -F "file=@$work/ten.docx" "$url/convert" -o "$work/killed.out" -w '%{http_code}\n' >"$work/killed.status" &
client=$!
until curl -s "$url/metrics" | grep -q '^tessaly_conversions_running 1'; do sleep 0.02; done
sleep 0.3
office=$(pgrep -P "$pid" -f tessaly-office | head -1)
kill -9 "$office"
wait "$client" || true
echo "killed request: $(cat "$work/killed.status") $(head -c 300 "$work/killed.out")"
echo "next request: $(post "$work/one.docx")"
stop

echo "== a burst of 40 at once against --jobs 2 --queue 4"
start --jobs 2 --queue 4
until [ "$(curl -s -o /dev/null -w '%{http_code}' "$url/ready")" = 200 ]; do sleep 0.05; done
seq 40 | xargs -P 40 -I{} curl -s -o /dev/null -w '%{http_code}\n' -F size=small \
    -F "file=@$work/ten.docx" "$url/convert" | sort | uniq -c
echo "service still answers: $(curl -s -o /dev/null -w '%{http_code}' "$url/health")"
stop
