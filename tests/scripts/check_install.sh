#!/usr/bin/env bash
# scripts/install.sh end to end, on the build as it is: into an empty prefix (what goes where,
# lv2ls finds the plug-in there, the programs run, `cmake --install` puts the same files in the
# same places) and for a scratch user (~/.lv2, ~/.vst3, ~/.local); each uninstall leaves the
# prefix or home folder as empty as it was, the user's data folder untouched.
# Usage: check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1" build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$1"; failed=1; }
install() { bash "$source_dir/scripts/install.sh" --no-build --build "$build" "$@" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; exit 1; }; }
uri="https://orvanta.com/plugins/klavex"

# --- into an empty prefix
prefix="$work/prefix"
mkdir -p "$prefix"
install --prefix "$prefix"
for path in lib/lv2/Klavex.lv2/manifest.ttl lib/lv2/Klavex.lv2/dsp.ttl lib/lv2/Klavex.lv2/libKlavex.so \
    lib/vst3/Klavex.vst3/Contents/x86_64-linux/Klavex.so bin/klavex bin/klavex-render \
    share/applications/klavex.desktop share/man/man1/klavex-render.1.gz share/doc/klavex/copyright \
    share/icons/hicolor/16x16/apps/klavex.png share/icons/hicolor/48x48/apps/klavex.png \
    share/icons/hicolor/256x256/apps/klavex.png; do
    [ -e "$prefix/$path" ] || fail "not installed: $path"
done
for program in klavex klavex-render; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not executable"
done
LV2_PATH="$prefix/lib/lv2" lv2ls | grep -qx "$uri" || fail "lv2ls does not find $uri under the prefix"
"$prefix/bin/klavex-render" --help | grep -q "^Usage: klavex-render" || fail "the installed klavex-render does not run"
grep -qx "Exec=$prefix/bin/klavex" "$prefix/share/applications/klavex.desktop" \
    || fail "the desktop entry does not start $prefix/bin/klavex"
zcat "$prefix/share/man/man1/klavex-render.1.gz" > "$work/manual.1"
grep -q '^\\fB\\-\\-program\\fR' "$work/manual.1" || fail "the manual page lacks the options"
# The icon at each size is a PNG picture of that size.
for size in 16 32 48 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/klavex.png" | grep -q "PNG image data, $size x $size" \
        || fail "icon ${size}x${size} is not a ${size}-pixel PNG"
done

# The install rules alone put the same files in the same places (the script adds its list).
cmake --install "$build" --prefix "$work/rules" > /dev/null
diff <(cd "$work/rules" && find . -type f | sort) \
     <(cd "$prefix" && find . -type f ! -path ./share/klavex/installed-files | sort) \
    || fail "cmake --install and install.sh --prefix put different files"

bash "$source_dir/scripts/install.sh" --uninstall --prefix "$prefix" > /dev/null
left="$(cd "$prefix" && find . -mindepth 1)"
[ -z "$left" ] || fail "uninstalling left in the prefix: $left"

# --- for a user, whose folders exist already and hold a plug-in and data of their own
home="$work/home"
mkdir -p "$home/.lv2/Other.lv2" "$home/.config/Orvanta/Klavex" "$home/.local/bin"
echo "# another plug-in" > "$home/.lv2/Other.lv2/manifest.ttl"
echo "bank" > "$home/.config/Orvanta/Klavex/Klavex.programs"
before="$(cd "$home" && find . | sort)"
HOME="$home" install
for path in .lv2/Klavex.lv2/manifest.ttl .vst3/Klavex.vst3/Contents/x86_64-linux/Klavex.so .local/bin/klavex \
    .local/bin/klavex-render .local/share/applications/klavex.desktop .local/share/icons/hicolor/64x64/apps/klavex.png; do
    [ -e "$home/$path" ] || fail "not installed for the user: ~/$path"
done
LV2_PATH="$home/.lv2" lv2ls | grep -qx "$uri" || fail "lv2ls does not find $uri in ~/.lv2"
HOME="$home" bash "$source_dir/scripts/install.sh" --uninstall > /dev/null
after="$(cd "$home" && find . | sort)"
[ "$before" = "$after" ] || fail "uninstalling for the user did not restore the home folder: $(diff <(echo "$before") <(echo "$after"))"
[ "$(cat "$home/.config/Orvanta/Klavex/Klavex.programs")" = bank ] || fail "the data folder was touched"

[ "$failed" -eq 0 ] && echo "install and uninstall: prefix and user folders as they were"
exit "$failed"
