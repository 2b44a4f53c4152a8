#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and plays the demo
# playlist headless with the moved host alone (its plug-in and data found beside it); checks
# --version of every program, that nothing points into the build tree, and the desktop entry.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/tovrel-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix="$work/moved"

for program in tovrel-today tovrel-play tovrel-skin; do
  "$prefix/bin/$program" --version | grep -qE "^$program [0-9]+\.[0-9]+" || fail "$program --version"
done
lib=$(dirname "$(find "$prefix" -name libTovrelPlayer.so)")
[ -f "$lib/libtovrel_platform.so" ] || fail "the platform library is not beside the plug-in"
for file in "$prefix"/bin/* "$lib"/*.so; do
  runpath=$(readelf -d "$file" | sed -nE 's/.*(RUNPATH|RPATH).*\[(.*)\]/\2/p')
  case "$runpath" in *"$build"* | "") fail "$file has the search path '$runpath'" ;; esac
  case "$runpath" in *'$ORIGIN'*) ;; *) fail "$file searches '$runpath', not relative to itself" ;; esac
done
share="$prefix/share"
for f in tovrel/skins/sunrise.xml tovrel/audio/"Morning Chords.mp3" tovrel/help/TovrelPlayer.htm \
  tovrel/playlists/default.pl.in applications/tovrel-today.desktop icons/hicolor/scalable/apps/tovrel-player.svg \
  icons/hicolor/48x48/apps/tovrel-player.png icons/hicolor/256x256/apps/tovrel-player.png; do
  [ -f "$share/$f" ] || fail "missing share/$f"
done
[ -z "$(find "$share/tovrel" -name '*.sh' -o -name README.md)" ] || fail "build helpers were installed"
desktop-file-validate "$share/applications/tovrel-today.desktop" || fail "desktop-file-validate"
grep -q '^Categories=AudioVideo;Audio;Player;$' "$share/applications/tovrel-today.desktop" || fail "Categories"
grep -q '^Exec=tovrel-today %F$' "$share/applications/tovrel-today.desktop" || fail "Exec"
grep -q '^MimeType=.*audio/mpeg;.*audio/x-mpegurl;.*audio/x-scpls;' "$share/applications/tovrel-today.desktop" || fail "MimeType"

# A user of its own, and the source and build trees out of sight of the data lookup.
home="$work/home"
mkdir -p "$home"
out=$(cd "$work" && env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_DATA_HOME="$home/.local/share" \
  XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/tovrel-today" --headless --audio fast --shots "$work/shots" 2>&1) || fail "the moved host failed: $out"
for want in "Playing 1/3: Morning Chords" "Playing 2/3: Little Melody" "Playing 3/3: Bell Tones" "the playlist has ended"; do
  echo "$out" | grep -q "$want" || fail "no '$want' in: $out"
done
[ -f "$home/.local/share/TovrelPlayer/skins/sunrise.xml" ] || fail "the player folder was not seeded from the moved data"
echo "install: ok"
