#!/usr/bin/env bash
# The home screen in a real window: an X server of the test's own (Xvfb), the host started with
# no platform forced, its window found by title, the skin's play button clicked through XTest,
# and the window's pixels seen to change. Usage: window_test.sh HOST_EXE
set -euo pipefail
host=$1
work=$(mktemp -d)
xvfb_pid=""
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_test: $*" >&2
  [ -f "$work/host.log" ] && sed 's/^/host: /' "$work/host.log" >&2
  exit 1
}

# Xvfb picks a free display number and writes it to the descriptor we give it.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

mkdir -p "$work/root"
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

# The play button of the default skin: screen (54, 119), shown at twice the size.
xdotool mousemove --window "$window" 108 238 click 1
changed=0
for _ in $(seq 50); do
  sleep 0.2
  item "$work/after.png"
  pixels=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
  if [ "${pixels%% *}" -gt 500 ] 2>/dev/null; then
    changed=1
    break
  fi
done
[ "$changed" = 1 ] || fail "the window's pixels did not change after the click (differing pixels: $pixels)"
kill -0 "$host_pid" 2>/dev/null || fail "the host ended after the click"
echo "window_test: window $window on $DISPLAY changed in $pixels pixels after the click on play"
