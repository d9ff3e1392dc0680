#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Places the window program under a real window manager (Xvfb + openbox)
# and compares where the main window's outer frame lands with the placement
# arithmetic: centred by the frame's size on the first start, pulled back by
# it from a stored place past the edges, and saved as the frame's corner;
# a place a Wayland session left opens with its title bar on the screen.
# Also checks how the window manager sees the window (a normal window that
# minimises, neither maximises nor resizes, and is transient for nothing).
# Usage: check-frame-placement.sh path/to/glimmerly. Exit 77: tools missing.
set -u
program=${1:?usage: $0 path/to/glimmerly}
for tool in Xvfb openbox xdotool xprop xwininfo; do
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

# A portable copy keeps its settings beside itself, away from the user's.
cp "$program" "$work/glimmerly"
ini=$work/glimmerly.INI
printf '[Settings]\nCanDo640x400=1\n' >"$ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.05; done
if ! [ -s "$work/display" ]; then
    echo "FAIL Xvfb did not start in 30 s:"; cat "$work/xvfb.log"; exit 1
fi
export DISPLAY=:$(head -1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# Bounded, and told: without a window manager no window is ever framed.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 600); do wm_up && break; sleep 0.05; done
if ! wm_up; then
    echo "FAIL openbox did not start in 30 s:"; cat "$work/openbox.log"; exit 1
fi

fail=0
expect() {  # what, got, wanted
    if [ "$2" != "$3" ]; then echo "FAIL $1: got $2, expected $3"; fail=1; else echo "ok   $1: $2"; fi
}

# Starts the program, waits until the window manager has framed it and the
# program has had its chance to place it again, and reads the frame.
# On a busy machine (a sanitizer build beside other builds) the window may
# take long to appear, and a window found early may be made again before it
# is framed: the search is repeated, bounded, until a framed window exists.
# (xprop and xwininfo given no window wait for a mouse click, so they are
# only ever asked about a window that was found.)
find_framed_window() {
    wid=
    local deadline=$((SECONDS + 90)) candidate
    while [ $SECONDS -lt $deadline ]; do
        candidate=$(xdotool search --onlyvisible --name '^Glimmerly - Windows 95' 2>/dev/null | tail -1)
        if [ -n "$candidate" ] && xprop -id "$candidate" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; then
            wid=$candidate
            return
        fi
        if ! kill -0 "$app" 2>/dev/null; then
            wait "$app"
            echo "FAIL the program ended (exit $?) before its window was framed; it printed:"
            cat "$work/glimmerly.log"
            exit 1
        fi
        sleep 0.1
    done
    echo "FAIL no framed window in 90 s; the program printed:"
    cat "$work/glimmerly.log"
    echo "windows of that name: $(xdotool search --name '^Glimmerly' 2>/dev/null | tr '\n' ' ')"
    echo "openbox printed:"
    cat "$work/openbox.log"
    exit 1
}

start() {
    "$work/glimmerly" >"$work/glimmerly.log" 2>&1 &
    app=$!
    pids+=($app)
    find_framed_window
    sleep 1.5
    if ! xwininfo -id "$wid" >/dev/null 2>&1; then
        find_framed_window
        sleep 1.5
    fi
    local info extents
    info=$(xwininfo -id "$wid")
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r fl fr ft fb <<<"$extents"
    if ! [[ "$fl$fr$ft$fb" =~ ^[0-9]+$ ]]; then
        echo "FAIL the window manager took the window's frame extents away: $extents"
        exit 1
    fi
    cx=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    cy=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    cw=$(awk '/Width:/ {print $2}' <<<"$info")
    ch=$(awk '/Height:/ {print $2}' <<<"$info")
    frameLeft=$((cx - fl)); frameTop=$((cy - ft))
    frameWidth=$((cw + fl + fr)); frameHeight=$((ch + ft + fb))
}

# Closes the window as a user would (Alt+F4 once it is active). Alt+F4 is
# asked again only while the window is still there: once it has gone, the
# program may take its time to end (the leak check of a sanitizer build),
# and a key sent then could reach the window manager late and close the
# next start's window. xdotool's own --sync waits have no end, so every wait
# here is bounded.
stop() {
    for _ in $(seq 5); do
        xwininfo -id "$wid" >/dev/null 2>&1 || break
        xdotool windowactivate "$wid" 2>/dev/null
        for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$wid" ] && break; sleep 0.05; done
        xdotool key --window "$wid" --clearmodifiers alt+F4 2>/dev/null
        for _ in $(seq 200); do xwininfo -id "$wid" >/dev/null 2>&1 || break; sleep 0.05; done
    done
    for _ in $(seq 1200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$app" 2>/dev/null; then
        echo "FAIL the program did not end in 60 s after Alt+F4"
        exit 1
    fi
    wait "$app" 2>/dev/null
    # xdotool's --clearmodifiers can leave Alt (or F4) down once the window
    # it typed to is gone; the next window to get the focus would then be
    # closed by it.
    xdotool keyup alt F4 2>/dev/null
}

start
echo "frame ${frameWidth}x${frameHeight} (extents $fl $fr $ft $fb)"
expect "centred by the frame" "$frameLeft,$frameTop" "$(((1024 - frameWidth) / 2)),$(((768 - frameHeight) / 2))"
expect "window type" "$(xprop -id "$wid" _NET_WM_WINDOW_TYPE | sed 's/.*= //')" "_NET_WM_WINDOW_TYPE_NORMAL"
expect "transient for" "$(xprop -id "$wid" WM_TRANSIENT_FOR | grep -c 'window id')" "0"
actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
expect "may minimise" "$(grep -c _NET_WM_ACTION_MINIMIZE <<<"$actions")" "1"
expect "may not maximise" "$(grep -c _NET_WM_ACTION_MAXIMIZE <<<"$actions")" "0"
expect "may not resize" "$(grep -c _NET_WM_ACTION_RESIZE <<<"$actions")" "0"
expect "has an icon" "$(xprop -id "$wid" _NET_WM_ICON | head -c 40 | grep -c CARDINAL)" "1"
xdotool windowmove "$wid" 100 120 2>/dev/null
for _ in $(seq 600); do
    movedX=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print $4}')
    movedY=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ {print $4}')
    [ "$movedX,$movedY" != "$cx,$cy" ] && break
    sleep 0.05
done
stop
savedLeft=$(sed -n '/^\[MainForm\]/,/^\[/s/^Left=//p' "$ini")
savedTop=$(sed -n '/^\[MainForm\]/,/^\[/s/^Top=//p' "$ini")
expect "saved as the frame's corner" "$savedLeft,$savedTop" "$((movedX - fl)),$((movedY - ft))"

# A stored place past the right and bottom edges: pulled back by the frame.
sed -i "s/^Left=.*/Left=1000/; s/^Top=.*/Top=700/" "$ini"
start
expect "pulled back by the frame" "$frameLeft,$frameTop" "$((1024 - frameWidth - 1)),$((768 - frameHeight - 1))"
expect "frame inside the screen" "$((frameTop + frameHeight <= 768 && frameLeft + frameWidth <= 1024))" "1"
stop

# Places a Wayland session stored (it cannot know them; weston's -3,-30,
# sway's 0,0): on X11 the title bar is on the screen, the Left kept. A Left
# of -50 stays -50, as a monitor may sit to the left.
for place in "-3 -30 -3 0" "0 0 0 0" "-50 100 -50 100"; do
    read -r storedLeft storedTop wantLeft wantTop <<<"$place"
    sed -i "s/^Left=.*/Left=$storedLeft/; s/^Top=.*/Top=$storedTop/" "$ini"
    start
    expect "stored $storedLeft,$storedTop: opens at" "$frameLeft,$frameTop" "$wantLeft,$wantTop"
    expect "stored $storedLeft,$storedTop: title bar on the screen" "$((frameTop >= 0 && frameTop + ft <= 768))" "1"
    stop
done
exit $fail
