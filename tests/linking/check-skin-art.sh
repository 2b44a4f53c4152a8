#!/bin/sh
# Usage: check-skin-art.sh SKIN_ART
# skin-art only writes files: it draws off-screen without a display, makes its output folder,
# and a file it cannot write is named with the reason.
art=$1
# A sanitizer build must not fail it over Qt's own allocations (as the icon build step).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
status=0
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$art" "$dir/new/skins" >/dev/null 2>"$dir/err"; then
  echo "skin-art failed without a display: $(cat "$dir/err")" >&2
  status=1
fi
for f in midnight.xml midnight.bmp sunrise.xml sunrise.bmp; do
  [ -s "$dir/new/skins/$f" ] || { echo "skin-art wrote no $f" >&2; status=1; }
done
mkdir "$dir/full" && mkdir "$dir/full/midnight.bmp"   # a folder where the bitmap belongs
if env -u DISPLAY "$art" "$dir/full" >/dev/null 2>"$dir/err"; then
  echo "skin-art reported success over a folder in the bitmap's place" >&2
  status=1
elif ! grep -q "full/midnight.bmp: ." "$dir/err"; then
  echo "skin-art did not name the file and the reason: $(cat "$dir/err")" >&2
  status=1
fi
exit $status
