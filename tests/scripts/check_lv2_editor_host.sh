#!/usr/bin/env bash
# The LV2 plug-in's own editor in a real host: jalv.gtk3 on a virtual display, with a private JACK
# server on the dummy driver and an empty home folder.
#  1. the host window holds the plug-in's editor at the layout's size, not the host's generic
#     controls: the main page's background and the Brilliant tone switch match the artwork;
#  2. a click on the Brilliant switch (its place read from the layout) reaches the host: the
#     plug-in reports the other value of "btn_Brilliant" than the picture showed on its output and
#     no other parameter changes, and the switch shows its other picture; a second click brings
#     the first value back.
#  With ZOOM set (a percentage, e.g. 150): the editor opens at that size (the default size for new
#  instances in the global options), the click lands on the switch's place scaled from the layout,
#  the switch's picture changes with each click (pictures drawn from their larger versions are not
#  the 100 % files pixel for pixel), and last the host window is made larger: the editor grows
#  with it, 2:1.
# Usage: [ZOOM=150] check_lv2_editor_host.sh PATH/Klavex.lv2 LAYOUT.xml IMAGES_FOLDER [SCREENSHOT.png]
# The optional screenshot is of the whole host window at the end.
set -Eeuo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/private_shm.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

BUNDLE="$(readlink -m "$1")"
LAYOUT="$(readlink -m "$2")"
IMAGES="$(readlink -m "$3")"
SCREENSHOT="${4:+$(readlink -m "$4")}"
URI="https://orvanta.com/plugins/klavex"
SWITCH="btn_Brilliant"
ZOOM="${ZOOM:-100}"
[[ "$ZOOM" =~ ^[0-9]+$ ]] && [ "$ZOOM" -ge 50 ] && [ "$ZOOM" -le 200 ] || { echo "ZOOM must be 50 to 200"; exit 2; }

WORK="$(mktemp -d /tmp/klavex-lv2editor.XXXXXX)"
export HOME="$WORK/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
if [ "$ZOOM" != 100 ]; then
    # The default size of new instances, as the editor writes it when the user zooms.
    mkdir -p "$HOME/.config/Orvanta/Klavex"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="EditorZoom" val="%s"/>\n</PROPERTIES>\n' \
        "$ZOOM" >"$HOME/.config/Orvanta/Klavex/Klavex.globals"
fi
export JACK_DEFAULT_SERVER="klavex-lv2editor-$$" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

source "$HERE/e2e_support.sh"

[ -f "$BUNDLE/manifest.ttl" ] && [ -f "$BUNDLE/libKlavex.so" ] || fail "no LV2 bundle at $BUNDLE"
[ -f "$LAYOUT" ] || fail "no layout at $LAYOUT"

# ------------------------------------------------------------------ what the artwork says
# The editor's size, the main page's background and the switch's rectangle, picture and frames.
read -r EDITOR_W EDITOR_H BACKGROUND SX SY SW SH STRIP FRAMES < <(python3 - "$LAYOUT" "$SWITCH" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
main = root.find("MainWindow/Panel")
switch = main.find(".//Parameter[@ID='%s']" % sys.argv[2]) if main is not None else None
picture = switch.find("ImgButton") if switch is not None else None
if picture is None:
    sys.exit("no image switch %s on the first page of the layout" % sys.argv[2])
print(root.get("Width"), root.get("Height"), main.get("Background"),
      *(switch.get(k) for k in ("PosX", "PosY", "Width", "Height")),
      picture.get("ButtonImage"), picture.get("Frames", "2"))
PY
) || fail "layout $LAYOUT unreadable"
[ -n "$FRAMES" ] || fail "layout $LAYOUT names no $SWITCH on its main page"
# On the screen, everything of the layout is scaled by the zoom.
scaled() { echo $(( ($1 * ZOOM + 50) / 100 )); }
EDITOR_W=$(scaled "$EDITOR_W") EDITOR_H=$(scaled "$EDITOR_H")
SX=$(scaled "$SX") SY=$(scaled "$SY") SW=$(scaled "$SW") SH=$(scaled "$SH")

# The switch as it must look off (frame 0) and on (frame 1): its film-strip frame over the
# background, frames stacked from the top.
read -r STRIP_W STRIP_H < <(identify -format '%w %h\n' "$IMAGES/$STRIP")
if [ "$ZOOM" = 100 ]; then
    [ "$STRIP_W" = "$SW" ] && [ "$STRIP_H" = $(( SH * FRAMES )) ] \
        || fail "$STRIP is ${STRIP_W}x$STRIP_H, not $FRAMES frames of ${SW}x$SH"
    for frame in 0 1; do
        convert "$IMAGES/$BACKGROUND" -crop "${SW}x$SH+$SX+$SY" +repage \
            \( "$IMAGES/$STRIP" -crop "${SW}x$SH+0+$(( frame * SH ))" +repage \) -composite \
            "$WORK/switch-$frame.png"
    done
