#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# glimmerly --help and --version without any display: printed on standard
# output, exit 0, no window; an unknown option is refused with 2.
set -u
program=$1
version=$2
fail=0
run() {  # expected status, stdout pattern, arguments...
    want=$1 pattern=$2
    shift 2
    out=$(env -i PATH=/usr/bin:/bin HOME="${TMPDIR:-/tmp}" "$@" 2>/tmp/glimmerly-cl-err.$$)
    rc=$?
    err=$(cat /tmp/glimmerly-cl-err.$$)
    rm -f /tmp/glimmerly-cl-err.$$
    if [ "$rc" -ne "$want" ]; then echo "$*: exit $rc, expected $want ($err)"; fail=1; fi
    case $out in
    $pattern) ;;
    *) echo "$*: printed \"$out\""; fail=1 ;;
    esac
    [ "$want" -ne 0 ] || [ -z "$err" ] || { echo "$*: wrote to standard error: $err"; fail=1; }
}
run 0 "Usage: glimmerly *--version*" "$program" --help
run 0 "Usage: glimmerly *" "$program" -h LOGO.SYS
run 0 "glimmerly $version" "$program" --version
# An unknown option is known to be one only once the toolkit has taken its own.
out=$(env -i PATH=/usr/bin:/bin HOME="${TMPDIR:-/tmp}" QT_QPA_PLATFORM=offscreen "$program" --colours 2>&1)
rc=$?
[ "$rc" -eq 2 ] || { echo "--colours: exit $rc, expected 2"; fail=1; }
case $out in
*'unknown option "--colours"'*Usage:*) ;;
*) echo "--colours: said \"$out\""; fail=1 ;;
esac
exit $fail
