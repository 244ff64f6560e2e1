# Sourced by the scripts that run the LV2 plug-in in a real host: jalv on a private JACK server
# with the dummy driver (no sound card). Gives WORK, a temporary folder with an "lv2" folder and a
# home of its own (HOME points there), and PIDS, the processes ended when the script exits.
WORK=$(mktemp -d)
PIDS=()
# The clients go first and the server last: a server stopped under its clients can die without
# freeing its slot in JACK's registry of servers.
cleanup() {
    exec 3>&- 2>/dev/null || true
    local i
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
        kill "${PIDS[$i]}" 2>/dev/null || true
        wait "${PIDS[$i]}" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/lv2" "$WORK/home"
export HOME="$WORK/home" JACK_NO_AUDIO_RESERVATION=1

# start_private_jack NAME RATE PERIOD: a JACK server of that name, made the default one.
start_private_jack() {
    export JACK_DEFAULT_SERVER="$1"
    jackd --no-realtime -n "$1" -d dummy -r "$2" -p "$3" >"$WORK/jackd.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 1 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.2; done
}

# start_host COMMAND...: runs a jalv host in the background (its PID in HOST_PID, its output in
# $WORK/host.log). jalv leaves when its console reaches end of input, so the script holds the
# console open through a pipe until it exits.
start_host() {
    mkfifo "$WORK/console"
    "$@" <"$WORK/console" >"$WORK/host.log" 2>&1 &
    HOST_PID=$!
    PIDS+=($HOST_PID)
    exec 3>"$WORK/console"
}

# wait_for_port PATTERN: until a JACK port matching the extended regular expression exists.
wait_for_port() {
    for _ in $(seq 1 150); do jack_lsp 2>/dev/null | grep -Eq "$1" && return 0; sleep 0.2; done
    echo "no JACK port matches $1"
    cat "$WORK/host.log"
    exit 1
}