fi

# ------------------------------------------------------------------ helpers
# Pixels of two pictures of one size that differ by more than 2 % of the colour range.
differing() {
    local out
    out="$(compare -fuzz 2% -metric AE "$1" "$2" null: 2>&1 || true)"
    out="${out%% *}"
    [[ "$out" =~ ^[0-9]+$ ]] || out=999999999 # pictures of different sizes
    echo "$out"
}

# The editor's area of the screen, and the switch within it.
shoot() {
    import -window root -crop "${EDITOR_W}x$EDITOR_H+$EX+$EY" +repage "$WORK/editor.png"
    convert "$WORK/editor.png" -crop "${SW}x$SH+$SX+$SY" +repage "$WORK/switch.png"
}

# Waits until the switch shows frame $1 (a value bubble may cover it for a moment). Zoomed, where
# there is no reference picture: until it shows something else than before the click.
wait_for_switch_picture() {
    if [ "$ZOOM" != 100 ]; then
        for _ in $(seq 1 40); do
            shoot
            [ "$(differing "$WORK/switch.png" "$WORK/switch-before.png")" -ge $(( SW * SH / 10 )) ] && return 0
            sleep 0.2
        done
        fail "the switch's picture did not change after the click"
    fi
    for _ in $(seq 1 40); do
        shoot
        [ "$(differing "$WORK/switch.png" "$WORK/switch-$1.png")" -le $(( SW * SH / 100 )) ] && return 0
        sleep 0.2
    done
    cp "$WORK/editor.png" "$WORK/editor-failed.png"
    fail "the switch does not show its $([ "$1" = 1 ] && echo on || echo off) picture" \
        "($(differing "$WORK/switch.png" "$WORK/switch-$1.png") of $(( SW * SH )) pixels differ)"
}

# Values of parameters that the host received from the plug-in's output after byte $1 of the
# host's log, one "ID value" a line, in order.
reported_values() {
    python3 - "$WORK/jalv.log" "$1" "$URI" <<'PY'
import re, sys
with open(sys.argv[1], "rb") as log:
    log.seek(int(sys.argv[2]))
    text = log.read().decode("utf-8", "replace")
for record in re.split(r"^## ", text, flags=re.M):
    if not record.startswith("Plugin => UI"):
        continue
    for name, value in re.findall(r"patch:property <" + re.escape(sys.argv[3]) + r":(\w+)>\s*;\s*"
                                  r"patch:value \"([^\"]+)\"", record):
        print(name, float(value))
PY
}

log_size() { stat -c %s "$WORK/jalv.log"; }

# Clicks the switch's centre, then moves the mouse off the window; the host must report the
# switch's new value $1 and nothing else.
click_switch() {
    local expected="$1" from values
    from="$(log_size)"
    shoot
    cp "$WORK/switch.png" "$WORK/switch-before.png"
    xdotool mousemove "$(( EX + SX + SW / 2 ))" "$(( EY + SY + SH / 2 ))" click 1
    xdotool mousemove 1279 1023
    for _ in $(seq 1 50); do
        values="$(reported_values "$from")"
        grep -q "^$SWITCH " <<<"$values" && break
        sleep 0.1
    done
    sleep 0.3 # anything else the click set would arrive with it
    values="$(reported_values "$from")"
    grep -q "^$SWITCH " <<<"$values" \
        || fail "no new value of $SWITCH reached the host after the click; it received: ${values:-nothing}"
    [ "$(awk '{ print $1 }' <<<"$values" | sort -u)" = "$SWITCH" ] \
        || fail "the click on $SWITCH changed other parameters too: $(tr '\n' ' ' <<<"$values")"
    [ "$(tail -n 1 <<<"$values" | awk '{ print ($2 > 0) }')" = "$expected" ] \
        || fail "the host received $(tail -n 1 <<<"$values") after the click, expected $SWITCH $expected"
    echo "ok: the host received $(tail -n 1 <<<"$values") after the click"
}

# ------------------------------------------------------------------ 1. the host shows the editor
jackd --no-realtime -d dummy -r 44100 -p 256 >"$WORK/jackd.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 1 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
jack_lsp >/dev/null 2>&1 || fail "the private JACK server did not start"

# -d: the host prints every message between plug-in and interface, the parameter values the
# plug-in reports among them; stdbuf: line by line, as they come.
LV2_PATH="$(dirname "$BUNDLE")" stdbuf -oL jalv.gtk3 -d "$URI" </dev/null >"$WORK/jalv.log" 2>&1 &
JALV_PID=$!
PIDS+=("$JALV_PID")

