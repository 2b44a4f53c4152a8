#!/usr/bin/env bash
# Makes the player's demo tracks from nothing but synthesised tones: an MP3 (ID3v1 tags), an
# Ogg Vorbis file (Vorbis comments) and a WAV file, each a few seconds long.
# Needs sox, lame and oggenc (Debian: sox lame vorbis-tools). Usage: make-demo.sh [OUT_DIR]
set -euo pipefail
out=$(cd "${1:-$(dirname "$0")}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

artist="Tovrel Demo Band"
album="Tovrel Player Demo"

# A chord: three plucked strings mixed to stereo, length $1, notes $2..$4.
chord() { echo "synth $1 pluck $2 pluck $3 pluck $4 remix - vol 0.4 channels 2 fade 0 $1 0.15"; }

# 1. "Morning Chords": C, A minor, F, G, C, one second each, as a 96 kbit/s MP3.
sox -R -r 44100 -c 3 -n -b 16 chords.wav \
  $(chord 1 C3 E3 G3) : $(chord 1 A2 C3 E3) : $(chord 1 F2 A2 C3) : $(chord 1 G2 B2 D3) : $(chord 1.5 C3 E3 G3)
lame --quiet -b 96 --cbr --resample 44.1 --id3v1-only --tt "Morning Chords" --ta "$artist" --tl "$album" \
  --ty 2026 --tc "Synthesised with sox" --tg "Acoustic" chords.wav "$out/Morning Chords.mp3"

# 2. "Little Melody": a short tune of sine notes with a soft attack and release, as Ogg Vorbis.
notes=(E4 D4 C4 D4 E4 E4 E4 D4 D4 D4 E4 G4 G4)
args=()
for n in "${notes[@]}"; do
  args+=(synth 0.35 sine "$n" vol 0.5 fade 0.02 0.35 0.08 :)
done
unset 'args[${#args[@]}-1]'
sox -R -r 44100 -c 2 -n -b 16 melody.wav "${args[@]}"
oggenc --quiet -q 1 -t "Little Melody" -a "$artist" -l "$album" -d 2026 -G "Children's" \
  -c "COMMENT=Synthesised with sox" -o "$out/Little Melody.ogg" melody.wav

# 3. "Bell Tones": three struck bells (a sine pair with a long decay), 16-bit mono WAV at 22050 Hz.
sox -R -r 22050 -c 2 -n -b 16 -c 1 "$out/Bell Tones.wav" \
  synth 1 sine A4 sine A5 remix - vol 0.45 fade q 0.005 1 0.95 : \
  synth 1 sine E4 sine E5 remix - vol 0.45 fade q 0.005 1 0.95 : \
  synth 1.2 sine A3 sine A4 remix - vol 0.45 fade q 0.005 1.2 1.1

ls -l "$out"/*.mp3 "$out"/*.ogg "$out"/*.wav
