#!/usr/bin/env bash
# The player on the home screen, measured as a user runs it:
#  1. the time from starting the host to its first frame showing the skin, against the floor: a
#     minimal Qt program painting one image with text (bench-player-floor, built in the same
#     run), started the same way; PAIRS alternating runs of each, medians compared;
#  2. the CPU share and the context switches of the whole host process (every thread: UI,
#     playback, sound) during real-time playback on the null backend.
#
#  3. with ENTRIES, the first frame with a playlist of that many songs (spread over artist and
#     album folders, each file present) against the first frame with a one-song playlist.
#
# Usage: tools/bench-player/bench-player.sh [BUILD_DIR] [SECONDS] [PAIRS] [ENTRIES]
#        (build, 30, 7, none)
# Runs headless in a temporary device root, so the user's player folder is not touched.
# TOVREL_DATA_DIR chooses another data folder (skins, demo tracks) than the source tree's.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-30}
pairs=${3:-7}
entries=${4:-0}
data=${TOVREL_DATA_DIR:-$here/data}
host="$build/bin/tovrel-today"
plugin="$build/lib/libTovrelPlayer.so"
floor="$build/bin/bench-player-floor"
for f in "$host" "$plugin" "$floor"; do
  [ -e "$f" ] || { echo "bench-player: $f is missing; build first (scripts/build.sh)" >&2; exit 2; }
done

root=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT

# A playlist long enough for the measurement: the demo tracks (about 13 s in all) over and
# over. The host seeds everything else (skin, settings, the tracks themselves).
new_root() {
  rm -rf "$root/run"
  mkdir -p "$root/run/player/playlists"
  local rounds=$(( seconds / 13 + 2 ))
  {
    printf '0'
    for _ in $(seq "$rounds"); do
      for f in "Morning Chords.mp3" "Little Melody.ogg" "Bell Tones.wav"; do
        printf '\r\n\\player\\audio\\%s' "$f"
      done
    done
  } > "$root/run/player/playlists/default.pl"
}

# Microseconds into $us, from the shell itself: no process is started to read the clock.
now_us() { local t=$EPOCHREALTIME; us=${t/./}; }

# Starts the host (on the root new_root made), its output on descriptor 3; sets pid. Arguments
# go to the host.
start_host() {
  exec 3< <(QT_QPA_PLATFORM=offscreen exec "$host" --headless --audio null --device-root "$root/run" \
    --player-dir "$root/run/player" --data-dir "$data" --item "Tovrel Player=$plugin" \
    --shots "$root/run/shots" "$@" 2>&1)
  pid=$!
}

# Reads the host's output until a line matching the pattern; $us is the time it came. The
# reader blocks on the pipe, so the line is seen as it is written.
wait_for() {
  local line
  while IFS= read -r -t 20 line <&3; do
    if [[ $line =~ $1 ]]; then now_us; echo "$line" >>"$root/run/host.log"; return 0; fi
    echo "$line" >>"$root/run/host.log"
  done
  echo "bench-player: the host never printed '$1':" >&2
  cat "$root/run/host.log" >&2
  exit 1
}

stop_host() {
  kill "$pid" 2>/dev/null || true
  exec 3<&-
  pid=""
}

# Milliseconds (into $ms) from start to the floor program's first frame.
floor_run() {
  local start line
  now_us; start=$us
  exec 4< <(QT_QPA_PLATFORM=offscreen exec "$floor" "$data/skins/midnight.bmp")
  IFS= read -r -t 20 line <&4 || true
  now_us
  exec 4<&-
  [ "$line" = "frame painted" ] || { echo "bench-player: the floor program failed" >&2; exit 1; }
  ms=$(( (us - start) / 1000 ))
}

# A playlist of $1 songs in \Music\Artist A\Album B\NNN Song.mp3 (ten songs an album, ten
# albums an artist), each a hard link to the demo MP3, so that every entry's file exists. The
# songs are made once; the player folder anew each run. The new files are synced before the
# clock starts: the host's own first saves (fsync) must not pay for writing them out.
sized_root() {
  local n=$1 i dir name
  rm -rf "$root/run/player"
  mkdir -p "$root/run/player/playlists"
  {
    printf '0'
    for ((i = 0; i < n; i++)); do
      dir="Music/Artist $((i / 100))/Album $((i / 10 % 10))"
      name="$(printf '%03d' "$i") Song.mp3"
      if [ ! -e "$root/run/$dir/$name" ]; then
        mkdir -p "$root/run/$dir"
        ln "$data/audio/Morning Chords.mp3" "$root/run/$dir/$name" 2>/dev/null ||
          cp "$data/audio/Morning Chords.mp3" "$root/run/$dir/$name"
      fi
      printf '\r\n\\%s\\%s' "${dir//\//\\}" "$name"
    done
  } > "$root/run/player/playlists/default.pl"
  sync -f "$root/run"
}

