#!/usr/bin/env bash
# The home screen in a real window: an X server of the test's own (Xvfb), the host started with
# no platform forced, its window found by title, and real clicks and keys through XTest:
# - the skin's play button clicked, and the button then showing the skin's "on" image;
# - the playlist manager opened from the skin; its about box opened from the menu and closed
#   with Escape; the name dialog opened and cancelled with Escape, then with the title bar's
#   close mark;
# - a message box up over the manager: Down pressed then does not reach the manager's combo box;
#   with the mouse, a click beside the box does nothing and a click on its OK closes it.
# Usage: window_test.sh HOST_EXE
set -euo pipefail
host=$1
work=$(mktemp -d)
xvfb_pid=""
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then rm -rf "$KEEP_WORK"; cp -r "$work" "$KEEP_WORK"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_test: $*" >&2
  [ -f "$work/host.log" ] && sed 's/^/host: /' "$work/host.log" >&2
  exit 1
}

source "$(dirname "$0")/../support/x-server.sh"
start_x_server

mkdir -p "$work/root/player/playlists"
# A second playlist, so that a Down reaching the manager's combo box would change its choice.
printf '0\r\n' >"$work/root/player/playlists/other.pl"
# Real-time silent output, so playback lasts long enough to be seen; the default scale of 2.
"$host" --audio null --device-root "$work/root" --player-dir "$work/root/player" \
  --config "$work/none.conf" >"$work/host.log" 2>&1 &
host_pid=$!

window=""
for _ in $(seq 200); do
  window=$(xdotool search --name '^Tovrel Today$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended before its window appeared"
  sleep 0.1
done
[ -n "$window" ] || fail "no window titled 'Tovrel Today' appeared"

# The item region of the window (the clock above it changes on its own once a minute).
item() { import -window "$window" -crop 480x170+0+190 +repage "$1"; }
# The item starts on the home screen's third refresh query; wait until it stands still.
previous=""
for _ in $(seq 100); do
  sleep 0.3
  item "$work/before.png"
  sum=$(md5sum <"$work/before.png")
  [ "$sum" = "$previous" ] && [ "$(xdotool getwindowgeometry "$window" | grep -c 480x640)" = 1 ] && break
  previous=$sum
done

# The play button of the default skin: item (40, 62), 28 x 15, at screen (40, 112); the window
# shows the screen at twice the size. Its "on" image is at (0, 80) of the skin's bitmap, the
# "off" one at (150, 80); magenta is transparent.
skin="$work/root/player/skins/midnight.bmp"
play_state() {
  import -window "$window" -crop 56x30+80+224 +repage "$work/play.png"
  local state
  for state in on off; do
    local x=0
    [ "$state" = off ] && x=150
    convert "$skin" -crop 28x15+$x+80 +repage -sample 200% -transparent '#FF00FF' "$work/$state.png"
    # The skin's image over what the window shows: only its opaque pixels can differ.
    convert "$work/play.png" "$work/$state.png" -composite "$work/$state-over.png"
    compare -metric AE -fuzz 15% "$work/play.png" "$work/$state-over.png" null: 2>&1 | cut -d' ' -f1
  done
}
xdotool mousemove --window "$window" 108 238 click 1
shows_on=0
for _ in $(seq 50); do
  sleep 0.2
  read -r on off <<<"$(play_state | tr '\n' ' ')"
  if [ "$on" -lt 40 ] 2>/dev/null && [ "$off" -gt $((on + 100)) ] 2>/dev/null; then
    shows_on=1
    break
  fi
done
[ "$shows_on" = 1 ] || fail "the play button does not show the skin's on image after the click (differing pixels: on $on, off $off)"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended after the click"
echo "window_test: play shows its on image after the click (differing pixels: on $on, off $off)"

# The screen below the title bar (whose clock changes on its own).
screen() { import -window "$window" -crop 480x588+0+52 +repage "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" -lt 50 ] 2>/dev/null; }
# Waits until the screen stops changing; leaves it in $1.
settle() {
  local previous="" sum
  for _ in $(seq 40); do
    sleep 0.15
    screen "$1"
    sum=$(md5sum <"$1")
    [ "$sum" = "$previous" ] && return 0
    previous=$sum
  done
}
click() { xdotool mousemove --window "$window" "$(($1 * 2))" "$(($2 * 2))" click 1; }
key() { xdotool key --window "$window" "$1"; }