# The host's window, then the window of exactly the editor's size inside it.
TOP=""
for _ in $(seq 1 150); do
    kill -0 "$JALV_PID" 2>/dev/null || fail "the host ended before showing a window"
    TOP="$(xdotool search --onlyvisible --pid "$JALV_PID" --name '^Klavex$' 2>/dev/null | head -n 1 || true)"
    [ -n "$TOP" ] && break
    sleep 0.2
done
[ -n "$TOP" ] || fail "the host shows no window \"Klavex\""
# Reads the host window's tree with the awk program given (and its options) until the program
# prints something, for up to 10 s; prints what it printed.
wait_for_window_tree() {
    local found=""
    for _ in $(seq 1 50); do
        found="$(xwininfo -tree -id "$TOP" 2>/dev/null | awk "$@")"
        [ -n "$found" ] && break
        sleep 0.2
    done
    printf '%s' "$found"
}
PLACE="$(wait_for_window_tree -v size="${EDITOR_W}x$EDITOR_H" \
    '!found && NF > 1 && $(NF - 1) ~ "^" size "[+-]" { print $NF; found = 1 }')"
if [ -z "$PLACE" ]; then
    xwininfo -tree -id "$TOP" || true
    fail "the host window holds no ${EDITOR_W}x$EDITOR_H editor"
fi
EX="$(cut -d+ -f2 <<<"$PLACE")"
EY="$(cut -d+ -f3 <<<"$PLACE")"
echo "ok: the host window holds a ${EDITOR_W}x$EDITOR_H editor at $EX,$EY"

# The switch starts as the program sets it: the picture it shows tells which value that is (the
# host learns a value from the plug-in only when it changes). Zoomed, the factory program's
# first value of the switch (on) is taken.
START=""
[ "$ZOOM" != 100 ] && START=1
for _ in $(seq 1 40); do
    shoot
    for frame in 0 1; do
        [ "$(differing "$WORK/switch.png" "$WORK/switch-$frame.png")" -le $(( SW * SH / 100 )) ] && START=$frame
    done
    [ -n "$START" ] && break
    sleep 0.2
done
[ -n "$START" ] || { cp "$WORK/editor.png" "$WORK/editor-failed.png"; fail "the switch shows neither of its pictures"; }

if [ "$ZOOM" = 100 ]; then
# Most of the editor shows the main page's background; the widgets cover the rest.
SAME=$(( EDITOR_W * EDITOR_H - $(differing "$WORK/editor.png" "$IMAGES/$BACKGROUND") ))
[ $(( SAME * 100 )) -ge $(( EDITOR_W * EDITOR_H * 40 )) ] \
    || fail "only $SAME of $(( EDITOR_W * EDITOR_H )) pixels show the page background"
echo "ok: the editor shows its artwork: $SAME of $(( EDITOR_W * EDITOR_H )) pixels are the page" \
    "background, the switch is drawn $([ "$START" = 1 ] && echo on || echo off)"
fi

# ------------------------------------------------------------------ 2. a click reaches the host
click_switch $(( 1 - START ))
wait_for_switch_picture $(( 1 - START ))
click_switch "$START"
wait_for_switch_picture "$START"

# ------------------------------------------------------------------ 3. zoomed: the window resizes
if [ "$ZOOM" != 100 ]; then
    # The interface's optional features name ui:resize, not ui:noUserResize.
    grep -A1 "lv2:optionalFeature" "$BUNDLE/ui.ttl" | grep -q "ui:resize ," \
        || fail "the bundle does not declare its editor resizable: $(grep -A1 lv2:optionalFeature "$BUNDLE/ui.ttl" | tr -s '\t\n' ' ')"
    TOP_W="$(xwininfo -id "$TOP" | awk '/Width:/ { print $2 }')"
    TOP_H="$(xwininfo -id "$TOP" | awk '/Height:/ { print $2 }')"
    xdotool windowsize "$TOP" $(( TOP_W + 200 )) $(( TOP_H + 100 ))
    GROWN="$(wait_for_window_tree -v w="$EDITOR_W" '
        NF > 1 && match($(NF - 1), /^[0-9]+x[0-9]+/) {
            split(substr($(NF - 1), RSTART, RLENGTH), s, "x")
            if (s[1] > w && s[1] == 2 * s[2]) { print s[1] "x" s[2]; exit }
        }')"
    if [ -z "$GROWN" ]; then
        xwininfo -tree -id "$TOP" || true
        fail "after the host window grew by 200x100 the editor is still not larger than ${EDITOR_W}x$EDITOR_H"
    fi
    echo "ok: the host window was made larger and the editor grew with it to $GROWN (2:1)"
fi

if [ -n "$SCREENSHOT" ]; then
    import -window "$TOP" "$SCREENSHOT"
fi
echo "LV2 editor shown and played in jalv"
