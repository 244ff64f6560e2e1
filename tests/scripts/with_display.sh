#!/usr/bin/env bash
# Runs a command with an X display: the current one if $DISPLAY is set, a private virtual one
# otherwise (interface tests create windows, fonts and tooltips).
if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
