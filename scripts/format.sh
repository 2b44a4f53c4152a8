#!/usr/bin/env bash
# Applies the project's .clang-format to every C and C++ file in git, in place.
# Usage: scripts/format.sh [--check]   (--check changes nothing and fails when a file differs)
# Pinned to clang-format 14, the version scripts/setup.sh installs, since versions format
# differently.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
tool=clang-format-14
if ! command -v "$tool" >/dev/null; then
  echo "format: $tool is missing; run scripts/setup.sh" >&2
  exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  if ! "$tool" --dry-run --Werror "${files[@]}" 2>/tmp/format-check.$$; then
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/format-check.$$ | cut -d: -f1 | sort -u | sed 's/^/format: differs: /' >&2
    rm -f /tmp/format-check.$$
    echo "format: run scripts/format.sh to fix" >&2
    exit 1
  fi
  rm -f /tmp/format-check.$$
  echo "format: ${#files[@]} files clean"
else
  "$tool" -i "${files[@]}"
fi
