#!/usr/bin/env python3
"""Helpers for the MPEG audio fixtures (see README.md).

layer1 OUT VERSION RATE CHANNELS KBPS FRAMES SEED
    Writes a Layer I stream with a deterministic pseudo-random but valid bit stream: a few
    subbands allocated per channel, loud scale factors now and then (so that the decoder's
    output clips), padding as an encoder spreads it.
to-mpeg25 IN OUT
    Rewrites an MPEG-2 Layer I/II stream at 22050/24000/16000 Hz as MPEG-2.5 at half the rate:
    the version bit is cleared and every frame is zero-padded to its new, longer length (zero
    bytes are ancillary data to the decoder). Frames must carry no CRC.
"""
import math
import random
import sys

RATES = {1: [44100, 48000, 32000], 2: [22050, 24000, 16000], 3: [11025, 12000, 8000]}
L1_RATES = {1: [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
            2: [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256]}
LSF_L23 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def to_bytes(self, length):
        assert len(self.bits) <= length * 8, "frame overflow"
        bits = self.bits + [0] * (length * 8 - len(self.bits))
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def layer1(out, version, rate, channels, kbps, frames, seed):
    rng = random.Random(seed)
    rate_index = RATES[version].index(rate)
    table = L1_RATES[1 if version == 1 else 2]
    br_index = table.index(kbps)
    version_bits = {1: 3, 2: 2, 3: 0}[version]
    mode = 3 if channels == 1 else 0
    slots_exact = 12000 * kbps / rate
    acc = 0.0
    data = bytearray()
    phase = 0.0
    for f in range(frames):
        acc += slots_exact - int(slots_exact)
        padding = 1 if acc >= 1.0 else 0
        if padding:
            acc -= 1.0
        length = (int(slots_exact) + padding) * 4
        b = Bits()
        b.put(0x7FF, 11)
        b.put(version_bits, 2)
        b.put(3, 2)          # Layer I
        b.put(1, 1)          # no CRC
        b.put(br_index, 4)
        b.put(rate_index, 2)
        b.put(padding, 1)
        b.put(0, 1)          # private
        b.put(mode, 2)
        b.put(0, 2)          # mode extension
        b.put(0, 1)
        b.put(1, 1)
        b.put(0, 2)          # emphasis
        alloc = [[0] * 32 for _ in range(channels)]
        for ch in range(channels):
            for sb in range(4):
                alloc[ch][sb] = rng.choice([2, 3, 4, 5])
        for sb in range(32):
            for ch in range(channels):
                b.put(alloc[ch][sb], 4)
        loud = f % 7 == 3
        for sb in range(32):
            for ch in range(channels):
                if alloc[ch][sb]:
                    b.put(rng.randint(0, 3) if loud else rng.randint(8, 30), 6)
        for s in range(12):
            for sb in range(32):
                for ch in range(channels):
                    nb = alloc[ch][sb] + 1 if alloc[ch][sb] else 0
                    if not nb:
                        continue
                    top = (1 << nb) - 2  # all ones is not a sample code
                    if sb == 0:
                        v = int(round((math.sin(phase + ch) * 0.9 + 1) / 2 * top))
                    else:
                        v = rng.randint(0, top)
                    b.put(v, nb)
            phase += 0.3
        data += b.to_bytes(length)
    with open(out, "wb") as fh:
        fh.write(data)


def to_mpeg25(src, dst):
    data = open(src, "rb").read()
    out = bytearray()
    p = 0
    while p + 4 <= len(data):
        h = int.from_bytes(data[p:p + 4], "big")
        assert (h & 0xFFE00000) == 0xFFE00000, "lost sync at %d" % p
        assert (h >> 19) & 3 == 2, "not MPEG-2"
        layer = 4 - ((h >> 17) & 3)
        assert layer in (1, 2), "Layer III frames cannot be stretched"
        assert (h >> 16) & 1 == 1, "frames with a CRC cannot be rewritten"
        kbps = (L1_RATES[2] if layer == 1 else LSF_L23)[(h >> 12) & 15]
        old_rate = RATES[2][(h >> 10) & 3]
        new_rate = RATES[3][(h >> 10) & 3]
        pad = (h >> 9) & 1
        if layer == 1:
            old_len = (12000 * kbps // old_rate + pad) * 4
            new_len = (12000 * kbps // new_rate + pad) * 4
        else:
            old_len = 144000 * kbps // old_rate + pad
            new_len = 144000 * kbps // new_rate + pad
        new_h = h & ~(1 << 20)
        frame = data[p:p + old_len]
        out += new_h.to_bytes(4, "big") + frame[4:] + bytes(new_len - len(frame))
        p += old_len
    with open(dst, "wb") as fh:
        fh.write(out)


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "layer1":
        layer1(sys.argv[2], *map(int, sys.argv[3:9]))
    elif cmd == "to-mpeg25":
        to_mpeg25(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
