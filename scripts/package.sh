#!/usr/bin/env bash
# Makes the Debian package klavex_<version>_<architecture>.deb (CPack, from the install rules in
# cmake/KlavexInstall.cmake) in BUILD_DIR/package, building what it holds first.
# Usage: scripts/package.sh [BUILD_DIR]   (default: build/)
# Install it with `sudo apt install ./klavex_<version>_amd64.deb`, remove it with `sudo apt remove klavex`.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"

"$ROOT/scripts/build.sh" "$BUILD" -- Klavex_LV2 Klavex_VST3 Klavex_Standalone klavex-render klavex_manual_page
(cd "$BUILD" && cpack --config CPackConfig.cmake > cpack.log) || { cat "$BUILD/cpack.log"; exit 1; }
ls "$BUILD"/package/klavex_*.deb
