#!/usr/bin/env bash
# `tovrel-play info` against `soxi` on the same COUNT Ogg Vorbis files (short songs of a few
# kinds, made with sox and oggenc, each copied to many names), both given every file in one
# call. Prints the CPU time (user + system) of each, the median of RUNS alternating pairs, and
# the ratio tovrel-play / soxi (the goal is <= 1).
#
# Usage: tools/bench-engine/bench-ogg-info.sh [TOVREL_PLAY] [COUNT] [RUNS]   (build's, 1000, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
play=${1:-$here/build/bin/tovrel-play}
count=${2:-1000}
runs=${3:-5}
[ -x "$play" ] || { echo "bench-ogg-info: $play is missing; build first (scripts/build.sh)" >&2; exit 2; }
for tool in sox soxi oggenc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench-ogg-info: $tool is needed" >&2; exit 2; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Eight songs of different lengths, rates and qualities, so the setup headers differ.
kinds=8
for k in $(seq 0 $((kinds - 1))); do
  rate=$([ $((k % 2)) -eq 0 ] && echo 44100 || echo 22050)
  sox -q -n -r "$rate" -c 2 -b 16 "$dir/k$k.wav" synth $((20 + k * 5)) sine $((300 + k * 50)) pinknoise gain -8
  oggenc -Q -q $((k % 6)) -t "Song $k" -a "Artist $k" -o "$dir/k$k.ogg" "$dir/k$k.wav"
  rm -f "$dir/k$k.wav"
done
mkdir "$dir/songs"
for i in $(seq 1 "$count"); do
  cp "$dir/k$((i % kinds)).ogg" "$dir/songs/song$i.ogg"
done
files=("$dir"/songs/*.ogg)

# CPU seconds (user + system) of one command, its output dropped: perf's task clock where perf
# runs (to the microsecond), else /usr/bin/time (to 10 ms).
if perf stat -x, -e task-clock true >/dev/null 2>&1; then
  cpu() {
    perf stat -x, -e task-clock -o "$dir/time" "$@" >/dev/null 2>&1 || true
    awk -F, '/task-clock/ { printf "%.4f\n", $1 / 1000 }' "$dir/time"
  }
else
  cpu() {
    /usr/bin/time -f "%U %S" -o "$dir/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.3f\n", $1 + $2 }' "$dir/time"
  }
fi

# Every run on the same processor, as bench-engine --process does: on this shared virtual machine
# one processor may run a third slower than the others for minutes, and which runs landed on it
# decided the ratio more than the code did (0.56 to 0.97 for the same build, unpinned).
# The children inherit this shell's processor.
cpu=$(awk '{ print $39 }' /proc/self/stat)
where="on any processor"
if command -v taskset >/dev/null && taskset -pc "$cpu" $$ >/dev/null 2>&1; then
  where="all on processor $cpu"
fi

# Both once to warm the page cache.
"$play" info "${files[@]}" >/dev/null 2>&1 || true
soxi "${files[@]}" >/dev/null 2>&1 || true

ours=()
theirs=()
for _ in $(seq 1 "$runs"); do
  ours+=("$(cpu "$play" info "${files[@]}")")
  theirs+=("$(cpu soxi "${files[@]}")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=$(median "${ours[@]}")
b=$(median "${theirs[@]}")
echo "$count Ogg files, CPU seconds (user + system), median of $runs ($where): tovrel-play info $a, soxi $b"
echo "  tovrel-play runs: ${ours[*]}"
echo "  soxi runs:        ${theirs[*]}"
awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "ratio tovrel-play / soxi: %.3f (goal <= 1)\n", a / b }'
