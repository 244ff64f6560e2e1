#!/usr/bin/env bash
# The standalone program end to end, as a user meets it: on a virtual display, with a private JACK
# server on the dummy driver and an empty home folder.
#  1. the window "Klavex" shows the 1024 x 512 editor (title bar with minimise and close only);
#  2. a click on the cowbell area is heard in a recording of the program's JACK outputs;
#  3. another program and a tone switch chosen by mouse, the window moved, then the close button:
#     "filterState" and the position are in the settings file;
#  4. a restart shows the same program, switch and place;
#  5. kill -SEGV leaves a well-formed CrashLog.txt and the process ends on SIGSEGV;
#  6. a second copy starts beside the first;
#  0. (first) a crash while the first start builds the instrument leaves a report too, and the
#     start after it sets the settings file aside;
#  7. letters typed into the window play notes that stop when the key is let go;
#  8. SIGTERM, SIGINT and SIGHUP quit as the close button does: the sound and place are saved;
#  9. while the red box of a failed bank save is up, the close button still quits, saving the sound.
# Usage: check_standalone_e2e.sh PATH_TO_STANDALONE_PROGRAM
set -Eeuo pipefail
APP="$(readlink -f "$1")"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/private_shm.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

WORK="$(mktemp -d /tmp/klavex-e2e.XXXXXX)"
export HOME="$WORK/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
export JACK_DEFAULT_SERVER="klavex-e2e-$$" JACK_NO_START_SERVER=1
SETTINGS="$HOME/.config/Klavex/Klavex.settings"
CRASHLOG="$HOME/.config/Orvanta/Klavex/CrashLog.txt"
EDITOR_W=1024
EDITOR_H=512

source "$HERE/e2e_support.sh"

# ------------------------------------------------------------------ helpers
start_jack() {
    jackd --no-realtime -d dummy -r 48000 -p 512 >"$WORK/jackd.log" 2>&1 &
    JACK_PID=$!; PIDS+=("$JACK_PID")
    for _ in $(seq 1 50); do
        jack_lsp >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    fail "the private JACK server did not start"
}

# Starts a copy of the program; its PID lands in APP_PID.
start_app() {
    "$APP" >"$WORK/app-$1.log" 2>&1 &
    APP_PID=$!; PIDS+=("$APP_PID")
}

# Waits until the JACK client $1 has its outputs (the program is up and playing) and N windows
# "Klavex" at least as wide as the editor are shown, and nothing else of that title (the start-up
# splash is gone); the newest lands in WIN.
wait_for_program() {
    local client="$1" count="$2" ids wide id geometry
    for _ in $(seq 1 150); do
        jack_lsp 2>/dev/null | grep -q "^$client:out_2$" && break
        sleep 0.2
    done
    jack_lsp 2>/dev/null | grep -q "^$client:out_2$" || fail "no JACK outputs $client:out_1/2"
    for _ in $(seq 1 150); do
        ids="$(xdotool search --onlyvisible --name '^Klavex$' 2>/dev/null || true)"
        wide=""
        for id in $ids; do
            # A window can close between the search and this look (the splash does).
            geometry="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            eval "$geometry"
            if [ "$WIDTH" -ge "$EDITOR_W" ]; then wide="$wide $id"; fi
        done
        if [ "$(echo $wide | wc -w)" -eq "$count" ] && [ "$(echo $ids | wc -w)" -eq "$count" ]; then
            WIN="$(echo $wide | tr ' ' '\n' | tail -n 1)"
            return 0
        fi
        sleep 0.2
    done
    xwininfo -root -tree | grep -i klavex || true
    fail "expected $count window(s) \"Klavex\" holding the editor, and no splash left"
}

# Window geometry into WX, WY, WW, WH; the border and title bar into BORDER, TITLE_H; the
# editor's place in the window into EX, EY. EDITOR_SHOWN=1 when the window holds exactly the
# 1024 x 512 editor under the title bar.
measure_window() {
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    WX=$X; WY=$Y; WW=$WIDTH; WH=$HEIGHT
    # The window draws its own frame: a title bar and, since the window can be resized, a border
    # of 4 pixels to take hold of.
    BORDER=4; TITLE_H=26
    EDITOR_SHOWN=0
    if [ $(( WW - 2 * BORDER )) = "$EDITOR_W" ] && [ $(( WH - 2 * BORDER - TITLE_H )) = "$EDITOR_H" ]; then
        EDITOR_SHOWN=1
    fi
    EX=$BORDER
    EY=$(( BORDER + TITLE_H ))
}

