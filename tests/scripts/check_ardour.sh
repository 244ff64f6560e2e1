#!/usr/bin/env bash
# Klavex in a real DAW: Debian's Ardour, headless (ardour7-lua, "None (Dummy)" audio backend).
# Installs the build for a scratch user (scripts/install.sh), then for each format (LV2, VST3):
# a session with a MIDI track playing the demo riff through Klavex, a program chosen from Ardour's
# preset list and the Volume changed; saved and closed, then opened, exported and closed TAKES
# times. Every take must match klavex-render's render of the riff with that program and Volume
# (level within 1 dB, 1/3-octave spectrum within 2 dB), so the plug-in kept both through saving
# and reopening; Ardour must still show the chosen preset, and the VST3's changed Volume. (Ardour
# 7.3 keeps an LV2 control's value only from its own setting, so its Lua reads none of the values
# an LV2 plug-in reports; the host tests check those reports.) A crash of Ardour fails the check.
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

export KLAVEX_LUA_DIR="$here" KLAVEX_PROGRAM="$program_name" KLAVEX_VOLUME="$volume" KLAVEX_TAKES="$takes"
failed=0
for format in LV2 VST3; do
    format_start=$SECONDS
    export KLAVEX_FORMAT="$format" KLAVEX_SESSION_DIR="$work/session-$format" KLAVEX_EXPORT_DIR="$work/takes-$format"
    mkdir -p "$KLAVEX_EXPORT_DIR"
    if ! ardour7-lua "$here/make_session.lua" > "$work/make-$format.log" 2>&1; then
        echo "$format: making the session failed:"; grep -v DummyMidiBuffer "$work/make-$format.log" | tail -20
        failed=1; continue
    fi
    /usr/bin/python3 "$here/add_midi_region.py" "$KLAVEX_SESSION_DIR" Klavex "$riff" "$tail" > /dev/null
    status=0
    ardour7-lua "$here/export_takes.lua" > "$work/takes-$format.log" 2>&1 || status=$?
    log="$work/takes-$format.log"
    exported="$(grep -c '^exported ' "$log" || true)"
    echo "$format: $exported of $takes takes exported in $((SECONDS - format_start)) s (Ardour exit status $status)"
    if [ "$status" -ne 0 ] || [ "$exported" -ne "$takes" ]; then
        echo "$format: Ardour stopped:"; grep -v DummyMidiBuffer "$log" | tail -20
        failed=1
    fi
    preset="$(sed -n 's/^preset //p' "$log")"
    if [ "$preset" != "$program_name" ]; then
        echo "$format: after reopening Ardour shows the preset \"$preset\", not \"$program_name\""; failed=1
    fi
    read_volume="$(sed -n 's/^volume //p' "$log")"
    if [ "$format" = VST3 ] && ! awk -v a="$read_volume" -v b="$volume" 'BEGIN { d = a - b; exit !(a != "" && d < 0.001 && d > -0.001) }'; then
        echo "$format: after reopening Ardour reads the Volume as \"$read_volume\", not $volume"; failed=1
    fi
    /usr/bin/python3 "$here/compare_takes.py" "$work/reference.wav" "$KLAVEX_EXPORT_DIR"/take*.wav \
        > "$work/compare-$format.log" || { cat "$work/compare-$format.log"; failed=1; }
    echo "$format: $(grep -c ': matches' "$work/compare-$format.log" || true) takes match the reference;" \
        "first: $(head -n 1 "$work/compare-$format.log" | sed 's/^.*matches: //')"
done
echo "Ardour check took $((SECONDS - start)) s"
exit "$failed"
