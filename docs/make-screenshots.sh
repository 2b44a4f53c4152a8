#!/usr/bin/env bash
# Takes the README's screenshots from the home screen in a real window, on an X server of its
# own (Xvfb), at device resolution (--scale 1). Usage: docs/make-screenshots.sh [BUILD_DIR]
# Needs the set-up's xvfb, xdotool and imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x640x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

mkdir -p "$work/root"
"$build/bin/tovrel-today" --scale 1 --audio null --device-root "$work/root" \
  --player-dir "$work/root/player" --config "$work/none.conf" >/dev/null 2>&1 &
pids+=($!)
window=""
until [ -n "$window" ]; do
  sleep 0.2
  window=$(xdotool search --name '^Tovrel Today$' 2>/dev/null | head -n1 || true)
done
sleep 2
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
shot() { import -window "$window" "$here/docs/$1"; echo "docs/$1"; }

click 54 119  # play
sleep 3.3
shot home-screen.png
click 220 119  # the playlist button: the playlist manager
sleep 1.5
shot playlist-manager.png