click_editor() { # x y in editor coordinates
    xdotool mousemove --window "$WIN" $(( EX + $1 )) $(( EY + $2 )) click 1
    sleep 0.4
}

# The close button: the right end of the title bar, 1.2 title-bar heights wide.
click_close_button() {
    xdotool mousemove --window "$WIN" $(( WW - BORDER - TITLE_H * 6 / 10 )) $(( BORDER + TITLE_H / 2 )) click 1
}

shoot() { # file x y w h (editor coordinates)
    import -window root -crop "$4x$5+$(( WX + EX + $2 ))+$(( WY + EY + $3 ))" +repage "$1"
}

same_picture() {
    local diff
    diff="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
    [ "${diff%% *}" = "0" ]
}

# Records the program's outputs into a 16-bit WAV file for some seconds, in the background
# (REC_PID); returns once the recorder is connected.
record() { # file seconds
    jack_rec -f "$1" -d "$2" -b 16 Klavex:out_1 Klavex:out_2 >>"$WORK/jack_rec.log" 2>&1 &
    REC_PID=$!; PIDS+=("$REC_PID")
    for _ in $(seq 1 50); do
        jack_lsp -c Klavex:out_1 2>/dev/null | grep -q '^ *jackrec:' && return 0
        sleep 0.1
    done
    fail "the recorder did not connect to the program's outputs"
}

# Peak of a 16-bit WAV file, 0..1, over [from, to) seconds.
peak() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys, wave, array
w = wave.open(sys.argv[1])
rate, ch = w.getframerate(), w.getnchannels()
frames = array.array('h', w.readframes(w.getnframes()))
a, b = int(float(sys.argv[2]) * rate) * ch, int(float(sys.argv[3]) * rate) * ch
print("%.6f" % (max((abs(s) for s in frames[a:b]), default=0) / 32768.0))
PY
}

# True when the first peak is a sound (above 0.01) at least ten times the second.
clearly_louder() { # loud quiet
    python3 -c "import sys; a, b = float('$1'), float('$2'); sys.exit(0 if a > 0.01 and a > 10 * b else 1)"
}

setting() { # key [file]
    python3 - "${2:-$SETTINGS}" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
for v in ET.parse(sys.argv[1]).getroot().iter('VALUE'):
    if v.get('name') == sys.argv[2]:
        print(v.get('val', 'xml'))
PY
}

# CrashLog.txt holds one whole report of a SIGSEGV.
check_crashlog() {
    [ -f "$CRASHLOG" ] || fail "no CrashLog.txt"
    python3 - "$CRASHLOG" <<'PY' || fail "CrashLog.txt is not well formed"
import re, sys
text = open(sys.argv[1], 'rb').read().decode('utf-8')
assert re.match(r"Stack trace recorded on \d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d\d:\d\d\r\nOperating system: \S.*\r\n\r\n", text), text[:120]
assert re.search(r"[^\r]\n", text) is None, "bare LF"
head, _, rest = text.partition("\r\n\r\n")
frames, _, closing = rest.rpartition("\r\n\r\n")
assert frames.endswith("\r\n") and 1 <= len(frames.split("\r\n")) - 1 <= 128, frames
assert closing.startswith("The program ended on signal 11: SIGSEGV"), closing
PY
}

# ------------------------------------------------------------------ 0. a crash during start-up
# The first start measures the tuning tables while it builds the instrument: seconds in which the
# program has marked its start but opened no audio yet. A crash then is reported, and the next
# start sets the settings aside (whatever in them crashed the program would crash it again).
start_jack
mkdir -p "$(dirname "$SETTINGS")"
cat >"$SETTINGS" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="windowX" val="300"/>
  <VALUE name="windowY" val="200"/>
</PROPERTIES>
XML
"$APP" >"$WORK/app-crashing.log" 2>&1 &
CRASHING=$!; PIDS+=("$CRASHING")
MARKER="$(dirname "$SETTINGS")/Klavex.starting"
for _ in $(seq 1 500); do [ -s "$MARKER" ] && break; sleep 0.02; done
[ -s "$MARKER" ] || fail "the start was not marked"

jack_lsp 2>/dev/null | grep -q "^Klavex:" && fail "the program was up before the crash: cannot crash it while it starts"
kill -SEGV "$CRASHING"
status=0; wait "$CRASHING" || status=$?
[ "$status" = 139 ] || fail "after SIGSEGV during start-up the program ended with status $status, not 139"
check_crashlog
echo "ok: a crash while the instrument was being built left a well-formed CrashLog.txt"

