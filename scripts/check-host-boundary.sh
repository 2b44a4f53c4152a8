#!/usr/bin/env bash
# The home screen meets its items only through platform/include/platform/today.h: fails when a
# file of host/ includes anything of player/ (by a relative path or by one of its folders).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
folders=$(find player -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | paste -sd'|')
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^>\"]*/)?(player|${folders})/"
if grep -rnE "$pattern" host/; then
  echo "host/ includes code of player/ (above): use platform/today.h" >&2
  exit 1
fi
if grep -nE 'tovrel_player|TovrelPlayer[^)]*PRIVATE|player/' host/CMakeLists.txt | grep -v add_dependencies; then
  echo "host/ links or names player/ in its build (above)" >&2
  exit 1
fi
