#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The theme as Plymouth itself shows it: a theme made from a generated logo
# is installed into a throwaway root with --install --root, and plymouthd
# runs on that root's theme and configuration (in a private namespace, see
# plymouthd_session.sh) under Xvfb with Plymouth's X11 renderer and a window
# manager. Its screenshots must be frames of glimmerly-cli frame at the
# scale the theme promises, the later one another frame; at shutdown the
# --wait screen; messages and the password prompt must show below it.
# Also: --install without root refuses with the sudo command, and the
# install writes nothing outside its root.
#   plymouthd_theme_test.sh GLIMMERLY-CLI
set -euo pipefail
cli=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "plymouthd runs here in a private mount namespace, which needs root"
for tool in plymouthd plymouth plymouth-set-default-theme Xvfb openbox xdotool xprop import unshare setpriv; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (the test list installs it)"
done
plugins=$(plymouth --get-splash-plugin-path)
for plugin in script label renderers/x11; do
    [ -e "$plugins$plugin.so" ] || skip "Plymouth's $plugin plugin is missing (plymouth-x11, plymouth-label)"
done
/usr/bin/python3 -c "import PIL" 2>/dev/null || skip "Pillow (python3-pil) is missing"
unshare -m -n true 2>/dev/null || skip "this machine allows no private mount and network namespace"

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${GLIMMERLY_KEEP_TEST_FILES:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The logo: a generated animation, merged; a second generated picture is
# the "please wait" screen.
cd "$work"
"$cli" generate anim.bmp --shape 3 --colors 24 >/dev/null
"$cli" merge anim.bmp win-boot.sys >/dev/null
"$cli" generate wait.bmp --shape 7 --colors 40 --seed 5 >/dev/null
mkdir root
mkdir -p root/usr/share/plymouth/themes/old root/etc/plymouth
printf '[Plymouth Theme]\nName=old\nModuleName=script\n' >root/usr/share/plymouth/themes/old/old.plymouth
printf '[Daemon]\nTheme=old\nShowDelay=0\n' >root/etc/plymouth/plymouthd.conf

# Without root, --install refuses and says what to run.
status=0
refusal=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$cli" plymouth win-boot.sys themes --install 2>&1) ||
    status=$?
[ "$status" = 1 ] || { echo "FAIL: --install without root gave status $status"; exit 1; }
grep -q "sudo glimmerly-cli plymouth win-boot.sys themes --install" <<<"$refusal" ||
    { echo "FAIL: the refusal names no sudo command: $refusal"; exit 1; }
[ ! -e themes ] || { echo "FAIL: the refused install wrote a theme"; exit 1; }

# The install writes only under its root.
listing() { find /usr/share/plymouth /etc/plymouth -printf '%p %y %s %T@\n' | sort; }
listing >system-before
"$cli" plymouth win-boot.sys themes --wait wait.bmp --install --root root
listing >system-after
cmp -s system-before system-after || { echo "FAIL: the install changed the system:"; diff system-before system-after; exit 1; }
(cd root && find . -path ./usr/share/plymouth/themes/win-boot -prune -print -o -print | sort) >root-listing
printf '%s\n' . ./etc ./etc/plymouth ./etc/plymouth/plymouthd.conf ./usr ./usr/share ./usr/share/plymouth \
    ./usr/share/plymouth/themes ./usr/share/plymouth/themes/old ./usr/share/plymouth/themes/old/old.plymouth \
    ./usr/share/plymouth/themes/win-boot | sort >root-expected
diff root-expected root-listing || { echo "FAIL: the install wrote elsewhere in its root"; exit 1; }
cmp -s <(ls themes/win-boot) <(ls root/usr/share/plymouth/themes/win-boot | grep -v '^previous-default$') ||
    { echo "FAIL: the installed theme is not the folder written"; exit 1; }
grep -qx 'Theme=win-boot' root/etc/plymouth/plymouthd.conf || { echo "FAIL: win-boot is not the default"; exit 1; }
grep -qx 'old' root/usr/share/plymouth/themes/win-boot/previous-default ||
    { echo "FAIL: the previous default was not recorded"; exit 1; }

# Installed again, the theme that is now the default keeps the default it
# first replaced, so that uninstalling still gets back to it.
"$cli" plymouth win-boot.sys themes --wait wait.bmp --install --root root >/dev/null
grep -qx 'old' root/usr/share/plymouth/themes/win-boot/previous-default ||
    { echo "FAIL: a second install recorded $(cat root/usr/share/plymouth/themes/win-boot/previous-default)"; exit 1; }

# The frames plymouthd must show: every tick of one cycle, as frame gives them.
ticks=$(sed -n 's/^logo\.ticks = \([0-9]*\);$/\1/p' themes/win-boot/win-boot.script)
[ "$ticks" -gt 1 ] || { echo "FAIL: the logo does not move ($ticks ticks)"; exit 1; }
frames=()
for ((t = 0; t < ticks; t++)); do
    "$cli" frame win-boot.sys "$t" "frame-$t.png"
    frames+=("$work/frame-$t.png")
done

# 1400x1050 holds the 640x400 picture twice over, off the screen's edges.
exec 3>display
Xvfb -displayfd 3 -screen 0 1400x1050x24 -nolisten tcp >xvfb.log 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 200); do
    [ -s display ] && break
    sleep 0.05
done
[ -s display ] || { echo "FAIL: Xvfb did not start"; cat xvfb.log; exit 1; }
export DISPLAY=":$(cat display)"
openbox >openbox.log 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

mkdir boot-shots shutdown-shots
echo "boot:"
unshare -m -n bash "$here/plymouthd_session.sh" "$work/root" boot "$work/boot-shots" 2 "${frames[@]}"
echo "shutdown:"
unshare -m -n bash "$here/plymouthd_session.sh" "$work/root" shutdown "$work/shutdown-shots" 2 "$work/wait.bmp"

# Uninstalling puts the recorded default back and takes the theme away.
"$cli" plymouth --uninstall win-boot --root root
grep -qx 'Theme=old' root/etc/plymouth/plymouthd.conf || { echo "FAIL: the old default is not back"; exit 1; }
[ ! -e root/usr/share/plymouth/themes/win-boot ] || { echo "FAIL: the theme is still installed"; exit 1; }
echo "PASS"
