#!/usr/bin/env bash
# The LV2 plug-in in a real host at rates that are no multiple of 44100 or 48000 Hz: for each
# rate, a private JACK server on the dummy driver at that rate, jalv, a held A4 looped into the
# plug-in and a recorder on its outputs. Passes when every recording holds a finite, audible A4
# within the band of the instrument's own pitch tests (-12 to +5 cents of 440 Hz). Prints the
# pitch measured at each rate.
# Usage: check_lv2_host_rates.sh BUNDLE [RATE...]   (default rates: 22050 32000 64000)
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/private_shm.sh"
BUNDLE="$(readlink -f "$1")"
shift
RATES=("$@")
[ ${#RATES[@]} -gt 0 ] || RATES=(22050 32000 64000)

for RATE in "${RATES[@]}"; do
    (
        source "$HERE/lv2_host_support.sh"
        cp -r "$BUNDLE" "$WORK/lv2/"
        start_private_jack "klavex-rates-$$-$RATE" "$RATE" 256
        export LV2_PATH="$WORK/lv2:/usr/lib/lv2"
        start_host jalv https://orvanta.com/plugins/klavex
        wait_for_port "^Klavex:audio_out_2$"

        # A4 held 1.8 s of every 2 s.
        jack_midiseq seq $((2 * RATE)) 0 69 $((RATE * 18 / 10)) >/dev/null 2>&1 &
        PIDS+=($!)
        wait_for_port "^seq:out$"
        jack_connect seq:out Klavex:in
        # A fresh home: the plug-in measures its tuning tables first (about a second each), and
        # at a rate computed at 48000 Hz plays from the 44100 Hz table, a few cents sharp, until then.
        sleep 3
        jack_rec -f "$WORK/out.wav" -d 4 Klavex:audio_out_1 Klavex:audio_out_2 >/dev/null 2>&1
        if ! kill -0 "$HOST_PID" 2>/dev/null; then
            echo "$RATE Hz: jalv died"
            cat "$WORK/host.log"
            exit 1
        fi

        python3 - "$WORK/out.wav" "$RATE" <<'PY'
import cmath, math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    channels, width, frames, rate = w.getnchannels(), w.getsampwidth(), w.getnframes(), w.getframerate()
    raw = w.readframes(frames)
assert rate == int(sys.argv[2]), (rate, sys.argv[2])
if width == 4:
    values = struct.unpack("<%df" % (len(raw) // 4), raw)
else:
    values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]
left = values[0::channels]
assert all(math.isfinite(v) for v in left), "non-finite samples"
peak = max(abs(v) for v in left)
assert peak > 0.05, "silent (peak %.4f)" % peak
# The held note: from 0.15 s after the first strike heard that has 1 s of recording after it.
onset = next(i for i, v in enumerate(left) if abs(v) > 0.3 * peak and i + rate <= len(left))
x = left[onset + int(0.15 * rate):onset + int(0.75 * rate)]
# The first partial: the peak of the Hann-windowed spectrum between 300 and 600 Hz (the fault this
# guards against played A4 at 319 Hz), found on a 1 Hz grid and then on a 0.02 Hz one (0.08 cents).
n = len(x)
xw = [v * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i, v in enumerate(x)]
def magnitude(f):
    step, z, acc = cmath.exp(-2j * math.pi * f / rate), 1 + 0j, 0j
    for v in xw:
        acc += v * z
        z *= step
    return abs(acc)
hz = max((magnitude(f), f) for f in range(300, 601))[1]
hz = max((magnitude(f), f) for f in [hz - 1 + 0.02 * k for k in range(101)])[1]
cents = 1200 * math.log2(hz / 440.0)
print("%d Hz: held A4 at %.2f Hz (%+.2f cents), peak %.3f" % (rate, hz, cents, peak))
# The band of the instrument's own pitch tests.
assert -12.0 < cents < 5.0, "out of tune"
PY
    )
done
echo "LV2 plug-in in tune in jalv at ${RATES[*]} Hz"
