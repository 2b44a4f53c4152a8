#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz and runs each one.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (SECONDS per target, default 60)
# Each target keeps its corpus in build-fuzz/corpus-<name> (seeded from tests/data/fuzz/<name>
# when that folder exists, otherwise from every small file under tests/data) and writes crashing
# inputs to build-fuzz/artifacts-<name>/. Replay one in a normal build: build/bin/fuzz_<name> FILE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
dir="$here/build-fuzz"
jobs=4

# The libraries get coverage instrumentation (fuzzer-no-link) and the sanitizers; the fuzz
# targets themselves add -fsanitize=fuzzer.
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -DTOVREL_FUZZ=ON -DTOVREL_BUILD_TESTS=OFF \
  -DTOVREL_SANITIZE=address,undefined \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link -Wno-unknown-warning-option" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-unknown-warning-option" >/dev/null
cmake --build "$dir" -j "$jobs" --target fuzz_all

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for bin in "$dir"/bin/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi

seed() {
  local name=$1 corpus=$2
  local source="$here/tests/data/fuzz/$name"
  [ -d "$source" ] || source="$here/tests/data"
  [ -d "$source" ] || return 0
  # Named by content, as libFuzzer names its own finds, so seeding twice adds nothing.
  find "$source" -type f -size -256k -print0 | while IFS= read -r -d '' f; do
    cp -n "$f" "$corpus/$(sha1sum "$f" | cut -c1-40)"
  done
}

# Leaks inside the system's font libraries are not ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/sanitizers/lsan.supp}

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="$dir/corpus-$name"
  artifacts="$dir/artifacts-$name"
  mkdir -p "$corpus" "$artifacts"
  seed "$name" "$corpus"
  echo "fuzz: $target for ${seconds}s" >&2
  if ! "$dir/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="$artifacts/" "$corpus" 2>"$dir/$target.log"; then
    echo "fuzz: $target FAILED, see $dir/$target.log and $artifacts/" >&2
    tail -n 30 "$dir/$target.log" >&2
    status=1
  fi
done
exit $status
