#!/usr/bin/env bash
# Installs what is missing, builds Klavex and runs every test:
#  1. the release build: unit tests, plug-in bundle checks, standalone start-up;
#  2. the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer;
#  3. the concurrency tests under ThreadSanitizer.
# Exits non-zero when any build step or test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/deps.sh"

times_file="$(mktemp)"
trap 'rm -f "$times_file"; if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi' EXIT

# One private virtual display for every interface test of the run (tests/scripts/with_display.sh
# would otherwise start one per test).
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 20 display_number <&"$displayfd" || true
    exec {displayfd}<&-
    if [ -n "${display_number:-}" ]; then
        export DISPLAY=":$display_number"
    fi
fi

# Each stage ends with its time: wall seconds and the CPU seconds (user + system) of everything it ran.
read_children_cpu() {
    # `times` must run in this shell (a subshell has no children of its own): its second line holds
    # the user and system time of the finished children, as 1m2.345s.
    times > "$times_file"
    children_cpu="$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] }; printf "%d", n }' "$times_file")"
}
read_children_cpu
stage_start_cpu=$children_cpu
stage_start_wall=$SECONDS
stage_done() {
    read_children_cpu
    echo "=== $1 took $((SECONDS - stage_start_wall)) s, $((children_cpu - stage_start_cpu)) CPU-s (user + system)"
    stage_start_wall=$SECONDS
    stage_start_cpu=$children_cpu
}

echo "=== release build and tests"
"$ROOT/scripts/build.sh" "$ROOT/build"
stage_done "release build"
(cd "$ROOT/build" && ctest --output-on-failure --timeout 900)
stage_done "release tests"

echo "=== AddressSanitizer + UndefinedBehaviorSanitizer"
# Of the interface test programs, only the files with tests this stage runs are compiled.
"$ROOT/scripts/build.sh" "$ROOT/build-asan" -DKLAVEX_SANITIZE=address \
    "-DKLAVEX_INTERFACE_TEST_FILTER=Fuzz|Concurrency|Shipped" -DKLAVEX_TEST_FILTER= \
    -- klavex_engine_tests klavex_effects_tests klavex_tests klavex_editor_tests klavex_ui_tests
stage_done "AddressSanitizer build"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 1800 -LE slow -E '^(plugin|standalone|renderer|artwork|install|package)_|NOT_BUILT|^(ui|editor)\.')
# Of the interface tests, those that feed damaged outside input or use threads: the rest drive
# animations and clicks against the clock, which the sanitizer's slowness would only make flaky.
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 1800 -R '^(ui|editor)\..*(Fuzz|Concurrency|Shipped)')
stage_done "AddressSanitizer tests"

echo "=== ThreadSanitizer (concurrency tests)"
# Only the files with concurrency tests are compiled. The framework is compiled with the checks
# too: the sanitizer must see every lock and atomic of the framework's threads, or it reports
# races that are none and misses those that are.
"$ROOT/scripts/build.sh" "$ROOT/build-tsan" -DKLAVEX_SANITIZE=thread -DKLAVEX_TEST_FILTER=Concurrency \
    -- klavex_engine_tests klavex_effects_tests klavex_tests klavex_editor_tests
stage_done "ThreadSanitizer build"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd "$ROOT/build-tsan" && ctest --output-on-failure --timeout 900 -R 'Concurrency')
stage_done "ThreadSanitizer tests"
