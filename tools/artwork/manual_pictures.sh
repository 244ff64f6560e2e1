#!/usr/bin/env bash
# Makes the manual's pictures (resources/images/help_*.png) from screenshots of the running
# instrument's pages, each 1024 x 512 (the window's content):
#   manual_pictures.sh SHOTS_FOLDER OUTPUT_FOLDER
# SHOTS_FOLDER holds main.png, settings.png, device.png, about.png, menu.png (the main page with the
# file menu open) and programs.png (with the program list open); those present are used.
# docs/screenshots holds such a set. Needs ImageMagick's convert.
set -euo pipefail
shots="$1" out="$2"
mkdir -p "$out"

picture() {  # picture SOURCE NAME CROP(WxH+X+Y or "") WIDTH
    local source="$shots/$1.png" name="$2" crop="$3" width="$4"
    [ -f "$source" ] || { echo "skipped $name (no $1.png)"; return 0; }
    local args=()
    [ -n "$crop" ] && args+=(-crop "$crop" +repage)
    convert "$source" "${args[@]}" -resize "${width}x" -strip "$out/$name"
    echo "$name"
}

# Whole pages, scaled to fit the manual's column.
picture main help_main.png "" 800
picture settings help_settings.png "" 800
picture device help_device.png "" 800
picture about help_about.png "" 800
# Details of the main page at full size.
picture main help_programs.png 460x64+338+4 460
picture menu help_menu.png 460x500+338+4 460
picture programs help_program_list.png 420x420+338+4 420
picture main help_wah_amp.png 1004x112+10+134 800
picture main help_tone.png 576x262+30+238 576
picture main help_effects.png 428x270+596+238 428
