# Sourced by the end-to-end checks after they made their work folder $WORK: the processes a
# check starts go into PIDS and are ended on exit, when $WORK is removed too (kept when KEEP_E2E
# is set); `fail` names the failure and shows the end of every log in $WORK.
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ -n "${KEEP_E2E:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

fail() {
    echo "FAIL: $*"
    for log in "$WORK"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done
    exit 1
}
