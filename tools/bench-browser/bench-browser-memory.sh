#!/usr/bin/env bash
# The host's peak resident memory (VmHWM) with the file browser showing a folder of N songs,
# for each N given, against the same run with the browser showing the device's root (the
# playlist manager and the browser open, no big folder). Headless, in a temporary device root;
# the songs are empty files (the browser lists names, it does not read them).
#
# Usage: tools/bench-browser/bench-browser-memory.sh [BUILD_DIR] [N...]   (build, 200 2000 20000)
# Goal: <= 40 MB with 20,000 songs shown.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200 2000 20000)
host="$build/bin/tovrel-today"
plugin="$build/lib/libTovrelPlayer.so"
for f in "$host" "$plugin"; do
  [ -e "$f" ] || { echo "bench-browser-memory: $f is missing; build first (scripts/build.sh)" >&2; exit 2; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Opens the manager (L), its "add songs" command (the browser), then FOLDER if given; the
# browser then stays up for a moment before the host quits.
script() {
  printf 'wait 1000\nkey l\nwait 500\ncommand 40034\nwait 800\n'
  [ -n "$1" ] && printf 'pick 1007 %s\n' "$1"
  printf 'wait 2000\nquit\n'
}

# Peak resident memory in kB of one host run with the script for FOLDER ($1; empty: none).
peak_kb() {
  script "$1" >"$root/script.txt"
  QT_QPA_PLATFORM=offscreen "$host" --headless --audio null --device-root "$root/device" \
    --player-dir "$root/device/player" --data-dir "$here/data" --item "Tovrel Player=$plugin" \
    --script "$root/script.txt" >"$root/host.log" 2>&1 &
  local pid=$! peak=0 v
  while kill -0 "$pid" 2>/dev/null; do
    v=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$v" ] && peak=$v
    sleep 0.1
  done
  wait "$pid" || { echo "bench-browser-memory: the host failed:" >&2; cat "$root/host.log" >&2; exit 1; }
  echo "$peak"
}

mkdir -p "$root/device"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
base=$(peak_kb "")
awk -v k="$base" 'BEGIN { printf "browser at the root:           %6.1f MB\n", k / 1024 }'
for n in "${sizes[@]}"; do
  folder="Songs$n"
  mkdir -p "$root/device/$folder"
  (cd "$root/device/$folder" && seq -f 'Song %06g.mp3' 1 "$n" | tr '\n' '\0' | xargs -0 touch)
  kb=$(peak_kb "$folder")
  awk -v k="$kb" -v b="$base" -v n="$n" 'BEGIN {
    printf "browser showing %6d songs:   %6.1f MB (+%.1f MB, %.0f bytes a song)%s\n", n, k / 1024,
      (k - b) / 1024, (k - b) * 1024 / n, n == 20000 ? (k <= 40 * 1024 ? "; goal <= 40 MB: met" : "; goal <= 40 MB: NOT MET") : ""
  }'
done
