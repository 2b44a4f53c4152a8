#!/usr/bin/env bash
# Songs given to the home screen from outside: files of the three kinds on the command line
# are appended and played in the order given (the capture is the decodes back to back), an
# unplayable one is reported and skipped; a second start on the same player folder hands its
# file to the running screen over a session bus of the test's own and exits 0; without a bus
# it keeps its message.
# Usage: open_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tovrel-open-XXXXXX)
daemon=""
host=""
cleanup() {
  for pid in $host $daemon; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }

mkdir -p "$work/root/Music"
cp "$src/data/audio/"*.{mp3,ogg,wav} "$work/root/Music/"
echo "not audio" >"$work/root/Music/notes.txt"
today=("$bin/tovrel-today" --headless --device-root "$work/root" --player-dir "$work/root/player" --data-dir "$src/data")
export QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS

# ---- Three kinds on the command line, played in the order given ----
(cd "$work/root/Music" && "${today[@]}" --audio "file:$work/capture.wav" --shot-every 0 \
  "Bell Tones.wav" "file://$work/root/Music/Morning%20Chords.mp3" notes.txt "Little Melody.ogg" \
  >"$work/first.log" 2>&1) || fail "the start with three files failed"
grep -q "notes.txt: not a kind of file the player plays" "$work/first.log" || fail "the text file was not reported"
for song in "Morning Chords.mp3" "Little Melody.ogg" "Bell Tones.wav"; do
  TOVREL_AUDIO="file:$work/ref-${song%%.*}.wav" "$bin/tovrel-play" "$src/data/audio/$song" >/dev/null 2>&1 ||
    fail "tovrel-play $song"
done
data() { tail -c +45 "$1"; }
# The WAV (mono, 22050 Hz) first; the capture goes on in a second file for the other format.
cmp <(data "$work/capture.wav") <(data "$work/ref-Bell Tones.wav") || fail "the capture does not start with the WAV"
cmp <(data "$work/capture-2.wav") <(data "$work/ref-Morning Chords.wav"; data "$work/ref-Little Melody.wav") ||
  fail "the MP3 and the Ogg did not follow, in that order"
entries=$(tr -d '\0' <"$work/root/player/playlists/default.pl")
echo "$entries" | tail -3 | tr -d '\r' | diff - <(printf '%s\n' '\Music\Bell Tones.wav' '\Music\Morning Chords.mp3' '\Music\Little Melody.ogg') ||
  fail "the playlist does not end with the three songs: $entries"

# ---- A second start without a session bus keeps today's message ----
printf 'wait 60000\nquit\n' >"$work/script.txt"
"${today[@]}" --audio null --script "$work/script.txt" >"$work/running.log" 2>&1 &
host=$!
for _ in $(seq 100); do grep -q "no session bus" "$work/running.log" 2>/dev/null && break; sleep 0.05; done
if "${today[@]}" --audio null "$work/root/Music/Bell Tones.wav" >"$work/nobus.log" 2>&1; then fail "a second start without a bus succeeded"; fi
grep -q "is in use by another tovrel-today" "$work/nobus.log" || fail "no message about the folder in use"
kill "$host"; wait "$host" 2>/dev/null || true; host=""

# ---- A second start with a file hands it to the running screen over the bus ----
dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-pid=3 3>"$work/daemon.pid" &
daemon=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done
dest=(--session --dest org.mpris.MediaPlayer2.tovrel --object-path /org/mpris/MediaPlayer2)
get() { gdbus call "${dest[@]}" --method org.freedesktop.DBus.Properties.Get "$1" "$2"; }
"${today[@]}" --audio null --script "$work/script.txt" >"$work/running.log" 2>&1 &
host=$!
for _ in $(seq 200); do [ "$(get org.mpris.MediaPlayer2.Player CanPlay 2>/dev/null)" = "(<true>,)" ] && break; sleep 0.05; done
[ "$(get org.mpris.MediaPlayer2 CanRaise)" = "(<true>,)" ] || fail "CanRaise is not true"
[ "$(get org.mpris.MediaPlayer2 CanQuit)" = "(<true>,)" ] || fail "CanQuit is not true"
before=$(tr -d '\0' <"$work/root/player/playlists/default.pl" | wc -l)
"${today[@]}" --audio null "$work/root/Music/Little Melody.ogg" "$work/root/Music/notes.txt" >"$work/second.log" 2>&1 ||
  fail "the second start did not exit 0"
grep -q "notes.txt: not a kind of file the player plays" "$work/second.log" || fail "the second start did not report the text file"
for _ in $(seq 100); do get org.mpris.MediaPlayer2.Player Metadata | grep -q "Little Melody" && break; sleep 0.05; done
get org.mpris.MediaPlayer2.Player Metadata | grep -q "Little Melody" || fail "the running screen does not play the handed song"
[ "$(tr -d '\0' <"$work/root/player/playlists/default.pl" | wc -l)" -eq $((before + 1)) ] || fail "not exactly one entry added"
# Without files a second start only raises the window.
"${today[@]}" --audio null >"$work/raise.log" 2>&1 || fail "a second start without files did not exit 0"
# OpenUri of MPRIS takes file:// URIs too.
gdbus call "${dest[@]}" --method org.mpris.MediaPlayer2.Player.OpenUri "file://$work/root/Music/Bell%20Tones.wav" >/dev/null
for _ in $(seq 100); do get org.mpris.MediaPlayer2.Player Metadata | grep -q "Bell Tones" && break; sleep 0.05; done
get org.mpris.MediaPlayer2.Player Metadata | grep -q "Bell Tones" || fail "OpenUri did not play the song"
# Quit ends the screen as closing its window does.
gdbus call "${dest[@]}" --method org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 100); do kill -0 "$host" 2>/dev/null || break; sleep 0.05; done
kill -0 "$host" 2>/dev/null && fail "Quit did not end the screen"
wait "$host" || fail "the screen did not end cleanly after Quit"
host=""
echo "open: ok"
