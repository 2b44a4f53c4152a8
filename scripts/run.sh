#!/usr/bin/env bash
# Sets up, builds and runs the player on the home screen: in a window where there is a display,
# headless otherwise (it then presses play, prints what plays, saves a screenshot every few
# seconds into a folder it names, and ends with the playlist). The default skin and playlist
# are seeded into the player folder on the first run. Sound: TOVREL_AUDIO when set, else auto.
# Extra arguments go to the home screen (tovrel-today --help); --shots DIR chooses the
# screenshot folder of a headless run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
# Only what runs: the screen, the plug-in and the icon (the data is the source's own folder).
# The tests, benchmarks and fuzz replays come with scripts/test.sh.
TOVREL_TARGETS="tovrel-today TovrelPlayer tovrel_icons" "$here/scripts/build.sh" build
bin="$here/build/bin"
args=()
if [ -z "${TOVREL_AUDIO:-}" ]; then args+=(--audio auto); fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then args+=(--headless); fi
exec "$bin/tovrel-today" "${args[@]}" "$@"
