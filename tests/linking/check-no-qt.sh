#!/bin/sh
# Fails when ldd names a Qt library (or cannot read) any of the programs given.
status=0
for program in "$@"; do
  if ! libs=$(ldd "$program" 2>&1); then
    echo "ldd failed on $program: $libs" >&2
    status=1
    continue
  fi
  qt=$(printf '%s\n' "$libs" | grep -i 'libQt')
  if [ -n "$qt" ]; then
    echo "$program loads Qt:" >&2
    printf '%s\n' "$qt" >&2
    status=1
  fi
done
[ $# -gt 0 ] || { echo "no programs to check" >&2; exit 1; }
exit $status
