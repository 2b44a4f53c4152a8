#!/usr/bin/env bash
# Configures and builds one configuration. Usage: scripts/build.sh [BUILD_DIR] [cmake args...]
# TOVREL_TARGETS, when set, names the targets to build instead of everything.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$here/$dir" -DTOVREL_WERROR=ON "$@" >/dev/null
targets=()
if [ -n "${TOVREL_TARGETS:-}" ]; then
  read -r -a names <<<"$TOVREL_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake --build "$here/$dir" -j "$jobs" "${targets[@]}"
