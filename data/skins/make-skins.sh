#!/usr/bin/env bash
# Rebuilds the skins of this folder (XML and bitmap) from their designs in tools/skin-art.
# Usage: data/skins/make-skins.sh [BUILD_DIR]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
cmake --build "$root/$build" --target skin-art -j4 >/dev/null
QT_QPA_PLATFORM=offscreen "$root/$build/bin/skin-art" "$here"
