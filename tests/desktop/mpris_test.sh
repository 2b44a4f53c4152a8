#!/usr/bin/env bash
# The host's MPRIS service driven over a session bus of the test's own with gdbus, as a desktop
# panel or media key would: every call acts as the tap on the skin; properties and the
# PropertiesChanged signals follow; bad arguments are refused or clamped, never a crash; a seek
# while paused is heard from the frame it must land on; a whole playlist started over the bus is
# captured as the three decodes.
# Usage: mpris_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tovrel-mpris-XXXXXX)
daemon=""
host=""
monitor=""
cleanup() {
  for pid in $monitor $host $daemon; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/host.log" ] && sed 's/^/  host: /' "$work/host.log" >&2; exit 1; }

dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-pid=3 3>"$work/daemon.pid" &
daemon=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done
[ -S "$work/bus" ] || fail "no session bus"

dest=(--session --dest org.mpris.MediaPlayer2.tovrel --object-path /org/mpris/MediaPlayer2)
call() { gdbus call "${dest[@]}" --method "org.mpris.MediaPlayer2.Player.$1" "${@:2}"; }
get() { gdbus call "${dest[@]}" --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
set_volume() {
  gdbus call "${dest[@]}" --method org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume "<$1>" >/dev/null
}
status() { get PlaybackStatus | sed -E "s/^\(<'(.*)'>,\)$/\1/"; }
# Waits up to 10 s for `status` to print $1.
await() {
  for _ in $(seq 200); do [ "$(status)" = "$1" ] && return 0; sleep 0.05; done
  fail "PlaybackStatus stayed $(status), expected $1"
}

start_host() {  # AUDIO: a host on a fresh player folder, alive for 60 s
  rm -rf "$work/root"
  mkdir -p "$work/root"
  printf 'wait 60000\nquit\n' >"$work/script.txt"
  (cd "$work" && QT_QPA_PLATFORM=offscreen exec "$bin/tovrel-today" --headless --audio "$1" \
    --device-root "$work/root" --player-dir "$work/root/player" --data-dir "$src/data" \
    --script script.txt >"$work/host.log" 2>&1) &
  host=$!
  for _ in $(seq 200); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.mpris.MediaPlayer2.tovrel 2>/dev/null | grep -q true && break
    sleep 0.05
  done
  # The playlist and the skin come with the item's start-up, a few refresh ticks in.
  for _ in $(seq 200); do
    [ "$(get CanPlay 2>/dev/null)" = "(<true>,)" ] && return 0
    sleep 0.05
  done
  fail "the player never started up"
}

stop_host() { kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; host=""; }

# ---- Transport, metadata, volume and position on the real-time silent device ----
start_host null
gdbus monitor --session --dest org.mpris.MediaPlayer2.tovrel >"$work/signals.txt" 2>&1 &
monitor=$!
sleep 0.2
call Play >/dev/null
[ "$(status)" = Playing ] || fail "Play did not play"
# Paused early, so the checks below find the first track however slow the machine is.
call Pause >/dev/null
await Paused
meta=$(get Metadata)
for want in "'xesam:title': <'Morning Chords'>" "'xesam:artist': <\['Tovrel Demo Band'\]>" \
  "'xesam:album': <'Tovrel Player Demo'>" "'mpris:trackid': <objectpath '/org/tovrel/Player/Track/1'>" \
  "'xesam:url': <'file://$work/root/player/audio/Morning%20Chords.mp3'>" "'mpris:length': <int64 5"; do
  echo "$meta" | grep -q "$want" || fail "Metadata lacks $want: $meta"
done
get Identity >/dev/null 2>&1 && fail "Identity belongs to the root interface"
gdbus call "${dest[@]}" --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 Identity |
  grep -q "Tovrel Player" || fail "no Identity"

set_volume 0.5
[ "$(get Volume)" = "(<0.5>,)" ] || fail "Volume 0.5 reads $(get Volume)"
set_volume -1.0
[ "$(get Volume)" = "(<0.0>,)" ] || fail "Volume -1 reads $(get Volume)"
set_volume 1e9
[ "$(get Volume)" = "(<1.0>,)" ] || fail "Volume 1e9 reads $(get Volume)"
# Wrong types reach the player only through a client that does not check them first.
send() { dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.tovrel /org/mpris/MediaPlayer2 "$@"; }
send org.freedesktop.DBus.Properties.Set string:org.mpris.MediaPlayer2.Player string:Volume variant:string:loud \
  >/dev/null 2>&1 && fail "a text volume was accepted"
[ "$(get Volume)" = "(<1.0>,)" ] || fail "a refused volume changed it to $(get Volume)"

p1=$(get Position)
sleep 0.3
[ "$(get Position)" = "$p1" ] || fail "the position moved while paused"
# While paused nothing moves: a stale track id or a position outside the track changes nothing,
# the current id seeks.
call SetPosition /org/tovrel/Player/Track/99 1000000 >/dev/null
call SetPosition -- /org/tovrel/Player/Track/1 -5 >/dev/null
call SetPosition /org/tovrel/Player/Track/1 99000000000 >/dev/null
[ "$(get Position)" = "$p1" ] || fail "a refused SetPosition moved from $p1 to $(get Position)"
call SetPosition /org/tovrel/Player/Track/1 1000000 >/dev/null
pos=$(get Position | grep -oE '[0-9]+' | tail -1)
[ "$pos" -ge 990000 ] && [ "$pos" -le 1010000 ] || fail "SetPosition to 1 s gave $pos"
# Wrong argument types are refused by the bus layer; the player goes on.
send org.mpris.MediaPlayer2.Player.Seek string:far >/dev/null 2>&1 && fail "Seek with a text was accepted"
send org.mpris.MediaPlayer2.Player.SetPosition int64:12 int64:34 >/dev/null 2>&1 &&
  fail "SetPosition with a number for the id was accepted"
send org.mpris.MediaPlayer2.Player.Seek >/dev/null 2>&1 && fail "Seek without its argument was accepted"
[ "$(status)" = Paused ] || fail "a refused call changed the state to $(status)"
call PlayPause >/dev/null
await Playing
# Past the end acts as Next.
call Seek 1000000000000 >/dev/null
for _ in $(seq 100); do get Metadata | grep -q "Little Melody" && break; sleep 0.05; done
get Metadata | grep -q "Little Melody" || fail "Seek past the end did not go to the next track: $(get Metadata)"
call Previous >/dev/null
for _ in $(seq 100); do get Metadata | grep -q "Morning Chords" && break; sleep 0.05; done
get Metadata | grep -q "Morning Chords" || fail "Previous did not go back"
call Stop >/dev/null
await Stopped
kill -0 "$host" || fail "the host died"
sleep 0.3
for want in "'PlaybackStatus': <'Playing'>" "'PlaybackStatus': <'Paused'>" "'PlaybackStatus': <'Stopped'>" \
  "'Volume': <0.5>" "Seeked" "'xesam:title': <'Little Melody'>"; do
  grep -q "$want" "$work/signals.txt" || fail "no signal with $want: $(cat "$work/signals.txt")"
done
stop_host

# ---- SetPosition while paused, captured: after it comes the audio from where it must land ----
# A 48 kHz MP3 at 128 kbit/s: every frame is 384 bytes, so the frame a seek must land on is
# worked out here, not by the player's search: 10 s is sample frame 480000, in MPEG frame
# 480000 / 1152 = 416, which starts at byte 416 * 384.
sox -n -r 48000 -c 2 -b 16 "$work/sweep.wav" synth 60 sine 200-4000 sine 330-90 gain -3
lame --quiet -b 128 "$work/sweep.wav" "$work/sweep.mp3"
tail -c +$((416 * 384 + 1)) "$work/sweep.mp3" >"$work/sweep-from-10s.mp3"
TOVREL_AUDIO="file:$work/ref-sweep.wav" "$bin/tovrel-play" "$work/sweep.mp3" >/dev/null 2>&1 || fail "tovrel-play sweep.mp3"
TOVREL_AUDIO="file:$work/ref-sweep-from-10s.wav" "$bin/tovrel-play" "$work/sweep-from-10s.mp3" >/dev/null 2>&1 ||
  fail "tovrel-play sweep-from-10s.mp3"
# The capture backend plays at once: a run may end before the Pause reaches it; such a try is
# repeated.
for attempt in 1 2 3 4 5; do
  rm -f "$work"/seek*.wav
  start_host "file:$work/seek.wav"
  cp "$work/sweep.mp3" "$work/root/player/audio/Morning Chords.mp3"  # the first entry
  call Play >/dev/null
  call Pause >/dev/null
  for _ in $(seq 200); do s=$(status); [ "$s" = Playing ] || break; sleep 0.05; done
  [ "$s" = Paused ] && break
  stop_host
  [ "$attempt" -lt 5 ] || fail "every run ended before it could be paused"
done
call SetPosition /org/tovrel/Player/Track/1 10000000 >/dev/null
call Play >/dev/null
# The rest of the playlist is captured too (into seek-2.wav and on): up to a minute for all of it.
for _ in $(seq 600); do [ "$(status)" = Stopped ] && break; sleep 0.1; done
await Stopped
stop_host
# What is heard: the start up to the pause, then frame 416 on (one step of slack: the decoder's
# rounding residual carries over the seek).
python3 - "$work/seek.wav" "$work/ref-sweep.wav" "$work/ref-sweep-from-10s.wav" <<'PY' || fail "the audio after SetPosition"
import array, sys
got, start, tail = (open(p, "rb").read()[44:] for p in sys.argv[1:])
k = len(got) - len(tail)
if k < 0 or k > len(start) or k % 4:
    sys.exit(f"{len(got)} bytes heard, {len(tail)} from the seek target on: not a prefix and the tail")
if got[:k] != start[:k]:
    sys.exit("the audio before the seek is not the start")
a, b = array.array("h", got[k:]), array.array("h", tail)
bad = next((i for i in range(len(b)) if abs(a[i] - b[i]) > 1), None)
if bad is not None:
    sys.exit(f"after the seek, sample {bad} of {len(b)}: {a[bad]} against {b[bad]}")
PY

# ---- A playlist started over the bus, captured: the three decodes back to back ----
start_host "file:$work/capture.wav"
call Play >/dev/null
await Stopped
stop_host
for song in "Morning Chords.mp3" "Little Melody.ogg" "Bell Tones.wav"; do
  TOVREL_AUDIO="file:$work/ref-${song%%.*}.wav" "$bin/tovrel-play" "$src/data/audio/$song" >/dev/null 2>&1 ||
    fail "tovrel-play $song"
done
data() { tail -c +45 "$1"; }
cmp <(data "$work/capture.wav") <(data "$work/ref-Morning Chords.wav"; data "$work/ref-Little Melody.wav") ||
  fail "the capture is not the MP3 and Ogg decodes back to back"
# The WAV is mono at 22050 Hz: the capture goes on in a second file.
cmp <(data "$work/capture-2.wav") <(data "$work/ref-Bell Tones.wav") || fail "capture-2 is not the WAV decode"
grep -q "capture continues in $work/capture-2.wav" "$work/host.log" || fail "the second capture file was not named"
echo "mpris: ok"
