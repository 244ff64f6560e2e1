#!/usr/bin/env bash
# What the standalone program costs at rest: on a virtual display, with a private JACK server on
# the dummy driver (48000 Hz, 512-frame periods) and an empty home folder, the program's window
# shows the main page (or, with --about, the about screen opened by a click on the logo); after a
# settling time tests/scripts/thread_cpu.py reads every thread of the program twice, SECONDS
# apart, and prints per thread its CPU (percent of one core) and wake-ups a second, the whole
# process, and the process beside its audio thread (JACK's client thread, which runs the
# instrument for every period).
#
# Usage: measure_standalone_cpu.sh [--about] [--seconds N] [--settle N] [--max-percent P]
#                                  [--max-wakes W] PATH_TO_STANDALONE_PROGRAM
#   --max-percent, --max-wakes   fail when the program beside its audio thread costs more
# Needs Xvfb (xvfb-run), xdotool, jackd and python3.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/private_shm.sh"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

ABOUT=0
SECONDS_MEASURED=20
SETTLE=8
LIMITS=()
APP=""
while [ $# -gt 0 ]; do
    case "$1" in
        --about) ABOUT=1 ;;
        --seconds) SECONDS_MEASURED="$2"; shift ;;
        --settle) SETTLE="$2"; shift ;;
        --max-percent|--max-wakes) LIMITS+=("$1" "$2"); shift ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) APP="$(readlink -f "$1")" ;;
    esac
    shift
done
[ -x "$APP" ] || { echo "usage: $0 [options] PATH_TO_STANDALONE_PROGRAM" >&2; exit 2; }

WORK="$(mktemp -d /tmp/klavex-cpu.XXXXXX)"
source "$HERE/e2e_support.sh"
export HOME="$WORK/home" JACK_DEFAULT_SERVER="klavex-cpu-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
unset XDG_CONFIG_HOME
mkdir -p "$HOME"

jackd --no-realtime -d dummy -r 48000 -p 512 >"$WORK/jackd.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
"$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!; PIDS+=("$APP_PID")

# The window shows once the instrument (and, at a first start, its tuning tables) is built.
WIN=""
for _ in $(seq 1 300); do
    jack_lsp 2>/dev/null | grep -q "^Klavex:out_2$" && WIN="$(xdotool search --onlyvisible --name '^Klavex$' 2>/dev/null | tail -n 1)"
    [ -n "$WIN" ] && break
    sleep 0.2
done
[ -n "$WIN" ] || fail "the program did not show its window"
sleep 2 # the start-up splash goes: the window left is the program's
WIN="$(xdotool search --onlyvisible --name '^Klavex$' | tail -n 1)"
if [ "$ABOUT" = 1 ]; then
    # The logo, top right of the main page, inside the window's 4-pixel border and under its
    # 26-pixel title bar.
    xdotool mousemove --window "$WIN" $(( 4 + 937 )) $(( 4 + 26 + 40 )) click 1
    xdotool mousemove --window "$WIN" 500 300
fi
sleep "$SETTLE"
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
# The audio thread is JACK's client thread: of the threads that are neither the message thread nor
# one of the framework's named threads, the one that works most (it runs the instrument every
# period, even in silence).
AUDIO_TID="$(python3 - "$APP_PID" <<'PY'
import os, sys, time
pid = sys.argv[1]
def cpu():
    times = {}
    for tid in os.listdir("/proc/%s/task" % pid):
        with open("/proc/%s/task/%s/comm" % (pid, tid)) as f:
            if tid == pid or f.read().startswith("JUCE"):
                continue
        with open("/proc/%s/task/%s/schedstat" % (pid, tid)) as f:
            times[tid] = int(f.read().split()[0])
    return times
a = cpu(); time.sleep(2); b = cpu()
print(max((b[t] - a.get(t, 0), t) for t in b)[1])
PY
)"
echo "audio thread: $AUDIO_TID ($(cat /proc/$APP_PID/task/$AUDIO_TID/comm))"
python3 "$HERE/thread_cpu.py" "$APP_PID" "$SECONDS_MEASURED" --mode "$([ "$ABOUT" = 1 ] && echo "about screen" || echo "main page")" \
    --beside-thread "$AUDIO_TID" "${LIMITS[@]}"
