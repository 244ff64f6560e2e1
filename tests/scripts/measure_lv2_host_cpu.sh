#!/usr/bin/env bash
# What an LV2 plug-in costs in a real host: a private JACK server on the dummy driver (44100 Hz,
# 256-frame periods), the jalv host with the plug-in, and, with --play, a looping dense riff into
# it. After a settling time it reads every thread of the host process twice, SECONDS apart, and
# prints per thread: CPU as a percentage of one core (from the scheduler's run time in
# /proc/PID/task/TID/schedstat) and wake-ups a second (voluntary and involuntary context
# switches from /proc/PID/task/TID/status).
#
# Usage: measure_lv2_host_cpu.sh [--play] [--seconds N] [--settle N] [--host jalv|jalv.gtk3]
#                                [--uri URI] [--max-percent P] [BUNDLE]
#   BUNDLE   a Klavex.lv2 folder (default: the plug-in's URI found on LV2_PATH)
#   --uri    another plug-in to measure the same way (e.g. one installed in /usr/lib/lv2)
#   --max-percent   fail when the whole process uses more than P % of a core
# Needs jackd, jalv, jack_midiseq and python3.
set -euo pipefail
source "$(dirname "$0")/private_shm.sh"

PLAY=0
SECONDS_MEASURED=20
SETTLE=8
HOST=jalv
URI=https://orvanta.com/plugins/klavex
BUNDLE=""
MAX_PERCENT=""
while [ $# -gt 0 ]; do
    case "$1" in
        --play) PLAY=1 ;;
        --seconds) SECONDS_MEASURED="$2"; shift ;;
        --settle) SETTLE="$2"; shift ;;
        --host) HOST="$2"; shift ;;
        --uri) URI="$2"; shift ;;
        --max-percent) MAX_PERCENT="$2"; shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) BUNDLE="$1" ;;
    esac
    shift
done

source "$(dirname "$0")/lv2_host_support.sh"
[ -n "$BUNDLE" ] && cp -r "$BUNDLE" "$WORK/lv2/"
export LV2_PATH="$WORK/lv2:${LV2_PATH:-/usr/lib/lv2}"

start_private_jack "klavex-cpu-$$" 44100 256
start_host "$HOST" -n plugin "$URI"
wait_for_port "^plugin:"
# The plug-in's MIDI input port: jack_lsp -p -t prints each port, then its flags and type.
MIDI_IN=$(jack_lsp -p -t | python3 -c '
import sys
lines = sys.stdin.read().splitlines()
for i, line in enumerate(lines[:-2]):
    if line.startswith("plugin:") and "input" in lines[i + 1] and "midi" in lines[i + 2]:
        print(line)
        break')

if [ "$PLAY" = 1 ]; then
    [ -n "$MIDI_IN" ] || { echo "the plug-in has no MIDI input"; exit 1; }
    # A dense funk riff looped every 2 s (88200 frames): sixteenth notes at 120 bpm (every 5512
    # frames), two voices overlapping, staccato and held notes, across the keyboard.
    STEP=5512
    ARGS=()
    NOTES=(48 60 63 60 67 60 70 72 48 60 63 65 67 70 72 75)
    for i in "${!NOTES[@]}"; do
        ARGS+=($((i * STEP)) "${NOTES[$i]}" $(( (i % 4 == 0) ? 3 * STEP : STEP / 2 )))
        ARGS+=($((i * STEP + STEP / 2)) $(( NOTES[$i] + 12 )) $((STEP / 3)))
    done
    jack_midiseq riff 88200 "${ARGS[@]}" >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 1 50); do jack_lsp | grep -q "riff:out" && break; sleep 0.1; done
    jack_connect riff:out "$MIDI_IN"
fi

sleep "$SETTLE"
python3 - "$HOST_PID" "$SECONDS_MEASURED" "$MAX_PERCENT" "$([ "$PLAY" = 1 ] && echo playing || echo idle)" <<'PY'
import os, sys, time

pid, seconds, limit, mode = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]

def sample():
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "comm") as f:
                name = f.read().strip()
            with open(base + "schedstat") as f:
                run_ns = int(f.read().split()[0])
            switches = 0
            with open(base + "status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except OSError:
            continue  # the thread ended meanwhile
        threads[tid] = (name, run_ns, switches)
    return threads

before, start = sample(), time.monotonic()
time.sleep(seconds)
after, elapsed = sample(), time.monotonic() - start

rows, total_cpu, total_wakes = [], 0.0, 0.0
for tid, (name, run_ns, switches) in after.items():
    run0, sw0 = before.get(tid, (name, 0, 0))[1:]
    cpu = 100.0 * (run_ns - run0) / 1e9 / elapsed
    wakes = (switches - sw0) / elapsed
    total_cpu += cpu
    total_wakes += wakes
    rows.append((cpu, wakes, tid, name))

print("host process %d, %s, %.1f s" % (pid, mode, elapsed))
print("%-8s %-28s %8s %10s" % ("thread", "name", "% core", "wakes/s"))
for cpu, wakes, tid, name in sorted(rows, reverse=True):
    print("%-8s %-28s %8.3f %10.1f" % (tid, name, cpu, wakes))
print("%-8s %-28s %8.3f %10.1f" % ("", "whole process", total_cpu, total_wakes))
if limit and total_cpu > float(limit):
    print("FAIL: %.3f %% of a core is above the bound of %s %%" % (total_cpu, limit))
    sys.exit(1)
PY
