#!/usr/bin/env bash
# Klavex in a real DAW: Debian's Ardour, headless (ardour7-lua, "None (Dummy)" audio backend).
# Installs the build for a scratch user (scripts/install.sh), then for each format (LV2, VST3):
# a session with a MIDI track playing the demo riff through Klavex, a program chosen from Ardour's
# preset list and the Volume changed; saved and closed, then opened, exported and closed TAKES
# times. Every take must match klavex-render's render of the riff with that program and Volume
# (level within 1 dB, 1/3-octave spectrum within 2 dB), so the plug-in kept both through saving
# and reopening; Ardour must still show the chosen preset, and the VST3's changed Volume. (Ardour
# 7.3 keeps an LV2 control's value only from its own setting, so its Lua reads none of the values
# an LV2 plug-in reports; the host tests check those reports.) Ardour 7.3 dies now and then by
# itself (see below): up to KLAVEX_ARDOUR_MAX_CRASHES (5) deaths per format are survived by
# starting it again, more fail the check, and so does any other failure.
# Usage: check_ardour.sh SOURCE_DIR BUILD_DIR TAKES
set -euo pipefail
source_dir="$1" build="$2" takes="$3"
here="$source_dir/tests/ardour"

if ! command -v ardour7-lua >/dev/null; then
    echo "ardour7-lua not found (Debian package ardour)"
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"

start=$SECONDS
bash "$source_dir/scripts/install.sh" --no-build --build "$build" > "$work/install.log"
echo "installed for a scratch user in $((SECONDS - start)) s"
test -f "$HOME/.lv2/Klavex.lv2/manifest.ttl"
test -d "$HOME/.vst3/Klavex.vst3"

# Ardour finds VST3 plug-ins through its scanner's cache.
scanner=/usr/lib/ardour7/ardour-vst3-scanner
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$HOME/.vst3/Klavex.vst3"

# The riff is made for the wah-pedal program; its name is the preset to choose in Ardour.
program=3 volume=0.37 tail=3
program_name="$("$HOME/.local/bin/klavex-render" --list-programs | awk -v n="$program" '$1 == n { $1 = ""; sub(/^ +/, ""); print; exit }')"
[ -n "$program_name" ] || { echo "program $program not in the bank"; exit 1; }
riff="$source_dir/resources/demo/funk_riff.mid"
# The reference, rendered at the session's rate and block size into the same data folder (which
# also measures the 48 kHz tuning table before Ardour loads the plug-in).
"$HOME/.local/bin/klavex-render" --rate 48000 --block-size 1024 --program "$program" \
    --set "sld_Volume=$volume" --tail "$tail" "$riff" "$work/reference.wav" 2> "$work/render.log"

# Ardour's own deaths allowed per format (see below).
max_crashes="${KLAVEX_ARDOUR_MAX_CRASHES:-5}"
export KLAVEX_LUA_DIR="$here" KLAVEX_PROGRAM="$program_name" KLAVEX_VOLUME="$volume" KLAVEX_TAKES="$takes"
failed=0
for format in LV2 VST3; do
    format_start=$SECONDS
    export KLAVEX_FORMAT="$format" KLAVEX_SESSION_DIR="$work/session-$format" KLAVEX_EXPORT_DIR="$work/takes-$format"
    mkdir -p "$KLAVEX_EXPORT_DIR"
    # Made again (from nothing) when Ardour dies while making it, as it may (see below).
    status=0
    for _ in 1 2 3; do
        rm -rf "$KLAVEX_SESSION_DIR"
        status=0
        ardour7-lua "$here/make_session.lua" > "$work/make-$format.log" 2>&1 < /dev/null || status=$?
        [ "$status" -lt 128 ] && break
        echo "$format: Ardour died (exit status $status) while making the session; making it again"
    done
    if [ "$status" -ne 0 ]; then
        echo "$format: making the session failed:"; grep -v DummyMidiBuffer "$work/make-$format.log" | tail -20
        failed=1; continue
    fi
    /usr/bin/python3 "$here/add_midi_region.py" "$KLAVEX_SESSION_DIR" Klavex "$riff" "$tail" > /dev/null
    # Ardour 7.3 dies now and then of its own heap corruption while it exports or closes the
    # session after an export: with its own synth too, about once in 10 to 40 takes (see the
    # README). A take Ardour died in is exported again by a new Ardour, up to max_crashes times
    # per format; a take it finished before dying (its file complete and closed) counts, and is
    # compared like any other. Any other failure, or more deaths, fails the check.
    log="$work/takes-$format.log" marks="$work/marks-$format"
    : > "$log"; : > "$marks"
    export KLAVEX_MARKS="$marks"
    next=1 crashes=0
    while [ "$next" -le "$takes" ]; do
        status=0
        KLAVEX_FIRST_TAKE="$next" ardour7-lua "$here/export_takes.lua" >> "$log" 2>&1 < /dev/null || status=$?
        exported="$(sed -n 's/^exported //p' "$marks" | tail -n 1)"
        next=$(( ${exported:-0} + 1 ))
        [ "$status" -eq 0 ] && [ "$next" -gt "$takes" ] && break
        if [ "$status" -lt 128 ] || [ "$crashes" -ge "$max_crashes" ]; then
            echo "$format: Ardour stopped (exit status $status) after $(( next - 1 )) takes:"
            grep -v DummyMidiBuffer "$log" | tail -20
            failed=1; break
        fi
        crashes=$((crashes + 1))
        # The take whose export did not finish is made again.
        rm -f "$KLAVEX_EXPORT_DIR/take$next.wav"
        echo "$format: Ardour died (signal $((status - 128)): $(grep -aE 'free\(\)|corruption|invalid pointer|munmap' "$log" | tail -n 1)) after take $(( next - 1 )), $(tail -n 1 "$marks"); going on from take $next"
    done
    echo "$format: $(grep -c '^exported ' "$marks" || true) of $takes takes exported in $((SECONDS - format_start)) s; Ardour died $crashes times"
    preset="$(sed -n 's/^preset //p' "$marks" | head -n 1)"
    if [ "$preset" != "$program_name" ]; then
        echo "$format: after reopening Ardour shows the preset \"$preset\", not \"$program_name\""; failed=1
    fi
    read_volume="$(sed -n 's/^volume //p' "$marks" | head -n 1)"
    if [ "$format" = VST3 ] && ! awk -v a="$read_volume" -v b="$volume" 'BEGIN { d = a - b; exit !(a != "" && d < 0.001 && d > -0.001) }'; then
        echo "$format: after reopening Ardour reads the Volume as \"$read_volume\", not $volume"; failed=1
    fi
    takes_made=()
    for take in $(seq "$takes"); do takes_made+=("$KLAVEX_EXPORT_DIR/take$take.wav"); done
    /usr/bin/python3 "$here/compare_takes.py" "$work/reference.wav" "${takes_made[@]}" \
        > "$work/compare-$format.log" || { cat "$work/compare-$format.log"; failed=1; }
    echo "$format: $(grep -c ': matches' "$work/compare-$format.log" || true) takes match the reference;" \
        "first: $(head -n 1 "$work/compare-$format.log" | sed 's/^.*matches: //')"
done
echo "Ardour check took $((SECONDS - start)) s"
exit "$failed"
