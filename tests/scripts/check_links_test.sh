#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The link check passes this source tree's documents, and in a tree made
# here finds each kind of link that leads nowhere and nothing else: a
# missing file, a missing heading, while links in code, to other sites and
# to headings GitHub numbers or strips of punctuation pass.
#   check_links_test.sh SOURCE_TREE
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

"$src/scripts/check-links.sh" "$src" || fail "the source tree's own documents have links that lead nowhere"

mkdir -p "$work/docs" "$work/build/x"
cat >"$work/README.md" <<'MD'
# Glimmerly

See [the guide](docs/guide.md#first-steps-a-logo), [its second part](docs/guide.md#part-1),
[the folder](docs/) and ![a picture](docs/shot.png "a title").
[Elsewhere](https://example.org/nowhere.md) and [mail](mailto:someone@example.org).
`[in code](missing-in-code.md)`
```
[in a fence](missing-in-fence.md)
```
[missing file](docs/nothing.md)
[missing heading](docs/guide.md#no-such-part)
[own heading](#glimmerly)

[ref]: docs/also-missing.md
MD
cat >"$work/docs/guide.md" <<'MD'
# Guide
## First steps: a logo
## Part
## Part
MD
printf 'png' >"$work/docs/shot.png"
echo '[broken, but in a build folder](nothing.md)' >"$work/build/x/skipped.md"

out=$("$src/scripts/check-links.sh" "$work" 2>&1)
status=$?
[[ $status == 1 ]] || fail "exit status $status for a tree with broken links: $out"
for want in "README.md:10: docs/nothing.md leads to no file" \
            "README.md:11: docs/guide.md#no-such-part: no heading of docs/guide.md has the anchor #no-such-part" \
            "README.md:14: docs/also-missing.md leads to no file" \
            "3 of 8 relative links in 2 Markdown files lead nowhere"; do
  grep -qF "$want" <<<"$out" || fail "not reported: $want (got: $out)"
done
for unwanted in missing-in-code missing-in-fence example.org skipped first-steps part-1 glimmerly; do
  grep -q "$unwanted" <<<"$out" && fail "reported although it leads somewhere or is not a link: $unwanted"
done
exit $failed
