#!/usr/bin/env bash
# Compiler launcher of the AddressSanitizer build: a file of the framework's modules (under the
# folder given first) is compiled without the sanitizer's flags, so that its command is the very
# command of the release build and the compiler cache hands back the release build's object: the
# framework is compiled once, not once more with checks that only ever look at its own code. The
# program's own files keep every check, and the sanitizer's run-time library still watches every
# allocation and free of the framework (double frees, leaks, frees of memory it did not allocate).
# Every other file is compiled as given. The launcher after the folder (ccache), if any, is used.
# Usage: compile_framework_uninstrumented.sh FRAMEWORK_DIR [LAUNCHER] COMPILER ARGS...
set -euo pipefail
framework_dir="$1"
shift
launcher=()
if [ "$(basename "$1")" = "ccache" ]; then
    launcher=("$1")
    shift
fi

is_framework_file=false
for arg in "$@"; do
    case "$arg" in
        "$framework_dir"/*.cpp | "$framework_dir"/*.c) is_framework_file=true ;;
    esac
done

if [ "$is_framework_file" = false ]; then
    exec "${launcher[@]}" "$@"
fi

args=()
for arg in "$@"; do
    case "$arg" in
        -fsanitize=* | -fno-sanitize-recover=* | -fno-omit-frame-pointer) ;;
        *) args+=("$arg") ;;
    esac
done
exec "${launcher[@]}" "${args[@]}"
