#!/usr/bin/env bash
# The player on the home screen, measured as a user runs it: the time from starting the host
# to the first frame showing the skin, and the CPU share of the whole host process (every
# thread: UI, playback, sound) during real-time playback on the null backend.
#
# Usage: tools/bench-player/bench-player.sh [BUILD_DIR] [SECONDS]   (defaults: build, 30)
# Runs headless in a temporary device root, so the user's player folder is not touched.
# TOVREL_DATA_DIR chooses another data folder (skins, demo tracks) than the source tree's.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-30}
host="$build/bin/tovrel-today"
plugin="$build/lib/libTovrelPlayer.so"
for f in "$host" "$plugin"; do
  [ -e "$f" ] || { echo "bench-player: $f is missing; build first (scripts/build.sh)" >&2; exit 2; }
done

root=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT

# A playlist long enough for the measurement: the demo tracks (about 13 s in all) over and
# over. The host seeds everything else (skin, settings, the tracks themselves).
mkdir -p "$root/player/playlists"
rounds=$(( seconds / 13 + 2 ))
{
  printf '0'
  for _ in $(seq "$rounds"); do
    for f in "Morning Chords.mp3" "Little Melody.ogg" "Bell Tones.wav"; do
      printf '\r\n\\player\\audio\\%s' "$f"
    done
  done
} > "$root/player/playlists/default.pl"

log="$root/host.log"
start=$(date +%s%N)
QT_QPA_PLATFORM=offscreen "$host" --headless --audio null --device-root "$root" \
  --player-dir "$root/player" --data-dir "${TOVREL_DATA_DIR:-$here/data}" --item "Tovrel Player=$plugin" \
  --shots "$root/shots" >"$log" 2>&1 &
pid=$!

wait_for() {  # a line of the host's output, within 20 s
  for _ in $(seq 2000); do
    if grep -q "$1" "$log"; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.01
  done
  echo "bench-player: the host never printed '$1':" >&2
  cat "$log" >&2
  exit 1
}

wait_for "skin shown"
shown=$(date +%s%N)
wait_for "^Playing"

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
cpu0=$(ticks)
t0=$(date +%s%N)
sleep "$seconds"
cpu1=$(ticks)
t1=$(date +%s%N)
kill -0 "$pid" 2>/dev/null || { echo "bench-player: the host ended during the measurement" >&2; cat "$log" >&2; exit 1; }

awk -v a="$start" -v b="$shown" 'BEGIN { printf "time to the first frame showing the skin: %.0f ms\n", (b - a) / 1e6 }'
awk -v c0="$cpu0" -v c1="$cpu1" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v s="$seconds" 'BEGIN {
  wall = (t1 - t0) / 1e9; cpu = (c1 - c0) / hz
  printf "CPU share of the host during %d s of playback (null backend): %.2f%% of one core (%.2f s CPU in %.2f s)\n", s, 100 * cpu / wall, cpu, wall
}'
grep "skin shown" "$log" | sed 's/^/host: /'
