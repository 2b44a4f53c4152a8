#!/usr/bin/env bash
# Sets up, builds and runs the player. Extra arguments go to the player.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" build
bin="$here/build/bin"
if [ -x "$bin/tovrel-today" ] && [ -f "$here/build/lib/libTovrelPlayer.so" ]; then
  args=()
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then args+=(--headless); fi
  exec "$bin/tovrel-today" "${args[@]}" "$@"
fi
# Until the home screen is there, the command-line player plays the demo audio.
exec "$bin/tovrel-play" "$@" "$here"/data/audio/*
