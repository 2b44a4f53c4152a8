#!/usr/bin/env bash
# The player's keys in a real window: an X server of the test's own (Xvfb) and a session bus
# of its own; the window focused and keys pressed through XTest as a user types them; the
# player's state read back over MPRIS. Space toggles playback, Left/Right seek, Up/Down turn
# the volume, N/P step, the media play key toggles, S stops. Then the window resized. Also the window's
# class (the desktop entry's StartupWMClass) and icon. Usage: window_keys_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/tovrel-keys-XXXXXX)
xvfb_pid=""
host_pid=""
daemon=""
cleanup() {
  for pid in $host_pid $daemon $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_keys_test: $*" >&2
  [ -f "$work/host.log" ] && sed 's/^/host: /' "$work/host.log" >&2
  exit 1
}

source "$(dirname "$0")/../support/x-server.sh"
start_x_server

dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
daemon=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done

dest=(--session --dest org.mpris.MediaPlayer2.tovrel --object-path /org/mpris/MediaPlayer2)
get() { gdbus call "${dest[@]}" --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1" 2>/dev/null; }
status() { get PlaybackStatus | sed -E "s/^\(<'(.*)'>,\)$/\1/"; }
number() { get "$1" | sed -E 's/^\(<(int64 |uint64 )?([-0-9.e]+)>,\)$/\2/'; }
await() {  # STATUS
  for _ in $(seq 100); do [ "$(status)" = "$1" ] && return 0; sleep 0.05; done
  fail "PlaybackStatus stayed $(status), expected $1"
}

mkdir -p "$work/root"
"$bin/tovrel-today" --audio null --device-root "$work/root" --player-dir "$work/root/player" \
  --data-dir "$src/data" --config "$work/none.conf" >"$work/host.log" 2>&1 &
host_pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --name '^Tovrel Today$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled 'Tovrel Today' appeared"
for _ in $(seq 200); do [ "$(get CanPlay)" = "(<true>,)" ] && break; sleep 0.05; done
[ "$(get CanPlay)" = "(<true>,)" ] || fail "the player never started up"

# The default factor is the largest whole one that fits the 800-pixel desktop: 2.
xdotool getwindowgeometry "$window" | grep -q "Geometry: 480x640" ||
  fail "the window is not 480x640 on an 800x800 desktop: $(xdotool getwindowgeometry "$window")"
# The window's class is what the desktop entry names, and it carries the player's icon.
want=$(sed -n 's/^StartupWMClass=//p' "$src/data/desktop/tovrel-today.desktop")
xprop -id "$window" WM_CLASS | grep -q "\"$want\"" || fail "WM_CLASS $(xprop -id "$window" WM_CLASS) lacks \"$want\""
xprop -id "$window" _NET_WM_ICON >"$work/icon.txt"
grep -q "Icon (" "$work/icon.txt" || fail "the window has no icon"

xdotool windowfocus --sync "$window"
press() { xdotool key --delay 50 "$1"; sleep 0.2; }
press space
await Playing
press space
await Paused
press space
await Playing
# The demo songs last about 5 s: Left from 1.5 s goes back to the start, Right from there
# reaches the end, which starts the next song.
sleep 1.5
before=$(number Position)
press Left
after=$(number Position)
[ $((before - after)) -ge 1000000 ] || fail "Left moved the position from $before to $after"
press Right
for _ in $(seq 60); do get Metadata | grep -q "Little Melody" && break; sleep 0.05; done
get Metadata | grep -q "Little Melody" || fail "Right did not reach the end of the first song: $(get Metadata)"
volume=$(number Volume)
press Down
[ "$(number Volume)" != "$volume" ] || fail "Down left the volume at $volume"
press Up
[ "$(number Volume)" = "$volume" ] || fail "Up did not turn the volume back to $volume"
press n
get Metadata | grep -q "Bell Tones" || fail "N did not go to the third song: $(get Metadata)"
press p
get Metadata | grep -q "Little Melody" || fail "P did not go back to the second song: $(get Metadata)"
press XF86AudioPlay
await Paused
press s
await Stopped
# The window may be resized: the screen is shown at the largest whole factor that fits,
# centred on black, and takes clicks there (the skin's play button, device (54, 119)).
xdotool windowsize --sync "$window" 700 800
sleep 0.3
pixel() { import -window "$window" -crop "1x1+$1+$2" +repage -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
[ "$(pixel 5 5)" = "#000000" ] || fail "no black around the resized screen: $(pixel 5 5)"
[ "$(pixel $((110 + 10)) $((80 + 10)))" = "#10348C" ] || fail "the title bar is not centred: $(pixel 120 90)"
xdotool mousemove --window "$window" $((110 + 108)) $((80 + 238)) click 1
await Playing
# Made large enough for three times the size, it shows the screen at three times the size.
xdotool windowsize --sync "$window" 800 1000
sleep 0.3
[ "$(pixel 30 10)" = "#000000" ] || fail "no black around the screen at three times: $(pixel 30 10)"
[ "$(pixel $((40 + 10)) $((20 + 10)))" = "#10348C" ] || fail "the title bar is not at (40, 20): $(pixel 50 30)"
press space
await Paused
xdotool mousemove --window "$window" $((40 + 54 * 3)) $((20 + 119 * 3)) click 1
await Playing
kill -0 "$host_pid" 2>/dev/null || fail "the host ended"
echo "window_keys_test: ok"
