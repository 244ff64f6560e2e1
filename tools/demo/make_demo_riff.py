#!/usr/bin/env python3
"""Writes the demo phrase: four bars of a funk clavinet riff at 100 BPM for the wah-pedal
program (factory program 3), so that a new user can hear the instrument without a keyboard.

What it exercises: sixteenth-note lines with ghost notes and chord stabs, the small and the big
bend key (notes 1 and 2, which only reach the bend envelope with no octave shift), the pitch-bend
wheel, and the wah pedal on controller 11 rocked in time. No randomness, so running it again
gives the same file byte for byte.

    python3 tools/demo/make_demo_riff.py [OUTPUT.mid]
"""

import os
import struct
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUTPUT = os.path.join(REPO, "resources", "demo", "funk_riff.mid")

PPQ = 480
BPM = 100
STEP = PPQ // 4              # one sixteenth note
BAR = 16 * STEP
CHANNEL = 0
WAH_CC = 11
SMALL_BEND_KEY, BIG_BEND_KEY = 1, 2

# Notes the keys play (the strings sound an octave lower): E minor with its blue notes.
E3, G3, A3, BB3, B3, D4, E4, G4, A4, D5 = 52, 55, 57, 58, 59, 62, 64, 67, 69, 74
E_MINOR_7 = (E4, G4, D5)
A_SEVEN_SUS = (E4, A4, D5)

GHOST = 42
STACCATO = 0.55  # fraction of a sixteenth a short note is held: a clavinet line lives on muting

# One bar of the riff: (step, notes, velocity, length in sixteenths).
GROOVE_FIRST_HALF = [
    (0, (E3,), 112, STACCATO),
    (1, (E3,), GHOST, STACCATO),
    (2, (G3,), 96, STACCATO),
    (4, (E3,), GHOST, STACCATO),
    (5, (A3,), 100, STACCATO),
    (7, (BB3,), 88, STACCATO),
]
GROOVE_ANSWER = [
    (8, (B3,), 106, 1.5),
    (10, E_MINOR_7, 100, STACCATO),
    (11, (E3,), GHOST, STACCATO),
    (12, (D4,), 92, STACCATO),
    (13, (E4,), 104, STACCATO),
    (15, (E3,), GHOST, STACCATO),
]
BEND_ANSWER = [
    (8, (D4,), 108, 6.0),    # held while the big bend key pushes it up and lets it fall
    (14, A_SEVEN_SUS, 96, STACCATO),
    (15, A_SEVEN_SUS, GHOST, STACCATO),
]
TURNAROUND = [
    (8, (G3,), 100, STACCATO),
    (9, (A3,), 100, STACCATO),
    (10, (E4,), 110, 6.0),   # held under the bend wheel
]


def note_events(bar, pattern):
    events = []
    for step, notes, velocity, length in pattern:
        start = bar * BAR + step * STEP
        end = start + int(length * STEP)
        for note in notes:
            events.append((start, 1, bytes([0x90 | CHANNEL, note, velocity])))
            events.append((end, 0, bytes([0x80 | CHANNEL, note, 64])))
    return events


def key_press(tick, length, key):
    return [(tick, 1, bytes([0x90 | CHANNEL, key, 100])),
            (tick + length, 0, bytes([0x80 | CHANNEL, key, 64]))]


def wah_rocking(bar):
    """The pedal rocked once per beat, heel to toe and back, in thirty-second notes."""
    shape = [18, 46, 78, 108, 124, 100, 68, 38]
    events = []
    for beat in range(4):
        for i, value in enumerate(shape):
            tick = bar * BAR + beat * PPQ + i * (PPQ // 8)
            events.append((tick, 2, bytes([0xB0 | CHANNEL, WAH_CC, value])))
    return events


def wah_slow_opening(bar):
    """The last bar opens the pedal slowly over two beats and leaves it open for the ring-out."""
    events = []
    for i in range(17):
        tick = bar * BAR + i * (PPQ // 8)
        events.append((tick, 2, bytes([0xB0 | CHANNEL, WAH_CC, 20 + (i * 107) // 16])))
    return events


def bend_wheel(tick, length):
    """A wheel bend up to about three quarters and back to the centre, in sixty-fourth notes."""
    events = []
    points = 16
    for i in range(points + 1):
        up = i if i <= points // 2 else points - i
        value = 8192 + (up * 4200) // (points // 2)
        events.append((tick + i * length // points, 2,
                       bytes([0xE0 | CHANNEL, value & 0x7F, (value >> 7) & 0x7F])))
    return events


def riff_events():
    events = []
    for bar in range(4):
        events += note_events(bar, GROOVE_FIRST_HALF if bar < 3 else GROOVE_FIRST_HALF[:4])
    events += note_events(0, GROOVE_ANSWER)
    events += note_events(1, BEND_ANSWER)
    events += note_events(2, GROOVE_ANSWER)
    events += note_events(3, TURNAROUND)

    # A quick scoop on the first stab of every bar, a big bend in bar 2, the wheel in bar 4.
    for bar in range(3):
        events += key_press(bar * BAR + 10 * STEP - STEP // 4, STEP // 2, SMALL_BEND_KEY)
    events += key_press(1 * BAR + 9 * STEP, 3 * STEP, BIG_BEND_KEY)
    events += bend_wheel(3 * BAR + 11 * STEP, 4 * STEP)

    for bar in range(3):
        events += wah_rocking(bar)
    events += wah_slow_opening(3)

    # Note-offs before note-ons before controllers at the same tick, so a repeated note restarts.
    events.sort(key=lambda e: (e[0], e[1]))
    return events


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track(events):
    body = b""
    last = 0
    for tick, _, data in events:
        body += variable_length(tick - last) + data
        last = tick
    body += variable_length(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def meta(kind, payload):
    return bytes([0xFF, kind]) + variable_length(len(payload)) + payload


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    tempo = 60_000_000 // BPM
    conductor = [(0, 0, meta(0x03, b"Klavex demo")),
                 (0, 0, meta(0x51, tempo.to_bytes(3, "big"))),
                 (0, 0, meta(0x58, bytes([4, 2, 24, 8])))]
    riff = [(0, 0, meta(0x03, b"Clavinet"))] + riff_events()
    data = b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ) + track(conductor) + track(riff)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as f:
        f.write(data)
    last_tick = riff_events()[-1][0]
    print(f"{output}: {len(data)} bytes, last event at {last_tick * 60.0 / (BPM * PPQ):.3f} s")


if __name__ == "__main__":
    main()
