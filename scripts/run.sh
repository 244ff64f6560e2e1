#!/usr/bin/env bash
# Installs what is missing, builds Klavex and starts the standalone instrument.
# Without a display it starts under a virtual one (xvfb-run), so it can be tried headless.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh" "$ROOT/build" -- Klavex_Standalone
APP="$(find "$ROOT/build/Klavex_artefacts" -path '*Standalone/Klavex' -type f | head -n 1)"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$APP" "$@"
fi
exec "$APP" "$@"
