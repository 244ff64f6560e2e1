#!/usr/bin/env python3
"""Measures what a player hears, through klavex-render, and prints a Markdown report.

For every program of the bank: the demo riff rendered with it (level, peak, brightness, width,
what rings on after the last note). Then three checks that need no ears: the pitch of a held A
against 440 Hz, switching programs through MIDI while a chord rings (no step at the switches
beyond what the music itself makes), a song opening with a MIDI program change against the same
notes with --program, and a render at 96000 Hz against one at 48000 Hz (the
zero-order hold repeats each sample). Standard library only; the figures are the same on every
run of the same build.

    python3 tools/report/listening_report.py [path/to/klavex-render] > bench/listening-report.md
"""

import array
import cmath
import math
import os
import struct
import subprocess
import sys
import tempfile

from wav_chunks import wav_chunks

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(REPO, "resources", "demo", "funk_riff.mid")
RATE = 44100
TAIL = 4.0


# --- files -----------------------------------------------------------------------------------

def read_float_wav(path):
    """Returns (rate, left, right) of a 32-bit float stereo WAV file."""
    chunks = wav_chunks(path)
    if "fmt " not in chunks or "data" not in chunks:
        raise ValueError(path + ": no format or no samples")
    fmt, channels, rate = struct.unpack("<HHI", chunks["fmt "][:8])
    bits = struct.unpack("<H", chunks["fmt "][14:16])[0]
    if channels != 2 or bits != 32 or fmt not in (3, 0xFFFE):
        raise ValueError(path + ": expected stereo 32-bit float")
    samples = array.array("f")
    samples.frombytes(chunks["data"])
    if sys.byteorder != "little":
        samples.byteswap()
    return rate, samples[0::2], samples[1::2]


def write_midi(path, events, ppq=480):
    """A format-0 file at 120 BPM (a tick is 1/960 s); events are (seconds, bytes)."""
    track, last = b"", 0
    for seconds, message in sorted(events, key=lambda e: e[0]):
        tick = int(round(seconds * 2 * ppq))
        delta, last = tick - last, tick
        vlq = [delta & 0x7F]
        while delta > 0x7F:
            delta >>= 7
            vlq.insert(0, 0x80 | (delta & 0x7F))
        track += bytes(vlq) + bytes(message)
    track += b"\x00\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq)
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20"
    with open(path, "wb") as f:
        f.write(header + b"MTrk" + struct.pack(">I", len(tempo + track)) + tempo + track)


class Renderer:
    def __init__(self, tool, folder):
        self.tool, self.folder = tool, folder
        self.data = os.path.join(folder, "data")
        os.makedirs(self.data, exist_ok=True)

    def run(self, *args):
        return subprocess.run([self.tool, "--data-dir", self.data] + list(args),
                              check=True, capture_output=True, text=True).stdout

    def render(self, midi, name, *options):
        out = os.path.join(self.folder, name + ".wav")
        self.run("--bit-depth", "32", "--force", *options, midi, out)
        return read_float_wav(out)

    def programs(self):
        listing = []
        for line in self.run("--list-programs").splitlines():
            index, _, name = line.partition("\t")
            listing.append((int(index), name.strip()))
        return listing


# --- measures --------------------------------------------------------------------------------

def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")


def rms(x, start=0, end=None):
    end = len(x) if end is None else end
    n = max(1, end - start)
    return math.sqrt(sum(v * v for v in x[start:end]) / n)


