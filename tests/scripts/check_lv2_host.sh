#!/usr/bin/env bash
# Plays the LV2 plug-in in a real host: a private JACK server on the dummy driver (no sound card),
# the jalv host, a looping MIDI sequence into the plug-in and a recorder on its outputs. Passes
# when the recording holds a clearly audible, finite signal on both channels.
set -euo pipefail
source "$(dirname "$0")/private_shm.sh"
BUNDLE="$1"
source "$(dirname "$0")/lv2_host_support.sh"
cp -r "$BUNDLE" "$WORK/lv2/"

start_private_jack "klavex-test-$$" 44100 512
export LV2_PATH="$WORK/lv2:/usr/lib/lv2"
start_host jalv https://orvanta.com/plugins/klavex
wait_for_port "^Klavex:audio_out_2$"

# A C minor arpeggio, one note every quarter second, looped.
jack_midiseq seq 44100 0 60 9000 11025 63 9000 22050 67 9000 33075 72 9000 >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 1 50); do jack_lsp | grep -q "seq:out" && break; sleep 0.1; done
jack_connect seq:out Klavex:in

jack_rec -f "$WORK/out.wav" -d 3 Klavex:audio_out_1 Klavex:audio_out_2 >/dev/null 2>&1

python3 - "$WORK/out.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
    raw = w.readframes(frames)
assert channels == 2, channels
if width == 4:
    values = struct.unpack("<%df" % (len(raw) // 4), raw)
else:
    values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]
left, right = values[0::2], values[1::2]
for name, ch in (("left", left), ("right", right)):
    assert all(math.isfinite(v) for v in ch), name + " has non-finite samples"
    peak = max(abs(v) for v in ch)
    rms = math.sqrt(sum(v * v for v in ch) / len(ch))
    print("%s: peak %.3f rms %.4f over %d frames" % (name, peak, rms, len(ch)))
    assert peak > 0.05 and rms > 0.005, name + " is silent"
    assert peak <= 1.0, name + " clips"
PY
echo "LV2 plug-in played in jalv"
