#!/usr/bin/env bash
# Installs Klavex (building it first if needed) for the current user, or system-wide under a prefix.
#
#   scripts/install.sh [--build DIR]                  for you alone, no root needed:
#       ~/.lv2/Klavex.lv2, ~/.vst3/Klavex.vst3, ~/.local/bin/klavex and klavex-render,
#       the desktop entry and icons under ~/.local/share
#   scripts/install.sh --prefix DIR [--build DIR]     under DIR (e.g. /usr/local, as root):
#       DIR/lib/lv2, DIR/lib/vst3, DIR/bin, DIR/share/applications, DIR/share/icons/hicolor, ...
#   scripts/install.sh --uninstall [--prefix DIR]     removes exactly what the install put there
#   --no-build                                         installs what the build folder holds as it is
#
# The CMake install rules (cmake/KlavexInstall.cmake) say what goes where: the files are installed
# into a scratch folder first, then copied to their places, and the list of what was copied (and
# of the folders made for it) is kept in share/klavex/installed-files under the programs' prefix,
# which --uninstall reads. The data folder (~/.config/Orvanta/Klavex: options, program bank) is the
# user's and is never touched.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; }

prefix="" uninstall=0 build="$ROOT/build" no_build=0
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) [ $# -ge 2 ] || { usage >&2; exit 2; }; prefix="$2"; shift 2 ;;
        --prefix=*) prefix="${1#--prefix=}"; shift ;;
        --build) [ $# -ge 2 ] || { usage >&2; exit 2; }; build="$2"; shift 2 ;;
        --uninstall) uninstall=1; shift ;;
        --no-build) no_build=1; shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "install.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
done

# Where each top folder of the install rules goes: with a prefix, everything under it; for the
# user, the plug-ins where hosts look in a home folder and the rest under ~/.local.
if [ -n "$prefix" ]; then
    mkdir -p "$prefix"
    prefix="$(cd "$prefix" && pwd)"
    programs_root="$prefix" lv2_dir="$prefix/lib/lv2" vst3_dir="$prefix/lib/vst3"
else
    [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
    programs_root="$HOME/.local" lv2_dir="$HOME/.lv2" vst3_dir="$HOME/.vst3"
fi
manifest="$programs_root/share/klavex/installed-files"

target_of() { # a path relative to the install rules' prefix -> where it goes
    case "$1" in
        lib/lv2/*) echo "$lv2_dir/${1#lib/lv2/}" ;;
        lib/vst3/*) echo "$vst3_dir/${1#lib/vst3/}" ;;
        *) echo "$programs_root/$1" ;;
    esac
}

if [ "$uninstall" -eq 1 ]; then
    if [ ! -f "$manifest" ]; then
        echo "install.sh: nothing to uninstall ($manifest not found)" >&2
        exit 1
    fi
    mapfile -t entries < "$manifest"
    # Files first, then the folders the install made, deepest first, each only if it is empty.
    for entry in "${entries[@]}"; do
        case "$entry" in file\ *) rm -f -- "${entry#file }" ;; esac
    done
    rm -f -- "$manifest"
    printf '%s\n' "${entries[@]}" | sed -n 's/^dir //p' | sort -r | while IFS= read -r dir; do
        rmdir -- "$dir" 2>/dev/null || true
    done
    echo "Klavex uninstalled (${lv2_dir}, ${vst3_dir}, ${programs_root})"
    exit 0
fi

# Build what is installed; the build tool leaves what is up to date alone.
if [ "$no_build" -eq 0 ]; then
    "$ROOT/scripts/build.sh" "$build" -- Klavex_LV2 Klavex_VST3 Klavex_Standalone klavex-render
    if cmake --build "$build" --target help 2>/dev/null | grep -q 'klavex_manual_page'; then
        cmake --build "$build" --target klavex_manual_page
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/stage" > /dev/null

# What an earlier install left is replaced; its folders stay recorded.
: > "$work/manifest"
if [ -f "$manifest" ]; then
    echo "Klavex is already installed here: replacing it"
    grep '^dir ' "$manifest" >> "$work/manifest" || true
fi
# Folders that do not exist yet are recorded, so that --uninstall removes them again.
record_new_dirs() {
    local dir="$1"
    while [ ! -d "$dir" ]; do
        echo "dir $dir" >> "$work/manifest"
        dir="$(dirname "$dir")"
    done
}
record_new_dirs "$(dirname "$manifest")"

while IFS= read -r relative; do
    target="$(target_of "$relative")"
    record_new_dirs "$(dirname "$target")"
    mkdir -p "$(dirname "$target")"
    cp -P --preserve=mode -- "$work/stage/$relative" "$target"
    echo "file $target" >> "$work/manifest"
done < <(cd "$work/stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)

# The desktop entry names the program by its full path: ~/.local/bin is not on every PATH.
desktop="$programs_root/share/applications/klavex.desktop"
if [ -f "$desktop" ]; then
    sed -i "s|^Exec=klavex\$|Exec=$programs_root/bin/klavex|" "$desktop"
fi

mkdir -p "$(dirname "$manifest")"
sort -u "$work/manifest" > "$manifest"

echo "Klavex installed:"
echo "  LV2 plug-in   $lv2_dir/Klavex.lv2"
echo "  VST3 plug-in  $vst3_dir/Klavex.vst3"
echo "  programs      $programs_root/bin/klavex, $programs_root/bin/klavex-render"
echo "  uninstall     bash scripts/install.sh --uninstall${prefix:+ --prefix $prefix}"
