#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a still bitmap as LOGOW.SYS into a FAT16 disk image the way a
# user does, with the window program's real dialogs under a real window
# manager (Xvfb + openbox), driven by keys through xdotool: Choose on the
# static page, then Install on the logo page, its choice of screen, the
# image dialog, the question and the notice. mtools then reads the file
# back: 129,078 bytes equal to the bitmap; a second install keeps the
# first as LOGOW.BAK; the choice's other answer writes LOGOS.SYS.
# Usage: check-still-install.sh path/to/glimmerly. Exit 77: tools missing.
# GLIMMERLY_TEST_DISPLAY=N runs Xvfb on display :N; unset, on a free one.
set -u
program=${1:?usage: $0 path/to/glimmerly}
for tool in Xvfb openbox xdotool xprop mcopy mkfs.fat python3 cmp; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL $*"
    [ -f "$work/glimmerly.log" ] && { echo "the program printed:"; cat "$work/glimmerly.log"; }
    exit 1
}

# A portable copy keeps its settings beside itself, away from the user's.
cp "$program" "$work/glimmerly"
printf '[Settings]\nCanDo640x400=1\n' >"$work/glimmerly.INI"

# Two 320x400 256-colour bitmaps (bottom-up rows, a 40-byte header) of
# different pictures, and a FAT16 file system on a whole image.
python3 - "$work" <<'EOF'
import struct, sys
for name, step in (("first.bmp", 1), ("second.bmp", 3)):
    palette = b"".join(bytes((i, (i * 2) % 256, 255 - i, 0)) for i in range(256))
    pixels = bytes(((x + y) * step) % 256 for y in range(400) for x in range(320))
    info = struct.pack("<IiiHHIIiiII", 40, 320, 400, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(sys.argv[1] + "/" + name, "wb") as f:
        f.write(head + info + palette + pixels)
EOF
image=$work/win95.img
mkfs.fat -F 16 -C "$image" 20480 >/dev/null || fail "mkfs.fat could not make the image"

exec 3>"$work/display"
if [ -n "${GLIMMERLY_TEST_DISPLAY:-}" ]; then
    Xvfb ":$GLIMMERLY_TEST_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    echo "$GLIMMERLY_TEST_DISPLAY" >&3
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
fi
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -1 "$work/display")
for _ in $(seq 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done

# Keys to a window once it has the keyboard. The window manager names the
# active window before the X server has given it the input focus (a dialog
# just closed had it), and keys sent in between go nowhere: the wait is for
# the focus itself.
keys() {  # window, keys...
    local target=$1
    shift
    for _ in $(seq 5); do
        xdotool windowactivate "$target" 2>/dev/null
        for _ in $(seq 100); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$target" ] && break; sleep 0.05; done
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$target" ] && break
    done
    xdotool key --clearmodifiers "$@"
}

# A name typed into a file dialog: lower-case letters, digits and dots
# only, so that no Shift is needed (a busy X server can take a typed capital
# as a small letter), relative to the program's folder, where the dialogs open.
typed() {  # window, name
    keys "$1" ctrl+a
    xdotool type --clearmodifiers --delay 20 "$2"
}

# The newest visible window whose name matches ("" for none); for a message
# box of ours ("Glimmerly"), not the main window.
newest() {  # name-regex
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v "^${main:-none}\$" | tail -1
}
shown() {  # window: still on the screen
    xdotool getwindowname "$1" >/dev/null 2>&1 && xprop -id "$1" WM_STATE 2>/dev/null | grep -q Normal
}
alive() {  # what is waited for
    kill -0 "$app" 2>/dev/null || fail "the program ended while waiting for $1"
    [ -z "$(newest '^Glimmerly Error$')" ] || fail "an error box instead of $1"
}

# Every wait is bounded (a sanitizer build on a busy machine is slow);
# xdotool's own --sync waits have no end.
wait_window() {  # name-regex, what
    local deadline=$((SECONDS + 60))
    while [ $SECONDS -lt $deadline ]; do
        wid=$(newest "$1")
        [ -n "$wid" ] && return
        alive "$2"
        sleep 0.05
    done
    fail "no $2 in 60 s"
}

# Right after a dialog closes, the program may not yet hold its main window
# for the active one, and then a shortcut's keys find no window to act in:
# keys that should open a window are sent again while none has opened, and
# keys that should close one while it stays.
open_with() {  # name-regex, what, keys...
    local pattern=$1 what=$2 deadline=$((SECONDS + 60))
    shift 2
    while [ $SECONDS -lt $deadline ]; do
        keys "$main" "$@"
        for _ in $(seq 60); do
            wid=$(newest "$pattern")
            [ -n "$wid" ] && return
            alive "$what"
            sleep 0.05
        done
    done
    fail "no $what in 60 s"
}
answer() {  # window, what, keys...
    local window=$1 what=$2 deadline=$((SECONDS + 60))
    shift 2
    while [ $SECONDS -lt $deadline ]; do
        shown "$window" || return
        keys "$window" "$@"
        for _ in $(seq 60); do
            shown "$window" || return
            sleep 0.05
        done
    done
    fail "$what stayed open"
}

(cd "$work" && exec ./glimmerly) >"$work/glimmerly.log" 2>&1 &
app=$!
pids+=($app)
wait_window '^Glimmerly - Windows 95' "main window"
main=$wid
# The window may be made once more before it is framed.
for _ in $(seq 100); do xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' && break; sleep 0.05; done
main=
wait_window '^Glimmerly - Windows 95' "main window"
main=$wid

install_still() {  # bitmap, the choice's key (alt+w: LOGOW.SYS, alt+d: LOGOS.SYS)
    open_with '^Open Bitmap File' "Choose's dialog" alt+s alt+c
    local chooser=$wid
    typed "$chooser" "$(basename "$1")"
    answer "$chooser" "Choose's dialog" Return

    open_with '^Glimmerly$' "the choice of screen" alt+b alt+i
    answer "$wid" "the choice of screen" "$2"

    wait_window '^Install Logo into Disk Image' "the image dialog"
    local images=$wid
    typed "$images" "$(basename "$image")"
    answer "$images" "the image dialog" Return

    wait_window '^Glimmerly$' "the question"
    answer "$wid" "the question" Return
    wait_window '^Glimmerly$' "the notice"
    answer "$wid" "the notice" Return
}

status=0
check() {  # what, command...
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; status=1; fi
}
read_back() {  # name in the image, file
    rm -f "$2"
    MTOOLS_SKIP_CHECK=1 mcopy -n -i "$image" "::$1" "$2" 2>/dev/null
}

install_still "$work/first.bmp" alt+w
read_back LOGOW.SYS "$work/read.sys"
check "LOGOW.SYS is 129078 bytes" test "$(stat -c %s "$work/read.sys" 2>/dev/null)" = 129078
check "LOGOW.SYS is the first bitmap" cmp -s "$work/read.sys" "$work/first.bmp"

install_still "$work/second.bmp" alt+w
read_back LOGOW.SYS "$work/read.sys"
check "LOGOW.SYS is the second bitmap" cmp -s "$work/read.sys" "$work/second.bmp"
read_back LOGOW.BAK "$work/read.bak"
check "LOGOW.BAK keeps the first" cmp -s "$work/read.bak" "$work/first.bmp"

# The other still screen, by its own letter.
install_still "$work/first.bmp" alt+d
read_back LOGOS.SYS "$work/read.sys"
check "LOGOS.SYS is the first bitmap" cmp -s "$work/read.sys" "$work/first.bmp"
read_back LOGOW.SYS "$work/read.sys"
check "LOGOW.SYS is still the second" cmp -s "$work/read.sys" "$work/second.bmp"

keys "$main" ctrl+q
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
exit $status
