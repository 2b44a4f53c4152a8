#!/usr/bin/env bash
# Measures the processor time an idle home screen uses: the host runs headless with an item for
# SECONDS (default 20) after a 5-second settle, and the script reads its user and system clock
# ticks from /proc. Usage: tools/bench-host/idle-cpu.sh [BUILD_DIR] [SECONDS] [ITEM_LIBRARY]
# The item defaults to the player; the tests' item (build/lib/libtovrel_test_item.so) works too.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
item=${3:-$build/lib/libTovrelPlayer.so}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root"
printf 'wait %d\nquit\n' $(( (seconds + 10) * 1000 )) > "$work/script.txt"
"$build/bin/tovrel-today" --headless --audio null --device-root "$work/root" \
  --player-dir "$work/root/Player" --item "Idle=$item" --script "$work/script.txt" 2>/dev/null &
pid=$!
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
wait "$pid" || true
used=$(( after - before ))
echo "idle home screen: $used clock ticks (1/$hz s) of processor time in $seconds s" \
     "($(awk -v u="$used" -v h="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * u / h / s }')% of one core)"
