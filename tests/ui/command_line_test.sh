#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# glimmerly --help and --version without any display: printed on standard
# output, exit 0, no window; an unknown option is refused with 2 in two lines.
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
# It is told in two lines on standard error, nothing on standard output.
# A session's runtime folder, which the toolkit would otherwise mention.
runtime=$(mktemp -d)
out=$(env -i PATH=/usr/bin:/bin HOME="${TMPDIR:-/tmp}" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
    "$program" LOGO.SYS --colours 2>/tmp/glimmerly-cl-err.$$)
rc=$?
rmdir "$runtime"
err=$(cat /tmp/glimmerly-cl-err.$$)
rm -f /tmp/glimmerly-cl-err.$$
[ "$rc" -eq 2 ] || { echo "--colours: exit $rc, expected 2"; fail=1; }
[ -z "$out" ] || { echo "--colours: printed \"$out\" on standard output"; fail=1; }
want="glimmerly: unknown option --colours
Try 'glimmerly --help' for more information."
[ "$err" = "$want" ] || { echo "--colours: said \"$err\""; fail=1; }
exit $fail
