#!/usr/bin/env python3
"""Generates the two recordings the engine plays: the wooden key thump and the cowbell hit.

Deterministic (own random generator, no third-party modules), so running it again gives the same
arrays byte for byte. Writes resources/samples/ClavThump.cpp and resources/samples/Cowbell_Sample.cpp
and prints the measurements used to voice them (length, peak, spectral centroid).

    python3 tools/samples/make_samples.py
"""

import cmath
import math
import os
import struct

RATE = 22050.0
THUMP_LENGTH = 43920
THUMP_PEAK = 0.122
COWBELL_LENGTH = 4964
COWBELL_PEAK = 0.248

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT_DIR = os.path.join(REPO, "resources", "samples")


class Noise:
    """32-bit linear congruential generator: the same white noise on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def resonator(signal, centre, decay_seconds, gain=1.0):
    """Two-pole resonator: a mode of the wooden key and frame ringing at `centre`."""
    radius = math.exp(-1.0 / (decay_seconds * RATE))
    a1 = 2.0 * radius * math.cos(2.0 * math.pi * centre / RATE)
    a2 = -radius * radius
    scale = (1.0 - radius) * gain
    y1 = y2 = 0.0
    out = []
    for x in signal:
        y = scale * x + a1 * y1 + a2 * y2
        out.append(y)
        y1, y2 = y, y1
    return out


def band_pass(signal, centre, q):
    """Constant-peak band-pass biquad (the cowbell's thin metal shell)."""
    w = 2.0 * math.pi * centre / RATE
    alpha = math.sin(w) / (2.0 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w), 1.0 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in signal:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        out.append(y)
        x1, x2 = x, x1
        y1, y2 = y, y1
    return out


def one_pole_low_pass(signal, cutoff):
    coef = math.exp(-2.0 * math.pi * cutoff / RATE)
    y = 0.0
    out = []
    for x in signal:
        y = (1.0 - coef) * x + coef * y
        out.append(y)
    return out


def normalise(signal, peak):
    largest = max(abs(v) for v in signal)
    return [v * peak / largest for v in signal]


def fade_tail(signal, seconds):
    """A short fade so that the recording ends exactly at zero."""
    count = int(seconds * RATE)
    start = len(signal) - count
    return [v * (1.0 if n < start else (len(signal) - n) / count) for n, v in enumerate(signal)]


def make_thump():
    # The strike: a very short noise burst, darkened as felt and wood darken it.
    noise = Noise(0x4B1A7)
    burst = []
    for n in range(THUMP_LENGTH):
        t = n / RATE
        envelope = min(1.0, t / 0.0008) * math.exp(-t / 0.006)
        burst.append(noise.next() * envelope)
    burst = one_pole_low_pass(burst, 1800.0)

    # The knock: a few low, quickly decaying modes of the key lever and the wooden case.
    modes = [(92.0, 0.180, 1.0), (148.0, 0.110, 0.8), (231.0, 0.070, 0.7), (367.0, 0.045, 0.5), (602.0, 0.028, 0.35)]
    body = [0.0] * THUMP_LENGTH
    for centre, decay, gain in modes:
        for n, v in enumerate(resonator(burst, centre, decay, gain)):
            body[n] += v

    # A little of the raw click stays audible on top of the body.
    mixed = [b + 0.02 * c for b, c in zip(body, burst)]
    return normalise(fade_tail(mixed, 0.05), THUMP_PEAK)


def square_ish(frequency, count):
    """Band-limited square wave (odd harmonics up to the Nyquist limit), softened towards the top."""
    harmonics = [h for h in range(1, 40, 2) if h * frequency < 0.45 * RATE]
    out = []
    for n in range(count):
        phase = 2.0 * math.pi * frequency * n / RATE
        out.append(sum(math.sin(h * phase) / (h ** 1.3) for h in harmonics))
    return out


def make_cowbell():
    # Two inharmonic square-ish partials, as a struck metal shell gives, through a band-pass.
    tones = [a + 0.8 * b for a, b in zip(square_ish(541.0, COWBELL_LENGTH), square_ish(803.0, COWBELL_LENGTH))]
    shaped = band_pass(tones, 900.0, 1.4)
    hit = []
    for n, v in enumerate(shaped):
        t = n / RATE
        attack = min(1.0, t / 0.0015)
        # A bright initial clang that falls fast, over a slightly longer ring.
        envelope = attack * (0.65 * math.exp(-t / 0.012) + 0.35 * math.exp(-t / 0.065))
        hit.append(v * envelope)
    return normalise(fade_tail(hit, 0.01), COWBELL_PEAK)


def fft(values):
    n = len(values)
    if n == 1:
        return list(values)
    even = fft(values[0::2])
    odd = fft(values[1::2])
    twiddled = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + twiddled[k] for k in range(n // 2)] + [even[k] - twiddled[k] for k in range(n // 2)]


def centroid(signal, size=8192):
    frame = (signal + [0.0] * size)[:size]
    window = [0.5 - 0.5 * math.cos(2.0 * math.pi * n / size) for n in range(size)]
    spectrum = fft([v * w for v, w in zip(frame, window)])
    magnitudes = [abs(c) for c in spectrum[: size // 2]]
    total = sum(magnitudes)
    return sum(k * RATE / size * m for k, m in enumerate(magnitudes)) / total


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def float_literal(value):
    """Text that reads back as the same 32-bit float, as a C++ float literal."""
    text = "%.9g" % as_float32(value)
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def write_array(name, values, description):
    path = os.path.join(OUT_DIR, name + ".cpp")
    lines = [
        "// Generated by tools/samples/make_samples.py; do not edit by hand.",
        "// " + description,
        '#include "engine/SampleData.h"',
        "",
        "const float %s[%d] = {" % (name, len(values)),
    ]
    row = []
    for v in values:
        row.append(float_literal(v))
        if len(row) == 8:
            lines.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ", ".join(row) + ",")
    lines.append("};")
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    return path


def report(name, values):
    peak = max(abs(v) for v in values)
    print("%-15s length %6d (%.3f s)  peak %.4f  centroid %.0f Hz" % (name, len(values), len(values) / RATE, peak, centroid(values)))


def main():
    thump = make_thump()
    cowbell = make_cowbell()
    write_array("ClavThump", thump, "Wooden key thump, mono, 22050 Hz.")
    write_array("Cowbell_Sample", cowbell, "Cowbell hit, mono, 22050 Hz.")
    report("ClavThump", thump)
    report("Cowbell_Sample", cowbell)


if __name__ == "__main__":
    main()
