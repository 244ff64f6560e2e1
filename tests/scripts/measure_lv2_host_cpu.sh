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
python3 "$(dirname "$0")/thread_cpu.py" "$HOST_PID" "$SECONDS_MEASURED" \
    --mode "$([ "$PLAY" = 1 ] && echo playing || echo idle)" ${MAX_PERCENT:+--max-percent "$MAX_PERCENT"}
