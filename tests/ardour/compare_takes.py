#!/usr/bin/python3
"""Compares exported takes with a reference render: each take's level (RMS over the whole take)
within 1 dB of the reference's, and its 1/3-octave spectrum within 2 dB in every band that holds
sound (within 50 dB of the reference's loudest band), so that neither silence, distortion nor
another sound passes. Prints one line per take; exits 1 when any take differs.

    compare_takes.py REFERENCE.wav TAKE.wav...
"""
import os
import struct
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "report"))
from wav_chunks import wav_chunks  # noqa: E402

LEVEL_DB, BAND_DB, BAND_RANGE_DB = 1.0, 2.0, 50.0


def read_wav(path):
    """Samples (frames x channels, float) and rate of a PCM (16/24/32-bit) or float WAV file."""
    chunks = wav_chunks(path)
    if "fmt " not in chunks or "data" not in chunks:
        raise ValueError(path + ": no format or no samples")
    fmt, samples = struct.unpack("<HHIIHH", chunks["fmt "][:16]), chunks["data"]
    kind, channels, rate, _, _, bits = fmt
    if kind == 0xFFFE:  # extensible: the sub-format's first two bytes say PCM or float
        kind = struct.unpack("<H", chunks["fmt "][24:26])[0]
    if kind == 3 and bits == 32:
        values = numpy.frombuffer(samples, dtype="<f4").astype(numpy.float64)
    elif kind == 1 and bits == 16:
        values = numpy.frombuffer(samples, dtype="<i2") / 32768.0
    elif kind == 1 and bits == 24:
        raw = numpy.frombuffer(samples[:len(samples) // 3 * 3], dtype=numpy.uint8).reshape(-1, 3).astype(numpy.int32)
        values = ((raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)) << 8 >> 8) / 8388608.0
    elif kind == 1 and bits == 32:
        values = numpy.frombuffer(samples, dtype="<i4") / 2147483648.0
    else:
        raise ValueError("%s: unsupported sample format %d/%d bits" % (path, kind, bits))
    return values[:len(values) // channels * channels].reshape(-1, channels), rate


def db(power):
    return 10.0 * numpy.log10(numpy.maximum(power, 1e-20))


def third_octave_levels(mono, rate, size=8192):
    """Mean power in each 1/3-octave band from 40 Hz to 16 kHz (Hann-windowed, half-overlapping)."""
    window = numpy.hanning(size)
    frames = [mono[i:i + size] * window for i in range(0, len(mono) - size, size // 2)]
    spectrum = numpy.mean(numpy.abs(numpy.fft.rfft(frames, axis=1)) ** 2, axis=0)
    freqs = numpy.fft.rfftfreq(size, 1.0 / rate)
    centres = 1000.0 * 2.0 ** (numpy.arange(-14, 13) / 3.0)
    return centres, numpy.array([spectrum[(freqs >= c / 2 ** (1 / 6)) & (freqs < c * 2 ** (1 / 6))].sum()
                                 for c in centres])


def main():
    reference, rate = read_wav(sys.argv[1])
    failures = 0
    for path in sys.argv[2:]:
        take, take_rate = read_wav(path)
        length = min(len(reference), len(take))
        problems = []
        if take_rate != rate or take.shape[1] != reference.shape[1]:
            problems.append("format %d Hz x %d, reference %d Hz x %d" % (take_rate, take.shape[1], rate, reference.shape[1]))
        elif length < 0.9 * len(reference):
            problems.append("%d frames, reference %d" % (len(take), len(reference)))
        else:
            ref, got = reference[:length], take[:length]
            ref_level, take_level = db(numpy.mean(ref ** 2)), db(numpy.mean(got ** 2))
            if abs(take_level - ref_level) > LEVEL_DB:
                problems.append("level %.2f dB, reference %.2f dB" % (take_level, ref_level))
            centres, ref_bands = third_octave_levels(ref.mean(axis=1), rate)
            _, take_bands = third_octave_levels(got.mean(axis=1), rate)
            ref_db, take_db = db(ref_bands), db(take_bands)
            worst = 0.0
            for centre, r, t in zip(centres, ref_db, take_db):
                if r > ref_db.max() - BAND_RANGE_DB:
                    worst = max(worst, abs(t - r))
                    if abs(t - r) > BAND_DB:
                        problems.append("%.0f Hz band %.2f dB from the reference" % (centre, t - r))
            summary = "level %.2f dB (reference %.2f), largest band difference %.2f dB" % (take_level, ref_level, worst)
        print("%s: %s" % (path, "; ".join(problems) if problems else "matches: " + summary))
        failures += bool(problems)
    return 1 if failures else 0


sys.exit(main())
