#!/usr/bin/env bash
# Rebuilds the MPEG audio fixtures in this folder (see README.md). Needs sox, lame, ffmpeg and
# python3. Run from anywhere; the output is deterministic for a given set of encoder versions.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool="$here/mpeg_fixture_tool.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tone() {  # rate channels seconds out.wav
    if [ "$2" = 2 ]; then
        sox -R -D -n -r "$1" -c 2 -b 16 "$4" synth "$3" sine 440 sine 660 gain -3
    else
        sox -R -D -n -r "$1" -c 1 -b 16 "$4" synth "$3" sine 523 gain -3
    fi
}

# Layer III with LAME: constant bitrate, except the MPEG-1 mono one (VBR, so its Xing header
# carries a frame count).
l3() {  # name rate channels lame-args...
    local name=$1 rate=$2 ch=$3
    shift 3
    tone "$rate" "$ch" 0.5 "$tmp/$name.wav"
    lame --quiet --resample "$(awk "BEGIN{print $rate/1000}")" "$@" "$tmp/$name.wav" "$here/$name.mp3"
}
l3 mpeg1_l3_stereo 44100 2 -b 64
l3 mpeg1_l3_mono 32000 1 -V 6
l3 mpeg2_l3_stereo 22050 2 -b 32
l3 mpeg2_l3_mono 16000 1 -b 24
l3 mpeg25_l3_stereo 11025 2 -b 16
l3 mpeg25_l3_mono 8000 1 -b 8

# Layer II with FFmpeg's encoder (no CRC), MPEG-1 and MPEG-2 rates.
l2() {  # name rate channels kbps [seconds]
    tone "$2" "$3" "${5:-0.5}" "$tmp/$1.wav"
    ffmpeg -v error -y -i "$tmp/$1.wav" -c:a mp2 -b:a "$4k" -f mp2 "$here/$1.mp3"
}
l2 mpeg1_l2_stereo 44100 2 96
l2 mpeg1_l2_mono 32000 1 48
l2 mpeg2_l2_stereo 22050 2 32
l2 mpeg2_l2_mono 16000 1 24
# No encoder writes MPEG-2.5 Layer II: stretch MPEG-2 frames at 24000 Hz to 12000 Hz.
l2 "tmp_l2_stereo" 24000 2 32 0.4 && mv "$here/tmp_l2_stereo.mp3" "$tmp/l2_stereo24.mp3"
l2 "tmp_l2_mono" 24000 1 16 0.4 && mv "$here/tmp_l2_mono.mp3" "$tmp/l2_mono24.mp3"
python3 "$tool" to-mpeg25 "$tmp/l2_stereo24.mp3" "$here/mpeg25_l2_stereo.mp3"
python3 "$tool" to-mpeg25 "$tmp/l2_mono24.mp3" "$here/mpeg25_l2_mono.mp3"

# Layer I: no Debian encoder writes it; a generated, valid bit stream (see the tool).
python3 "$tool" layer1 "$here/mpeg1_l1_stereo.mp3" 1 44100 2 128 46 1
python3 "$tool" layer1 "$here/mpeg1_l1_mono.mp3" 1 32000 1 64 34 2
python3 "$tool" layer1 "$here/mpeg2_l1_stereo.mp3" 2 22050 2 64 23 3
python3 "$tool" layer1 "$here/mpeg2_l1_mono.mp3" 2 16000 1 32 17 4
python3 "$tool" layer1 "$here/mpeg25_l1_stereo.mp3" 3 11025 2 32 12 5
python3 "$tool" layer1 "$here/mpeg25_l1_mono.mp3" 3 8000 1 32 9 6