# Stop (item (104, 62), 28 x 15), so that nothing moves on the screen by itself; then the
# manager, from the skin's playlist button (screen (221, 119)).
click 118 119
sleep 0.3
click 221 119
settle "$work/manager.png"

# "Menu" at the left of the menu bar; its pop-up rows: Playlist (189), Skins (209), Help
# (236), About (256), Cancel (283).
click 20 307
settle "$work/menu.png"
click 30 256
settle "$work/about.png"
same "$work/about.png" "$work/manager.png" && fail "the about box did not open"
key Escape
settle "$work/after-about.png"
same "$work/after-about.png" "$work/manager.png" || fail "Escape did not close the about box"
echo "window_test: the about box closes with Escape"

# Playlist > Create: the name dialog, cancelled with Escape, then with the title bar's close mark.
for how in escape mark; do
  click 20 307
  settle "$work/menu.png"
  click 30 189
  settle "$work/sub.png"
  click 100 190
  settle "$work/name-$how.png"
  same "$work/name-$how.png" "$work/manager.png" && fail "the name dialog did not open"
  if [ "$how" = escape ]; then key Escape; else click 226 13; fi
  settle "$work/after-name-$how.png"
  same "$work/after-name-$how.png" "$work/manager.png" || fail "the name dialog was not cancelled ($how)"
done
echo "window_test: the name dialog cancels with Escape and with the title bar's close mark"

# Playlist > Delete on default.pl: its refusal shows in a message box; Down must not reach the
# manager's combo box behind it, Enter closes the box.
click 20 307
settle "$work/menu.png"
click 30 189
settle "$work/sub.png"
click 100 210
settle "$work/box.png"
same "$work/box.png" "$work/manager.png" && fail "no message box came"
key Down
sleep 0.3
key Return
settle "$work/after-box.png"
same "$work/after-box.png" "$work/manager.png" || fail "a key pressed while the message box was up reached the manager"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended"
echo "window_test: keys pressed while a message box is up do not reach the manager"

# The same box with the mouse alone: a click beside it (on "Menu") does nothing, a click on its
# OK (screen (120, 192)) closes it.
click 20 307
settle "$work/menu.png"
click 30 189
settle "$work/sub.png"
click 100 210
settle "$work/box2.png"
same "$work/box2.png" "$work/manager.png" && fail "no message box came the second time"
click 20 307
settle "$work/box-beside.png"
same "$work/box-beside.png" "$work/box2.png" || fail "a click beside the message box reached the screen behind it"
click 120 192
settle "$work/after-click.png"
same "$work/after-click.png" "$work/manager.png" || fail "a click on the message box's OK did not close it"
echo "window_test: a message box is answered with the mouse, and a click beside it does nothing"

# The file browser by keyboard (F1, Right to "+", Enter); Tab into its list (the focus on its
# first row, Music), Down to the player folder, Enter: the folder opens (the key reaches the
# focused list, not the dialog's default button, which would close the browser).
mkdir -p "$work/root/Music"
key F1
key Right
key Return
settle "$work/browser.png"
same "$work/browser.png" "$work/manager.png" && fail "the browser did not open from the keyboard"
import -window "$window" -crop 480x40+0+596 +repage "$work/browser-bar.png"
key Tab
key Down
key Return
settle "$work/opened.png"
import -window "$window" -crop 480x40+0+596 +repage "$work/opened-bar.png"
same "$work/opened-bar.png" "$work/browser-bar.png" || fail "Enter in the browser's list closed the browser"
same "$work/opened.png" "$work/browser.png" && fail "Enter in the browser's list did not open the folder"
key Escape
settle "$work/after-browser.png"
same "$work/after-browser.png" "$work/manager.png" || fail "Escape did not leave the browser"
echo "window_test: Enter in the browser's list opens the folder; Escape leaves the browser"
