#!/usr/bin/env bash
# Installs what is missing, builds Klavex and runs every test:
#  1. the release build: unit tests, plug-in bundle checks, standalone start-up;
#  2. the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer;
#  3. the concurrency tests under ThreadSanitizer.
# Exits non-zero when any build step or test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/deps.sh"

# One private virtual display for every interface test of the run (tests/scripts/with_display.sh
# would otherwise start one per test).
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    exec {displayfd}<> <(:)
    Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
    read -r -t 20 display_number <&"$displayfd" || true
    exec {displayfd}<&-
    if [ -n "${display_number:-}" ]; then
        export DISPLAY=":$display_number"
    fi
fi

echo "=== release build and tests"
"$ROOT/scripts/build.sh" "$ROOT/build"
(cd "$ROOT/build" && ctest --output-on-failure --timeout 900)

echo "=== AddressSanitizer + UndefinedBehaviorSanitizer"
"$ROOT/scripts/build.sh" "$ROOT/build-asan" -DKLAVEX_SANITIZE=address \
    -- klavex_engine_tests klavex_effects_tests klavex_tests klavex_editor_tests klavex_ui_tests
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 1800 -LE slow -E '^(plugin|standalone|renderer|artwork)_|NOT_BUILT|^(ui|editor)\.')
# Of the interface tests, those that feed damaged outside input or use threads: the rest drive
# animations and clicks against the clock, which the sanitizer's slowness would only make flaky.
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 1800 -R '^(ui|editor)\..*(Fuzz|Concurrency|Shipped)')

echo "=== ThreadSanitizer (concurrency tests)"
"$ROOT/scripts/build.sh" "$ROOT/build-tsan" -DKLAVEX_SANITIZE=thread \
    -- klavex_engine_tests klavex_effects_tests klavex_tests klavex_editor_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd "$ROOT/build-tsan" && ctest --output-on-failure --timeout 900 -R 'Concurrency')
