#!/usr/bin/env bash
# Starts the standalone instrument on a virtual display with no sound card, checks that it shows
# its window and is still running a few seconds later, then closes it.
set -euo pipefail
APP="$1"
mkdir -p "$HOME"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$0" >/tmp/klavex-standalone.$$.log 2>&1 &
    PID=$!
    found=""
    for _ in $(seq 1 40); do
        sleep 0.5
        if ! kill -0 "$PID" 2>/dev/null; then
            echo "standalone exited early"; cat /tmp/klavex-standalone.$$.log; exit 1
        fi
        if xwininfo -root -tree | grep -q "\"Klavex\""; then found=yes; break; fi
    done
    if [ -z "$found" ]; then echo "no Klavex window"; xwininfo -root -tree; kill "$PID"; exit 1; fi
    sleep 3
    kill -0 "$PID" || { echo "standalone died"; exit 1; }
    kill "$PID"; wait "$PID" 2>/dev/null || true
    echo "standalone window shown and running"
' "$APP"
