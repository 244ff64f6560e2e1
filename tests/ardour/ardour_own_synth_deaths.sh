#!/usr/bin/env bash
# Shows that Ardour 7.3 dies by itself in headless exports, with no Klavex loaded: the demo riff
# played by Ardour's own synth, RUNS Ardours each opening, exporting and closing the session TAKES
# times. Prints, for each run, how it ended and how far it came. Run by hand (not a test).
# Usage: ardour_own_synth_deaths.sh SOURCE_DIR RUNS TAKES
set -euo pipefail
source_dir="$1" runs="$2" takes="$3"
here="$source_dir/tests/ardour"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export KLAVEX_SESSION_DIR="$work/session" KLAVEX_TAKES="$takes" KLAVEX_LUA_DIR="$here"
# Ardour dies now and then while making the session, too.
for attempt in 1 2 3; do
    rm -rf "$KLAVEX_SESSION_DIR"
    KLAVEX_MAKE=1 KLAVEX_MARKS=/dev/null ardour7-lua "$here/own_synth.lua" > "$work/make.log" 2>&1 < /dev/null && break
    echo "Ardour died making the session (attempt $attempt)"
done
/usr/bin/python3 "$here/add_midi_region.py" "$KLAVEX_SESSION_DIR" Klavex "$source_dir/resources/demo/funk_riff.mid" 3 > /dev/null
deaths=0
for run in $(seq "$runs"); do
    export KLAVEX_EXPORT_DIR="$work/takes-$run" KLAVEX_MARKS="$work/marks-$run"
    mkdir -p "$KLAVEX_EXPORT_DIR"; : > "$KLAVEX_MARKS"
    status=0
    ardour7-lua "$here/own_synth.lua" > "$work/run-$run.log" 2>&1 < /dev/null || status=$?
    [ "$status" -eq 0 ] || deaths=$((deaths + 1))
    echo "run $run: exit status $status after $(grep -c '^exported' "$KLAVEX_MARKS" || true) exports," \
        "last: $(tail -n 1 "$KLAVEX_MARKS"); $(grep -aE 'free\(\)|corruption|invalid pointer|munmap' "$work/run-$run.log" | tail -n 1)"
done
echo "Ardour died in $deaths of $runs runs"
