#!/bin/sh
# Speed comparison: velmor-cli monitor --replay FILE --speed max --messages against Debian's
# gpsdecode (package gpsd-clients) on the same file of one million real-shaped AIS sentences from
# 400 ships (or as many as asked: a busy port's few thousand), alternating, three runs each:
# sentences a second (wall clock) and peak memory (max RSS, from /usr/bin/time -v). Figures only,
# never pass or fail (docs/performance.md).
#
#   bench/replay_vs_gpsdecode.sh [BUILD_DIR] [SENTENCES] [SHIPS]   (default build/default, 1000000, 400)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
count=${2:-1000000}
ships=${3:-400}
cli=$build/cli/velmor-cli
gen=$build/bench/ais_traffic_gen
runs=3

for tool in "$cli" "$gen"; do
  [ -x "$tool" ] || { echo "missing $tool: cmake --build --preset default --target velmor-cli ais_traffic_gen" >&2; exit 1; }
done
command -v gpsdecode >/dev/null || { echo "gpsdecode missing: apt-get install -y gpsd-clients" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time missing: apt-get install -y time" >&2; exit 1; }

work=$(mktemp -d /tmp/velmor-replay-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
file=$work/traffic.nmea
"$gen" "$count" "$ships" > "$file"
lines=$(wc -l < "$file")
echo "file: $lines sentences from $ships ships, $(du -m "$file" | cut -f1) MB"

# One run under /usr/bin/time -v: "seconds maxrss_kb".
measure() {
  /usr/bin/time -v "$@" > /dev/null 2> "$work/time.txt" < "$file" || true
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
    /Maximum resident set size/ { rss = $2 }
    END { printf "%.3f %d\n", s, rss }' "$work/time.txt"
}

report() {
  name=$1; shift
  set -- $1
  awk -v name="$name" -v n="$lines" -v s="$1" -v rss="$2" \
    'BEGIN { printf "%-10s %8.2f s  %10.0f sentences/s  max RSS %6.1f MB\n", name, s, n / s, rss / 1024 }'
}

i=1
while [ "$i" -le "$runs" ]; do
  echo "run $i"
  v=$(measure "$cli" monitor --replay "$file" --speed max --messages)
  report velmor "$v"
  echo "$v" >> "$work/velmor.txt"
  g=$(measure gpsdecode)
  report gpsdecode "$g"
  echo "$g" >> "$work/gpsdecode.txt"
  i=$((i + 1))
done

# The median of the runs.
summary() {
  sort -n "$work/$1.txt" | sed -n "$(((runs + 1) / 2))p"
}
echo "median of $runs"
report velmor "$(summary velmor)"
report gpsdecode "$(summary gpsdecode)"
v=$(summary velmor | cut -d' ' -f1)
g=$(summary gpsdecode | cut -d' ' -f1)
awk -v v="$v" -v g="$g" 'BEGIN { printf "velmor runs %.2f times as fast as gpsdecode\n", g / v }'
