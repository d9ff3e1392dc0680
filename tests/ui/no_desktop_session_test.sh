#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program started without a desktop session (no DISPLAY, no
# WAYLAND_DISPLAY, a DISPLAY nobody answers, or a Wayland socket left
# behind by a compositor that is gone) says what it needs and where the file
# work goes on, and exits with 1 instead of aborting.
set -u
program=$1
fail=0
check() {
    what=$1
    shift
    out=$(env -i PATH=/usr/bin:/bin HOME="${TMPDIR:-/tmp}" "$@" "$program" 2>&1)
    rc=$?
    if [ "$rc" -ne 1 ]; then
        echo "$what: exit $rc, expected 1"; fail=1
    fi
    for text in "needs an X11 or Wayland desktop session" "glimmerly-cli --help"; do
        case $out in
        *"$text"*) ;;
        *) echo "$what: the message lacks \"$text\": $out"; fail=1 ;;
        esac
    done
    case $out in
    *"platform plugin"*|*Reinstalling*) echo "$what: Qt's own message came through: $out"; fail=1 ;;
    esac
}
check "no display variable"
check "a display nobody answers" DISPLAY=:87654

# A private runtime folder: one socket file nobody listens on, one name
# with no file at all.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/glw-dead" 2>/dev/null ||
    : >"$runtime/glw-dead"
for name in glw-dead glw-missing; do
    check "a dead Wayland display ($name)" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$name
    case $out in
    *"\"$name\" does not answer"*) ;;
    *) echo "dead Wayland display ($name): the message does not name it: $out"; fail=1 ;;
    esac
done
check "Wayland asked for by hand, its socket dead" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=glw-dead \
    QT_QPA_PLATFORM=wayland
exit $fail