# ------------------------------------------------------------------ 1. start and look
start_app first
FIRST=$APP_PID
wait_for_program Klavex 1
kept="$(ls "$SETTINGS".corrupt* 2>/dev/null | head -n 1)"
[ -n "$kept" ] && [ "$(setting windowX "$kept")" = 300 ] || fail "the settings of the crashed start were not set aside"
grep -q "its settings were kept as" "$WORK/app-first.log" || fail "nothing said the settings were set aside"
echo "ok: the start after it set the settings aside ($(basename "$kept"))"
measure_window
[ "$EDITOR_SHOWN" = 1 ] || fail "window \"Klavex\" ${WW}x${WH} does not hold the ${EDITOR_W}x${EDITOR_H} editor"
echo "ok: window \"Klavex\" ${WW}x${WH} holds the ${EDITOR_W}x${EDITOR_H} editor"

# Title bar: only minimise and close, drawn at its right end; the left half holds nothing but
# the bar's own few shades (a button there would bring its text and outline).
import -window root -crop "40x$TITLE_H+$(( WX + BORDER ))+$(( WY + BORDER ))" +repage "$WORK/titlebar-left.png"
colours="$(identify -format %k "$WORK/titlebar-left.png")"
[ "$colours" -le 4 ] || fail "something is drawn at the left end of the title bar ($colours colours)"
echo "ok: nothing but the title bar at its left end"

# ------------------------------------------------------------------ 2. the cowbell is heard
# A recording of the outputs at rest, then one with a click on the cowbell area.
record "$WORK/rest.wav" 1
wait "$REC_PID" || true
record "$WORK/cowbell.wav" 2
sleep 0.3
click_editor 16 496 # the invisible cowbell area, bottom-left of the main page
wait "$REC_PID" || true
before="$(peak "$WORK/rest.wav" 0 1)"
after="$(peak "$WORK/cowbell.wav" 0 2)"
clearly_louder "$after" "$before" || fail "cowbell not heard (peak at rest $before, with the click $after)"
echo "ok: cowbell heard (peak at rest $before, with the click $after)"

# ------------------------------------------------------------------ 3. program, switch, place, close
shoot "$WORK/program-start.png" 392 20 240 32
shoot "$WORK/switch-start.png" 52 294 72 164
click_editor 726 36  # next program
click_editor 88 376  # Brilliant tone switch
xdotool windowmove "$WIN" 40 50
sleep 2 # any value bubble of the clicks fades before the pictures are taken
measure_window
[ "$WX" = 40 ] && [ "$WY" = 50 ] || fail "window did not move to 40,50 (at $WX,$WY)"
shoot "$WORK/program-before.png" 392 20 240 32
shoot "$WORK/switch-before.png" 52 294 72 164
! same_picture "$WORK/program-start.png" "$WORK/program-before.png" || fail "the click on Next did not change the program"
! same_picture "$WORK/switch-start.png" "$WORK/switch-before.png" || fail "the click did not flip the Brilliant switch"
echo "ok: another program and the Brilliant switch chosen by mouse"

click_close_button
for _ in $(seq 1 50); do kill -0 "$FIRST" 2>/dev/null || break; sleep 0.2; done
kill -0 "$FIRST" 2>/dev/null && fail "the close button did not end the program"
wait "$FIRST" || fail "the program ended with status $? after its close button"
[ -n "$(setting filterState)" ] || fail "no filterState in the settings file"
[ "$(setting windowX)" = 40 ] && [ "$(setting windowY)" = 50 ] || fail "position not kept: $(setting windowX),$(setting windowY)"
echo "ok: close button left filterState and the position 40,50 in the settings file"

# ------------------------------------------------------------------ 4. restart shows the same
start_app restart
SECOND=$APP_PID
wait_for_program Klavex 1
WIN_SECOND="$WIN"
measure_window
[ "$WX" = 40 ] && [ "$WY" = 50 ] || fail "restart placed the window at $WX,$WY"
shoot "$WORK/program-after.png" 392 20 240 32
shoot "$WORK/switch-after.png" 52 294 72 164
same_picture "$WORK/program-before.png" "$WORK/program-after.png" || fail "another program is shown after the restart"
same_picture "$WORK/switch-before.png" "$WORK/switch-after.png" || fail "the tone switch changed over the restart"
echo "ok: restart shows the same program, switch and place"

# ------------------------------------------------------------------ 6. a second copy beside it
start_app copy
COPY=$APP_PID
wait_for_program Klavex-01 2
sleep 1
kill -0 "$SECOND" && kill -0 "$COPY" || fail "two copies do not run side by side"
echo "ok: a second copy runs beside the first"
kill "$COPY"; wait "$COPY" 2>/dev/null || true

