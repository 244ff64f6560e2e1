#!/usr/bin/env bash
# The pictures in resources/images (and with --app-icons, the desktop icons in resources/icons)
# must be exactly what the artwork generator paints.
# Usage: check_artwork.sh GENERATOR COMMITTED_FOLDER SCRATCH_FOLDER [--app-icons]
set -euo pipefail
generator="$1" committed="$2" scratch="$3" mode="${4:-}"

rm -rf "$scratch"
mkdir -p "$scratch"
"$generator" $mode "$scratch/pictures" > "$scratch/written.txt"

checked=0 failed=0
while read -r name; do
    checked=$((checked + 1))
    if ! cmp -s "$scratch/pictures/$name" "$committed/$name"; then
        echo "$committed/$name is not what klavex-artwork paints (run: klavex-artwork $mode $committed)"
        failed=$((failed + 1))
    fi
done < "$scratch/written.txt"

if [ "$checked" -eq 0 ]; then
    echo "klavex-artwork wrote no picture"
    exit 1
fi
echo "$checked pictures compared, $failed differ"

# A layout to preview that is no regular file (here an endless device) is refused unread.
if [ -z "$mode" ]; then
    if timeout 10 "$generator" --preview /dev/zero "$committed" MAIN "$scratch/preview.png" 2> "$scratch/refused.txt" \
        || ! grep -q "not a regular file" "$scratch/refused.txt"; then
        echo "klavex-artwork did not refuse /dev/zero as a layout: $(cat "$scratch/refused.txt")"
        failed=$((failed + 1))
    fi
fi
[ "$failed" -eq 0 ]
