#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [BUILD_DIR] [cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$dir" "$@"
jobs=$(nproc 2>/dev/null || echo 2)
cd "$here/$dir"
# Tests must never touch a real sound card or display.
export TOVREL_AUDIO=${TOVREL_AUDIO:-null}
export QT_QPA_PLATFORM=offscreen
# Sanitizer builds: leaks inside the system's font libraries are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/sanitizers/lsan.supp}
# Every test is registered with a time limit; --timeout is the limit of any that is not.
ctest --output-on-failure -j "$jobs" --timeout 600 ${CTEST_ARGS:-}
