#!/usr/bin/env bash
# Wake-ups of real-time playback: tovrel-play plays a SECONDS-long MP3 (128 kbps, 44.1 kHz
# stereo, made with sox and lame) to its end on the null backend, or (OUTPUT testcard) through
# ALSA on the tests' sound card (tests/sound/alsa_test_card.cpp, built as
# lib/libasound_module_pcm_tovreltest.so), which plays in real time and wakes its writer at
# period interrupts, as a card's driver does. Prints, with the goals:
#  - the whole process (from /usr/bin/time): CPU share of one core, context switches a minute
#    (voluntary + involuntary), and both as ratios against the paced bare loop run here on the
#    same file (`bench-sound --paced`: libmad decoding into 8 blocks ahead of the clock, one
#    wake-up a block);
#  - per thread, over the steady middle of the run (/proc/PID/task/*/status and schedstat):
#    switches a minute, switches per output block (4608 frames, about 9.6 a second) and CPU
#    share. Threads in the order they start: main (message loop), input (keys and signals),
#    playback (the engine's decoding), device (the wave output's thread).
#
# Usage: tools/bench-sound/bench-wakeups.sh [BUILD_DIR] [SECONDS] [OUTPUT]   (build, 60, null)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-60}
output=${3:-null}
play="$build/bin/tovrel-play"
paced="$build/bin/bench-sound"
for program in "$play" "$paced"; do
  [ -x "$program" ] || { echo "bench-wakeups: $program is missing; build first (scripts/build.sh)" >&2; exit 2; }
done
for tool in sox lame pgrep /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench-wakeups: $tool is needed" >&2; exit 2; }
done
[ "$seconds" -ge 10 ] || { echo "bench-wakeups: at least 10 seconds" >&2; exit 2; }
card="$build/lib/libasound_module_pcm_tovreltest.so"
case "$output" in
  null) backend=null ;;
  testcard)
    [ -f "$card" ] || { echo "bench-wakeups: $card is missing; build first" >&2; exit 2; }
    backend=alsa ;;
  *) echo "bench-wakeups: OUTPUT is null or testcard" >&2; exit 2 ;;
esac

dir=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

# Two tones and noise, so the decoder has real work in every band.
sox -q -n -r 44100 -c 2 -b 16 "$dir/clip.wav" synth "$seconds" sine 440 sine 660 pinknoise gain -6
lame --quiet -b 128 "$dir/clip.wav" "$dir/clip.mp3"
rm -f "$dir/clip.wav"
if [ "$output" = testcard ]; then
  printf 'pcm_type.tovreltest { lib "%s" }\npcm.!default { type tovreltest }\n' "$card" >"$dir/asound.conf"
  export ALSA_CONFIG_PATH="$dir/asound.conf"
fi

# One line per thread: tid voluntary involuntary run-time-ns.
snapshot() {
  local t
  for t in /proc/"$1"/task/*; do
    [ -r "$t/status" ] || continue
    printf '%s %s %s\n' "${t##*/}" \
      "$(awk '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2} END {print v, n}' "$t/status")" \
      "$(cut -d' ' -f1 "$t/schedstat")"
  done 2>/dev/null | sort -n
}

# Runs PROGRAM ARGS under time: OUT.time gets "wall voluntary involuntary", OUT.cpu "user sys"
# in seconds from the shell's accounting of its children (milliseconds; time's own CPU figures
# come in hundredths, too coarse for a process that uses 0.2 s a minute).
measured() {
  local out=$1
  shift
  local status=0
  /usr/bin/time -f '%e %w %c' -o "$out.time" "$@" || status=$?
  times >"$out.times"  # not in a pipeline: a pipeline's subshell has no children
  tail -n 1 "$out.times" |
    awk '{ for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); v[i] = t[1] * 60 + t[2] } print v[1], v[2] }' >"$out.cpu"
  return "$status"
}

# Started in the background with stdout not a terminal: no progress line, no timer. Run by
# time itself (no env in between), so that only tovrel-play is counted.
( measured "$dir/player" "$play" --output "$backend" "$dir/clip.mp3" >"$dir/out" 2>&1 </dev/null ) &
pid=$!
# The process under time, under the subshell.
sleep 1
child=$(pgrep -P "$(pgrep -P "$pid" | head -n 1)" | head -n 1)
lead=2
window=$(( seconds - lead - 4 ))
sleep $(( lead - 1 ))
snapshot "$child" >"$dir/before"
start=$(date +%s.%N)
sleep "$window"
snapshot "$child" >"$dir/after"
end=$(date +%s.%N)
wait "$pid" || { echo "bench-wakeups: tovrel-play failed:" >&2; cat "$dir/out" >&2; exit 1; }
pid=""

# The reference: the paced bare loop on the same file, after the player (the same media cache).
( measured "$dir/paced" "$paced" --paced "$dir/clip.mp3" </dev/null ) \
  || { echo "bench-wakeups: the paced bare loop failed" >&2; exit 1; }

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "tovrel-play, ${seconds} s MP3 (128 kbps, 44.1 kHz stereo) in real time on $output; load average $load"
read -r wall voluntary involuntary <"$dir/player.time"
read -r user sys <"$dir/player.cpu"
read -r pwall pvoluntary pinvoluntary <"$dir/paced.time"
read -r puser psys <"$dir/paced.cpu"
awk -v wall="$wall" -v user="$user" -v sys="$sys" -v vol="$voluntary" -v inv="$involuntary" \
    -v pwall="$pwall" -v puser="$puser" -v psys="$psys" -v pvol="$pvoluntary" -v pinv="$pinvoluntary" 'BEGIN {
  cpu = 100 * (user + sys) / wall; sw = (vol + inv) * 60 / wall
  pcpu = 100 * (puser + psys) / pwall; psw = (pvol + pinv) * 60 / pwall
  printf "whole process: %.1f s, CPU %.3f %% of one core (goal <= 0.35 %%: %s)\n", wall, cpu, cpu <= 0.35 ? "met" : "NOT MET"
  printf "               %d voluntary + %d involuntary = %.0f switches a minute (goal <= 800: %s)\n", vol, inv, sw, sw <= 800 ? "met" : "NOT MET"
  printf "paced bare loop: %.1f s, CPU %.3f %% of one core, %d + %d = %.0f switches a minute\n", pwall, pcpu, pvol, pinv, psw
  if (pcpu > 0) printf "ratios player / paced bare loop: CPU %.3f (goal <= 1.05: %s), switches %.2f\n", cpu / pcpu, (cpu / pcpu <= 1.05 ? "met" : "NOT MET"), (psw > 0 ? sw / psw : 0)
}'
echo "per thread over ${window} s of steady playback:"
join "$dir/before" "$dir/after" | awk -v s="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" '
  BEGIN { split("main input playback device", name, " ") }
  {
    i++; v = ($5 - $2) * 60 / s; n = ($6 - $3) * 60 / s; c = ($7 - $4) / 1e9
    blocks = 60 * 44100 / 4608
    printf "  %-9s %6.0f + %5.0f switches a minute = %4.2f a block, CPU %.3f %%\n",
      (i in name ? name[i] : "thread" i), v, n, (v + n) / blocks, 100 * c / s
    tv += v; tn += n; tc += c
  }
  END { printf "  %-9s %6.0f + %5.0f switches a minute = %4.2f a block, CPU %.3f %%\n", "all", tv, tn, (tv + tn) / (60 * 44100 / 4608), 100 * tc / s }'
