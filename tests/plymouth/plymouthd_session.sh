#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs inside a private mount and network namespace (unshare -m -n): the
# root's themes and plymouthd.conf are bound over the system's, so that
# plymouthd, which has no root option, reads ours and the running system is
# left untouched; the network namespace gives this plymouthd a socket of its
# own, apart from any other test's.
#   plymouthd_session.sh ROOT MODE SHOTS K FRAME...
# Starts plymouthd in MODE (boot or shutdown) on $DISPLAY, shows the splash
# and takes screenshots into SHOTS until each stage is seen: two that each
# show one of the FRAMEs at K times 640x400 (in boot mode two different
# ones), then the text of a message below the picture, then a password
# prompt beneath it. Exits non-zero when a stage is not seen.
set -euo pipefail
root=$1
mode=$2
shots=$3
k=$4
shift 4
frames=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

mount --make-rprivate /
mount -t tmpfs glimmerly-run /run
mount --bind "$root/usr/share/plymouth/themes" /usr/share/plymouth/themes
mount --bind "$root/etc/plymouth/plymouthd.conf" /etc/plymouth/plymouthd.conf

# plymouthd shows a splash only when the kernel command line asks for one.
plymouthd --no-daemon --ignore-serial-consoles --mode="$mode" --kernel-command-line="splash" &
daemon=$!
ask=
finish() {
    [ -n "$ask" ] && kill "$ask" 2>/dev/null || true
    plymouth quit 2>/dev/null || kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
}
trap finish EXIT

for _ in $(seq 200); do
    plymouth --ping && break
    sleep 0.05
done
plymouth --ping
plymouth show-splash

# Plymouth's X11 window paints what the theme drew only when X events come
# in, as they do on a desktop; a small pointer move gives it one.
shoot() {
    xdotool mousemove 3 3 mousemove 4 4
    import -window root "$1"
}

frame_of() { /usr/bin/python3 "$here/shots.py" frame "$1" "$k" "${frames[@]}"; }
text_of() { /usr/bin/python3 "$here/shots.py" text "$1" "$k"; }

# Screenshots until `seen SHOT` succeeds, at most 100.
stage() {
    local name=$1
    for n in $(seq 100); do
        shoot "$shots/$name-$n.png"
        if seen "$shots/$name-$n.png"; then
            mv "$shots/$name-$n.png" "$shots/$name.png"
            return 0
        fi
        [ -n "${GLIMMERLY_KEEP_TEST_FILES:-}" ] || rm -f "$shots/$name-$n.png"
    done
    echo "FAIL: no screenshot showed the $name stage" >&2
    return 1
}

seen() { first=$(frame_of "$1") && [ "$first" -ge 0 ]; }
stage first
echo "first screenshot: frame $first"
if [ "$mode" = boot ]; then
    seen() { second=$(frame_of "$1") && [ "$second" -ge 0 ] && [ "$second" != "$first" ]; }
else
    seen() { second=$(frame_of "$1") && [ "$second" -ge 0 ]; }
fi
stage second
echo "second screenshot: frame $second"
[ "$(text_of "$shots/second.png")" = 0 ] || { echo "FAIL: text below the picture before any message" >&2; exit 1; }

plymouth display-message --text="Glimmerly says hello"
seen() { [ "$(frame_of "$1")" -ge 0 ] && message=$(text_of "$1") && [ "$message" -gt 0 ]; }
stage message
echo "message: $message bright pixels below the picture"

plymouth ask-for-password --prompt="Disk password" >/dev/null &
ask=$!
seen() { [ "$(frame_of "$1")" -ge 0 ] && prompt=$(text_of "$1") && [ "$prompt" -gt "$message" ]; }
stage password
echo "password prompt: $prompt bright pixels below the picture"
