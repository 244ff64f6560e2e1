#!/usr/bin/env bash
# The Debian package: made with scripts/package.sh, its contents and control fields checked with
# dpkg-deb. As root in CI (CI=true) it is also installed with apt, klavex-render run from
# /usr/bin, and removed again, leaving none of its files.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1" build="$2"
failed=0
fail() { echo "$1"; failed=1; }

rm -f "$build"/package/klavex_*.deb
(cd "$build" && cpack --config CPackConfig.cmake > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$build/package/klavex_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$build/package"; exit 1; }

contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')"
for path in /usr/lib/lv2/Klavex.lv2/manifest.ttl /usr/lib/lv2/Klavex.lv2/dsp.ttl /usr/lib/lv2/Klavex.lv2/libKlavex.so \
    /usr/lib/vst3/Klavex.vst3/Contents/x86_64-linux/Klavex.so /usr/bin/klavex /usr/bin/klavex-render \
    /usr/share/applications/klavex.desktop /usr/share/icons/hicolor/48x48/apps/klavex.png \
    /usr/share/icons/hicolor/256x256/apps/klavex.png /usr/share/man/man1/klavex-render.1.gz \
    /usr/share/doc/klavex/copyright; do
    echo "$contents" | grep -qx "$path" || fail "the package lacks $path"
done
outside="$(echo "$contents" | grep -v '^/usr/' | grep -v '^/$' || true)"
[ -z "$outside" ] || fail "the package has files outside /usr: $outside"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print }' | grep -q . && fail "files not owned by root in the package"

info="$(dpkg-deb -I "$deb")"
for field in "Package: klavex" "Version: $version" "Architecture: amd64" "Section: sound"; do
    echo "$info" | grep -q "^ $field\$" || fail "control field missing: $field"
done
depends="$(echo "$info" | sed -n 's/^ Depends: //p')"
for library in libc6 libstdc++6 libfreetype6 libasound2 libsamplerate0 libx11-6 libxext6 libxrandr2 libxinerama1 libxcursor1; do
    echo "$depends" | grep -q "\b$library\b" || fail "Depends lacks $library: $depends"
done
# Stripped: no debugging sections in the programs.
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
file "$tmp/usr/bin/klavex-render" | grep -q "stripped" && ! file "$tmp/usr/bin/klavex-render" | grep -q "not stripped" \
    || fail "klavex-render is not stripped in the package"

if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "$deb" > "$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; exit 1; }
    /usr/bin/klavex-render --help | grep -q "^Usage: klavex-render" || fail "/usr/bin/klavex-render --help failed"
    LV2_PATH=/usr/lib/lv2 lv2ls | grep -qx "https://orvanta.com/plugins/klavex" || fail "lv2ls does not find the installed plug-in"
    apt-get remove -y -qq klavex > "$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; exit 1; }
    for path in /usr/bin/klavex /usr/bin/klavex-render /usr/lib/lv2/Klavex.lv2 /usr/lib/vst3/Klavex.vst3; do
        [ ! -e "$path" ] || fail "$path left after apt remove"
    done
    echo "installed with apt, ran /usr/bin/klavex-render --help, removed"
fi
[ "$failed" -eq 0 ] && echo "package $(basename "$deb"): contents and dependencies as expected"
exit "$failed"
