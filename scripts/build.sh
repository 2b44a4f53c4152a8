#!/usr/bin/env bash
# Configures and builds one configuration. Usage: scripts/build.sh [BUILD_DIR] [cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$here/$dir" -DTOVREL_WERROR=ON "$@" >/dev/null
cmake --build "$here/$dir" -j "$jobs"
