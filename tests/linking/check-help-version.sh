#!/bin/sh
# Usage: check-help-version.sh VERSION PROGRAM...
# Every program answers --version with "NAME VERSION" and --help with its usage on standard
# output, both with status 0 and without a display: nothing is started before they are read.
version=$1
shift
status=0
for program in "$@"; do
  name=$(basename "$program")
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ "$out" != "$name $version" ]; then
    echo "$name --version: status $rc, said: $out" >&2
    status=1
  fi
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help 2>/dev/null)
  rc=$?
  if [ $rc -ne 0 ] || ! printf '%s\n' "$out" | grep -qi 'usage'; then
    echo "$name --help: status $rc, said: $out" >&2
    status=1
  fi
done
[ $# -gt 0 ] || { echo "no programs to check" >&2; exit 1; }
exit $status