def fft(x):
    n = len(x)
    if n == 1:
        return [complex(x[0])]
    even, odd = fft(x[0::2]), fft(x[1::2])
    twiddled = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + twiddled[k] for k in range(n // 2)] + [even[k] - twiddled[k] for k in range(n // 2)]


def brightness(x, rate, start, end, size=2048, frames=24):
    """Spectral centroid (Hz) of the mid signal, over `frames` Hann windows, power weighted."""
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / size) for i in range(size)]
    hop = max(size, (end - start - size) // frames)
    total, weighted = 0.0, 0.0
    for at in range(start, end - size, hop):
        spectrum = fft([x[at + i] * window[i] for i in range(size)])
        for k in range(1, size // 2):
            p = abs(spectrum[k]) ** 2
            total += p
            weighted += p * k * rate / size
    return weighted / total if total > 0 else 0.0


def width(left, right, start, end):
    """1 - correlation of the two channels: 0 is mono, 1 unrelated, 2 opposite."""
    lr = sum(left[i] * right[i] for i in range(start, end))
    ll = sum(left[i] * left[i] for i in range(start, end))
    rr = sum(right[i] * right[i] for i in range(start, end))
    return 1 - lr / math.sqrt(ll * rr) if ll > 0 and rr > 0 else 0.0


def ring_time(x, rate, end_of_music, reference, floor_db=-60.0):
    """Seconds after the music ends until the 50 ms level stays below reference + floor_db."""
    block = rate // 20
    threshold = reference * 10 ** (floor_db / 20)
    last_loud = end_of_music
    for at in range(end_of_music, len(x) - block, block):
        if rms(x, at, at + block) > threshold:
            last_loud = at + block
    return (last_loud - end_of_music) / rate


def largest_step(x, start, end):
    return max(abs(x[i] - x[i - 1]) for i in range(max(1, start), end))


def pitch(x, rate, start, size=8192, low_hz=300.0, high_hz=1000.0):
    """Fundamental by autocorrelation, refined by parabolic interpolation."""
    seg = x[start:start + size]
    best_lag, best = None, -1.0
    values = {}
    for lag in range(int(rate / high_hz), int(rate / low_hz) + 2):
        values[lag] = sum(seg[i] * seg[i + lag] for i in range(size - lag))
    for lag in range(int(rate / high_hz) + 1, int(rate / low_hz) + 1):
        if values[lag] > best and values[lag] >= values[lag - 1] and values[lag] >= values[lag + 1]:
            best_lag, best = lag, values[lag]
    a, b, c = values[best_lag - 1], values[best_lag], values[best_lag + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
    return rate / (best_lag + shift)


# --- the report ------------------------------------------------------------------------------

def program_table(renderer):
    demo_length = None
    rows = []
    for index, name in renderer.programs():
        rate, left, right = renderer.render(DEMO, "program%d" % index, "--program", str(index),
                                            "--tail", str(TAIL))
        mid = [0.5 * (l + r) for l, r in zip(left, right)]
        music_end = len(mid) - int(TAIL * rate)
        demo_length = music_end / rate
        level = rms(mid, 0, music_end)
        rows.append((index, name, db(level), db(max(max(map(abs, left)), max(map(abs, right)))),
                     brightness(mid, rate, 0, music_end), width(left, right, 0, music_end),
                     ring_time(mid, rate, music_end, level)))
    return demo_length, rows


def pitch_check(renderer, folder, rate):
    midi = os.path.join(folder, "a4.mid")
    # Key 69 sounds an octave lower, so A 440 Hz is played on note 81.
    write_midi(midi, [(0.0, [0x90, 81, 100]), (2.0, [0x80, 81, 0])])
    rate, left, right = renderer.render(midi, "a4-%d" % rate, "--init", "--tail", "0.1", "--rate", str(rate))
    mid = [0.5 * (l + r) for l, r in zip(left, right)]
    hz = pitch(mid, rate, int(0.5 * rate))
    return hz, 1200 * math.log2(hz / 440.0)


def program_switch_check(renderer, folder):
    """Walks through the bank by MIDI program changes, each while a chord and its effects ring.

    A program change releases the keys and empties the echoes and the hall; what a player must
    not hear is a click. Returns, for each switch, the ratio of the largest step between two
    samples in the 200 ms after it to the largest in the 200 ms before it (1 or less: nothing
    sharper than the music itself)."""
    midi = os.path.join(folder, "switch.mid")
    chord = (57, 64, 69, 72)
    count = len(renderer.programs())
    switches = [1.0 + 1.5 * i for i in range(count - 1)]
    events = [(0.0, [0xC0, 0])]
    for program, t in enumerate(switches, start=1):
        events += [(t - 0.7, [0x90, n, 100]) for n in chord]
        events.append((t, [0xC0, program]))
        events += [(t + 0.1, [0x80, n, 0]) for n in chord]
    write_midi(midi, events)
    rate, left, right = renderer.render(midi, "switch", "--tail", "1")
    mid = [0.5 * (l + r) for l, r in zip(left, right)]
    span = int(0.2 * rate)
    ratios = []
    for t in switches:
        at = int(t * rate)
        ratios.append(largest_step(mid, at, at + span) / largest_step(mid, at - span, at))
    return ratios


def program_change_at_start_check(renderer, folder):
    """A song that opens with a program change just before its first note, as sequencers write
    them, against the same notes rendered with --program. Returns, for each program, the RMS over
    0.6-1.0 s (inside the held note) both ways, in dBFS."""
    notes = [(0.0, [0x90, 60, 100]), (0.0, [0x90, 64, 100]), (1.2, [0x80, 60, 0]), (1.2, [0x80, 64, 0])]
    plain = os.path.join(folder, "notes.mid")
    write_midi(plain, notes)
    rows = []
    for index, _ in renderer.programs():
        changed = os.path.join(folder, "pc%d.mid" % index)
        write_midi(changed, [(0.0, [0xC0, index])] + notes)
        rate, by_midi, _ = renderer.render(changed, "pc%d" % index, "--tail", "0.5")
        _, by_option, _ = renderer.render(plain, "option%d" % index, "--program", str(index), "--tail", "0.5")
        span = (int(0.6 * rate), int(1.0 * rate))
        rows.append((index, db(rms(by_midi, *span)), db(rms(by_option, *span))))
    return rows


def hold_check(renderer):
    # A block of 1024 at 96000 Hz is 512 computed samples: the MIDI lands where it does at 48000 Hz.
    _, left96, right96 = renderer.render(DEMO, "demo96", "--program", "3", "--rate", "96000", "--block-size", "1024")
    _, left48, right48 = renderer.render(DEMO, "demo48", "--program", "3", "--rate", "48000")
    pairs = all(left96[i] == left96[i + 1] and right96[i] == right96[i + 1] for i in range(0, len(left96) - 1, 2))
    same = all(left96[2 * i] == left48[i] and right96[2 * i] == right48[i] for i in range(min(len(left48), len(left96) // 2)))
    return pairs, same


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "klavex-render")
    with tempfile.TemporaryDirectory(prefix="klavex-report-") as folder:
        renderer = Renderer(tool, folder)
        demo_length, rows = program_table(renderer)
        pitches = [(rate,) + pitch_check(renderer, folder, rate) for rate in (44100, 48000)]
        names = [name for _, name in renderer.programs()]
        switch_ratios = program_switch_check(renderer, folder)
        start_changes = program_change_at_start_check(renderer, folder)
        pairs, same = hold_check(renderer)

    print("| # | Program | RMS dBFS | Peak dBFS | Brightness Hz | Width | Rings on, s |")
    print("|---|---|---|---|---|---|---|")
    for index, name, level, peak, bright, wide, ring in rows:
        print("| %d | %s | %.1f | %.1f | %.0f | %.2f | %.2f |" % (index, name, level, peak, bright, wide, ring))
    print()
    print("Demo riff: %.2f s of music, rendered at %d Hz with %.0f s of tail." % (demo_length, RATE, TAIL))
    print()
    print("- Held A (note 81, initialised parameters): "
          + "; ".join("at %d Hz %.2f Hz, %+.1f cents from 440 Hz" % p for p in pitches) + ".")
    print("- Program changes while a chord rings, largest step between two samples in the 200 ms "
          "after the switch against the 200 ms before it: "
          + ", ".join("%d-%d %.2f" % (i, i + 1, r) for i, r in enumerate(switch_ratios)) + ".")
    print("- A MIDI file opening with a program change and a two-note chord at time 0, against the "
          "same chord with `--program`, RMS over 0.6-1.0 s in dBFS (MIDI / option): "
          + ", ".join("%d: %.1f / %.1f" % row for row in start_changes) + ".")
    print("- Demo at 96000 Hz: samples in identical pairs: %s; the same as the 48000 Hz render: %s."
          % ("yes" if pairs else "NO", "yes" if same else "NO"))


if __name__ == "__main__":
    main()