host_run() {
  local start
  if [ $# -gt 0 ]; then sized_root "$1"; else new_root; fi
  now_us; start=$us
  start_host
  wait_for "skin shown"
  stop_host
  ms=$(( (us - start) / 1000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "machine load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
floor_times=()
host_times=()
for _ in $(seq "$pairs"); do
  floor_run; floor_times+=("$ms")
  host_run; host_times+=("$ms")
done
floor_ms=$(printf '%s\n' "${floor_times[@]}" | median)
host_ms=$(printf '%s\n' "${host_times[@]}" | median)
echo "first frame, floor (minimal Qt program, one image and text): median ${floor_ms} ms of ${floor_times[*]}"
echo "first frame showing the skin: median ${host_ms} ms of ${host_times[*]}" \
     "(goal: <= 300 ms on a loaded machine, about 150 ms on a quiet one)"
awk -v h="$host_ms" -v f="$floor_ms" 'BEGIN { if (f > 0) printf "first skin frame / floor: %.2f x; host beyond the floor: %d ms\n", h / f, h - f }'

if [ "$entries" -gt 0 ]; then
  one_times=()
  many_times=()
  for _ in $(seq "$pairs"); do
    host_run 1; one_times+=("$ms")
    host_run "$entries"; many_times+=("$ms")
  done
  one_ms=$(printf '%s\n' "${one_times[@]}" | median)
  many_ms=$(printf '%s\n' "${many_times[@]}" | median)
  echo "first frame with a one-song playlist: median ${one_ms} ms of ${one_times[*]}"
  echo "first frame with ${entries} songs: median ${many_ms} ms of ${many_times[*]}"
  awk -v m="$many_ms" -v o="$one_ms" -v n="$entries" 'BEGIN { if (o > 0) printf "first frame, %d songs / one song: %.2f x (goal: <= 1.2 x for 999)\n", n, m / o }'
fi

# Playback: CPU share and context switches of every thread of the host, living and ended. The
# headless host would save a PNG screenshot every 3 s, which a user's host never does: off here.
new_root
start_host --shot-every 0
wait_for "^Playing"
# Keeps reading the host's output, so that it never waits on a full pipe.
cat <&3 >>"$root/run/host.log" &
drain=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
switches() {  # voluntary + involuntary, over the threads alive now
  cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/^voluntary_ctxt_switches/ { v += $2 } /^nonvoluntary_ctxt_switches/ { n += $2 } END { print v + n }'
}
hz=$(getconf CLK_TCK)
cpu0=$(ticks); sw0=$(switches); now_us; t0=$us
sleep "$seconds"
cpu1=$(ticks); sw1=$(switches); now_us; t1=$us
kill -0 "$pid" 2>/dev/null || { echo "bench-player: the host ended during the measurement" >&2; cat "$root/run/host.log" >&2; exit 1; }
# The most memory the host has held so far (its peak resident set), playing with the skin shown.
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
stop_host
wait "$drain" 2>/dev/null || true
awk -v c0="$cpu0" -v c1="$cpu1" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v s="$seconds" -v w0="$sw0" -v w1="$sw1" 'BEGIN {
  wall = (t1 - t0) / 1e6; cpu = (c1 - c0) / hz
  printf "CPU share of the host during %d s of playback (null backend, no periodic screenshots): %.2f%% of one core (%.2f s CPU in %.2f s; goal: <= 1.2%%)\n", s, 100 * cpu / wall, cpu, wall
  printf "context switches of the host'"'"'s living threads: %.0f a minute (tracks that ended took their playback threads'"'"' counts with them)\n", (w1 - w0) * 60 / wall
}'
awk -v kb="$peak_kb" 'BEGIN { printf "peak resident memory of the host while playing: %.1f MB (goal: <= 40 MB)\n", kb / 1024 }'
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
