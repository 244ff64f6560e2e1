#!/usr/bin/env bash
# Validates the LV2 bundle's metadata against the LV2 schemas and loads it the way a host does.
set -euo pipefail
BUNDLE="$1"
test -f "$BUNDLE/manifest.ttl"
test -f "$BUNDLE/libKlavex.so"

URI=$(grep -o '<https://[^>]*klavex>' "$BUNDLE/manifest.ttl" | head -n 1 | tr -d '<>')
test -n "$URI"

# Validate against the LV2 standard's own schemas (those of the lv2-dev package), not every
# bundle installed on the machine: other plug-ins' data has complaints of its own. Only complaints
# about Klavex's resources count. The framework's TTL generator is known to produce four kinds of
# complaints that hosts accept (enumeration hints on patch parameters, doap fields on the plugin
# without an explicit doap:Project type, feature URIs of the UI without a type, the preset's state
# property); anything else fails the check.
SCHEMAS=$(dpkg-query -L lv2-dev | grep '\.ttl$' | sort)
if [ -z "$SCHEMAS" ]; then
    echo "no LV2 schemas found: is lv2-dev installed?"
    exit 1
fi
OUT=$(sord_validate $SCHEMAS "$BUNDLE"/*.ttl 2>&1 || true)
ERRORS=$(echo "$OUT" | awk '/^error:/{if (e) print e; e=$0; next} /^ /{e=e" "$0} END{if (e) print e}' \
    | grep -F "$URI" || true)
UNEXPECTED=$(echo "$ERRORS" | grep -v -E \
    -e 'Subject not in domain <http://lv2plug.in/ns/lv2core#Port> .*:(btn|cmb)_[A-Za-z]+ .*#portProperty .*#enumeration' \
    -e 'Subject not in domain <http://usefulinc.com/ns/doap#Project> .*doap#(maintainer|release)' \
    -e 'Object not in range <http://lv2plug.in/ns/lv2core#(Feature|ExtensionData)> .*:UI' \
    -e '(Use of undefined property|has no label).*:Program' \
    -e '^$' || true)
if [ -n "$UNEXPECTED" ]; then
    echo "sord_validate reported:"; echo "$UNEXPECTED"
    exit 1
fi
echo "$OUT" | grep -q "checked [0-9]* restrictions"

# The maker's homepage and e-mail are real addresses: an empty <> would resolve to the bundle's
# own folder, which hosts then show as both.
MAKER=$(cat "$BUNDLE"/*.ttl)
if echo "$MAKER" | grep -E -q 'foaf:(homepage|mbox)[[:space:]]*<>'; then
    echo "empty foaf:homepage or foaf:mbox in the bundle's metadata"; exit 1
fi
echo "$MAKER" | grep -E -q 'foaf:homepage[[:space:]]*<https://[^>]+>' || { echo "no foaf:homepage"; exit 1; }
echo "$MAKER" | grep -E -q 'foaf:mbox[[:space:]]*<mailto:[^@>]+@[^>]+>' || { echo "no foaf:mbox"; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
cp -r "$BUNDLE" "$TMP/"
INFO=$(LV2_PATH="$TMP:/usr/lib/lv2" lv2info "$URI")
echo "$INFO" | grep -q "Name:.*Klavex"
echo "$INFO" | grep -q "Class:.*Instrument Plugin"
# Two audio outputs, no audio input (hosts that do not read the class would take the plug-in for an
# effect), and a MIDI-capable atom input, as a host sees them.
[ "$(echo "$INFO" | grep -c 'lv2core#AudioPort')" -eq 2 ] || { echo "not two audio ports"; exit 1; }
[ "$(echo "$INFO" | grep -c 'Symbol:[[:space:]]*audio_out_')" -eq 2 ] || { echo "not two audio outputs"; exit 1; }
grep -q "midi:MidiEvent" "$BUNDLE/dsp.ttl"
echo "LV2 bundle valid: $URI"
