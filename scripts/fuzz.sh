#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz and runs each one.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (SECONDS per target, default 60)
# libogg, Tremor and libmad are compiled from Debian's source packages with the fuzzer's and
# sanitizers' flags (scripts/decoder-sources.sh, tools/fuzz/decoders), so the decoder targets
# see inside the decoders. TOVREL_FUZZ_SYSTEM_DECODERS=1 links the system's libraries instead
# (in build-fuzz-system), to compare coverage.
# Each target keeps its corpus in <build>/corpus-<name>, seeded from tests/data/fuzz/<name>/
# (else from the small files under tests/data), uses tools/fuzz/dict/<format>.dict for its input
# format, and writes crashing inputs to <build>/artifacts-<name>/. Each run ends with the
# target's final coverage ("cov") line. Replay one in a normal build: build/bin/fuzz_<name> FILE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
jobs=4

decoder_args=()
if [ "${TOVREL_FUZZ_SYSTEM_DECODERS:-0}" = 1 ]; then
  dir="$here/build-fuzz-system"
else
  dir="$here/build-fuzz"
  "$here/scripts/decoder-sources.sh" "$dir/decoder-sources"
  decoder_args=(-DTOVREL_DECODER_SOURCES="$dir/decoder-sources")
fi

# The libraries get coverage instrumentation (fuzzer-no-link) and the sanitizers; the fuzz
# targets themselves add -fsanitize=fuzzer.
CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -DTOVREL_FUZZ=ON -DTOVREL_BUILD_TESTS=OFF \
  -DTOVREL_SANITIZE=address,undefined "${decoder_args[@]}" \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link -Wno-unknown-warning-option" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-unknown-warning-option" >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs" --target fuzz_all
  targets=()
  for bin in "$dir"/bin/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi

# The dictionary of each target's input format.
dictionary() {
  case $1 in
    mp3_decoder | mp3_scan | id3) echo mp3 ;;
    ogg) echo ogg ;;
    riff) echo riff ;;
    flac) echo flac ;;
    opus) echo opus ;;
    bmp) echo bmp ;;
    skin | skin_draw) echo skin ;;
    playlist | settings) echo lines ;;
    device_path) echo path ;;
    *) echo "" ;;
  esac
}

# Targets over the same input format share one seed folder.
seeds_of() {
  case $1 in
    skin_draw) echo skin ;;
    *) echo "$1" ;;
  esac
}

seed() {
  local name=$1 corpus=$2
  local source="$here/tests/data/fuzz/$(seeds_of "$name")"
  [ -d "$source" ] || source="$here/tests/data"
  [ -d "$source" ] || return 0
  # Named by content, as libFuzzer names its own finds, so seeding twice adds nothing.
  find "$source" -type f -size -256k ! -name '*.md' ! -name '*.sh' -print0 | while IFS= read -r -d '' f; do
    cp -n "$f" "$corpus/$(sha1sum "$f" | cut -c1-40)"
  done
}

# Leaks inside the system's font libraries are not ours; the one Tremor leak is named there too.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/sanitizers/lsan.supp}

status=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus="$dir/corpus-$name"
  artifacts="$dir/artifacts-$name"
  mkdir -p "$corpus" "$artifacts"
  seed "$name" "$corpus"
  dict_args=()
  format=$(dictionary "$name")
  [ -n "$format" ] && dict_args=(-dict="$here/tools/fuzz/dict/$format.dict")
  echo "fuzz: $target for ${seconds}s" >&2
  if ! "$dir/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -max_len=65536 \
      "${dict_args[@]}" -artifact_prefix="$artifacts/" "$corpus" 2>"$dir/$target.log"; then
    echo "fuzz: $target FAILED, see $dir/$target.log and $artifacts/" >&2
    tail -n 30 "$dir/$target.log" >&2
    status=1
  fi
  echo "fuzz: $target: $(grep -o 'cov: [0-9]*.*' "$dir/$target.log" | tail -n 1)" >&2
done
exit $status
