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

# The compiler cache serves every clone of the project, wherever it lives: paths under the folder
# that holds the clone are hashed relative to the build folder, the build folder itself not at all.
# The sloppiness lets it cache files compiled with the precompiled framework header (whose own
# date is always newer than the files that include it); nothing here uses __DATE__ or __TIME__.
export CCACHE_BASEDIR="$ROOT/.." CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# The three configurations of the test command hold about 4 GB of objects: a smaller cache (5 GB is
# the default) would throw out the first configuration's while compiling the last.
if command -v ccache >/dev/null; then
    max_size="$(ccache --get-config max_size 2>/dev/null || echo 0)"
    case "$max_size" in
        *G) [ "${max_size%%[.G]*}" -ge 10 ] 2>/dev/null || export CCACHE_MAXSIZE=10G ;;
        *) export CCACHE_MAXSIZE=10G ;;
    esac
fi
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