# ------------------------------------------------------------------ 7. letters play notes
# "z" is the C below middle C: heard while held, gone soon after it is let go (the damper).
WIN="$WIN_SECOND"
xdotool windowfocus --sync "$WIN"
record "$WORK/letter.wav" 3
xdotool keydown z
sleep 1
xdotool keyup z
wait "$REC_PID" || true
held="$(peak "$WORK/letter.wav" 0.2 1.0)"
released="$(peak "$WORK/letter.wav" 2.2 3.0)"
clearly_louder "$held" "$released" || fail "the letter z did not play a note that stops when let go (peak held $held, after $released)"
echo "ok: the letter z played a note while held (peak $held) that stopped when let go (peak $released)"

# ------------------------------------------------------------------ 5. crash report
rm -f "$CRASHLOG"
kill -SEGV "$SECOND"
status=0; wait "$SECOND" || status=$?
[ "$status" = 139 ] || fail "after SIGSEGV the program ended with status $status, not 139"
check_crashlog
echo "ok: kill -SEGV left a well-formed CrashLog.txt and status 139"

# ------------------------------------------------------------------ 8. quit signals
# What a logout (SIGTERM), Ctrl-C (SIGINT) or a closed terminal (SIGHUP) sends: the program quits
# as its close button makes it quit, with the sound (another program chosen) and place saved.
x=60
for signal in TERM INT HUP; do
    start_app "sig$signal"
    SIGNALLED=$APP_PID
    wait_for_program Klavex 1
    before="$(setting filterState)"
    click_editor 726 36 # next program
    x=$(( x + 20 ))
    xdotool windowmove "$WIN" "$x" 70
    for _ in $(seq 1 50); do measure_window; [ "$WX" = "$x" ] && break; sleep 0.1; done
    sleep 2 # the program takes in its new place
    kill -"$signal" "$SIGNALLED"
    status=0
    for _ in $(seq 1 50); do kill -0 "$SIGNALLED" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$SIGNALLED" 2>/dev/null && fail "SIG$signal did not end the program"
    wait "$SIGNALLED" || status=$?
    [ "$status" = 0 ] || fail "after SIG$signal the program ended with status $status, not 0"
    [ "$(setting windowX)" = "$x" ] && [ "$(setting windowY)" = 70 ] \
        || fail "SIG$signal: position not kept: $(setting windowX),$(setting windowY) instead of $x,70"
    after="$(setting filterState)"
    [ -n "$after" ] && [ "$after" != "$before" ] || fail "SIG$signal: the sound was not saved"
    echo "ok: SIG$signal quit with status 0, saving the sound and the position $x,70"
done
# ------------------------------------------------------------------ 9. close over a save error
# Another program's file where the bank belongs: saving a program fails and a red box says so.
# The box holds the instrument's interface, not the window: its close button quits as ever.
BANK="$HOME/.config/Orvanta/Klavex/Klavex.programs"
start_app save-error
ERRORED=$APP_PID
wait_for_program Klavex 1
measure_window
before="$(setting filterState 2>/dev/null || true)"
click_editor 726 36 # next program: a sound to keep
cp "$BANK" "$WORK/bank.kept"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<SomethingElse/>\n' >"$BANK"
click_editor 654 36 # save the program
xdotool windowfocus --sync "$WIN"
sleep 1 # the name field takes the keys a moment after it opens
xdotool type --delay 50 "Unsaved"
xdotool key Return
sleep 1
shoot "$WORK/save-error.png" 512 300 1 1 # inside the box, below its text
red="$(convert "$WORK/save-error.png" -format '%[fx:int(255*p{0,0}.r)] %[fx:int(255*p{0,0}.g)]' info:)"
[ "${red%% *}" -gt 150 ] && [ "${red##* }" -lt 80 ] || fail "no red error box after the failed save (pixel $red)"
cp "$WORK/bank.kept" "$BANK" # what the user would mend meanwhile; the box stays up
click_close_button
for _ in $(seq 1 50); do kill -0 "$ERRORED" 2>/dev/null || break; sleep 0.2; done
kill -0 "$ERRORED" 2>/dev/null && fail "the close button did nothing while the save error showed"
status=0; wait "$ERRORED" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status after its close button over the save error"
after="$(setting filterState)"
[ -n "$after" ] && [ "$after" != "$before" ] || fail "the sound was not saved when closing over the save error"
echo "ok: the close button quit over the save error box, saving the sound"

echo "standalone end-to-end checks passed"
