#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a private Xvfb of 2560x1600 pixels at a Qt scale
# factor: on_xvfb.sh SCALE PROGRAM [ARGUMENTS]. Exit 77 when Xvfb is missing.
scale=${1:?usage: $0 SCALE PROGRAM [ARGUMENTS]}
shift
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# Xvfb writes the display number once it accepts clients.
tries=0
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ $tries -ge 200 ]; then
        echo "Xvfb did not start:"
        cat "$work/xvfb.log"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
# No session bus: the tests need none, and libdbus, left to look for one
# (autolaunch), keeps a buffer that the leak checker of a sanitizer build
# reports at exit.
DBUS_SESSION_BUS_ADDRESS=disabled: DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$@"
