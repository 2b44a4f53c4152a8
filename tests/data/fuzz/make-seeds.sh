#!/usr/bin/env bash
# Makes the fuzz seeds under tests/data/fuzz/<target>/ from the test fixtures and a few tiny
# encodes (sox, lame, oggenc, python3). Each seed is a few KB: real frames, pages, chunks, skins
# and line files, never a copy of a large file. Run again only to change the seeds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=$(cd "$here/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$here"
rm -rf -- */
mkdir -p bmp device_path flac id3 mp3_decoder mp3_scan ogg opus playlist riff settings skin text utf8

# MP3: three versions and layers, cut to whole early frames; the decoder target's first byte is
# its output space.
for f in mpeg1_l3_stereo mpeg2_l2_mono mpeg25_l1_mono mpeg25_l3_mono; do
  head -c 2048 "$data/mp3/$f.mp3" >"mp3_scan/$f.mp3"
  { printf '\xff'; head -c 2048 "$data/mp3/$f.mp3"; } >"mp3_decoder/$f.bin"
done
cp "$data/regressions/"*.bin mp3_decoder/
# ID3v1: frames then a tag, and a tag alone.
python3 - "$data/mp3/mpeg2_l3_mono.mp3" <<'PY'
import sys
frames = open(sys.argv[1], 'rb').read()[:1024]
tag = b'TAG' + b'A Title'.ljust(30, b'\0') + b'Artist'.ljust(30, b'\0') + b'Album'.ljust(30, b'\0') \
    + b'1999' + b'comment'.ljust(28, b'\0') + b'\0\x07' + bytes([17])
open('id3/tagged.mp3', 'wb').write(frames + tag)
open('id3/tag-only.mp3', 'wb').write(tag)
PY
# Ogg Vorbis: a tenth of a second, mono and stereo, with comments; and the kept damaged files.
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$tmp/m.wav" synth 0.1 sine 440
sox -n -r 11025 -c 2 -b 16 -e signed-integer "$tmp/s.wav" synth 0.1 sine 440 sine 660
oggenc -Q -q 0 -t Title -a Artist -l Album -o ogg/mono.ogg "$tmp/m.wav"
oggenc -Q -q 0 -c COMMENT=x -o ogg/stereo.ogg "$tmp/s.wav"
cp "$data/regressions/"*.ogg ogg/
# FLAC: native mono and 24-bit stereo with comments, one behind an ID3v2 tag, one in Ogg, a
# 5.1 one; Opus: mono with comments, stereo, and a chain of the two (the link changes layout).
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$tmp/f1.wav" synth 0.1 sine 440
sox -n -r 11025 -c 2 -b 24 -e signed-integer "$tmp/f2.wav" synth 0.05 sine 440 sine 660
sox -n -r 8000 -c 6 -b 16 -e signed-integer "$tmp/f6.wav" synth 0.03 sine 440
flac -s -f --no-padding -T TITLE=Title -T ARTIST=Artist -o flac/mono.flac "$tmp/f1.wav"
flac -s -f --no-padding -T album=Album -o flac/stereo24.flac "$tmp/f2.wav"
flac -s -f --no-padding --channel-map=none -o flac/six.flac "$tmp/f6.wav"
flac -s -f --no-padding --ogg -o flac/mono.oga "$tmp/f1.wav"
{ printf 'ID3\x03\x00\x00\x00\x00\x00\x0aTIT2\x00\x00\x00\x00\x00\x00'; cat flac/mono.flac; } >flac/id3.flac
opusenc --quiet --title Title --artist Artist "$tmp/f1.wav" opus/mono.opus
opusenc --quiet "$tmp/f2.wav" opus/stereo.opus
cat opus/stereo.opus opus/mono.opus >opus/chain.opus
# RIFF WAVE: PCM, IMA and MS ADPCM fixtures.
sox -n -r 8000 -c 1 -b 16 -e signed-integer riff/pcm16.wav synth 0.05 sine 440
sox -n -r 8000 -c 2 -b 8 -e unsigned-integer riff/pcm8.wav synth 0.02 sine 440
cp "$data/engine/ima_mono.wav" "$data/engine/ms_mono.wav" riff/
# BMP: 24-bit, 8-bit with a palette, 4-bit, a top-down one.
python3 <<'PY'
import struct
def bmp(name, w, h, bits, rows, palette=b'', top_down=False):
    stride = ((w * bits + 31) // 32) * 4
    pixels = b''.join(r.ljust(stride, b'\0') for r in rows)
    off = 14 + 40 + len(palette)
    head = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    open('bmp/' + name, 'wb').write(head + info + palette + pixels)
bmp('rgb24.bmp', 4, 3, 24, [bytes([y * 80, 40, 200]) * 4 for y in range(3)])
bmp('pal8.bmp', 5, 2, 8, [bytes([0, 1, 2, 1, 0])] * 2, b'\0\0\xff\0' + b'\0\xff\0\0' + b'\xff\0\0\0')
bmp('pal4.bmp', 6, 2, 4, [bytes([0x01, 0x23, 0x10])] * 2, b''.join(bytes([i * 16, 0, 255 - i * 16, 0]) for i in range(4)))
bmp('topdown24.bmp', 2, 2, 24, [b'\xff\0\0\0\xff\0', b'\0\0\xff\xff\xff\xff'], top_down=True)
PY
# Skins, playlists, settings: the fixtures as they are.
cp "$data/skin/tiny.xml" skin/
printf '\xff\xfe' >skin/utf16.xml
printf '<S><Header id="100"><name>U</name><bmp>b.bmp</bmp></Header></S>' | iconv -t UTF-16LE >>skin/utf16.xml
cp "$data/playlist/playlist-lf.pl" "$data/playlist/playlist-written.pl" playlist/
cp "$data/playlist/settings-crlf" "$data/playlist/settings-utf16-bom" settings/
# Paths and text.
printf '\\Music\\a*b?.mp3' >device_path/pattern
printf '\\..\\..\\etc\\passwd' >device_path/dotdot
printf 'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5' >text/utf8
printf '\xc0\xe0\xff\x80' >text/cp
printf 'caf\xc3\xa9 \xf0\x9f\x8e\xb5' >utf8/mixed
printf '\xed\xa0\x80\xc3' >utf8/broken
