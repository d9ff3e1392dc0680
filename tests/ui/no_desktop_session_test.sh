#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program started without a desktop session (no DISPLAY, no
# WAYLAND_DISPLAY, or a DISPLAY nobody answers) says what it needs and
# where the file work goes on, and exits with 1 instead of aborting.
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
exit $fail
