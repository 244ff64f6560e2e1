#!/usr/bin/env bash
# Configures and builds Klavex into build/ (or $1, with extra CMake arguments after it).
# Usage: scripts/build.sh [BUILD_DIR [CMAKE_ARGS...] [-- TARGETS...]]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${1:-$ROOT/build}"
shift || true

CMAKE_ARGS=()
TARGETS=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; TARGETS=("$@"); break; fi
    CMAKE_ARGS+=("$1"); shift
done

export CCACHE_BASEDIR="$ROOT/.." CCACHE_NOHASHDIR=true
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" "${CMAKE_ARGS[@]}"
JOBS="$(nproc 2>/dev/null || echo 2)"
if [ ${#TARGETS[@]} -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j"$JOBS" --target "${TARGETS[@]}"
else
    cmake --build "$BUILD_DIR" -j"$JOBS"
fi
