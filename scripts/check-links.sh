#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a relative link in a Markdown file of the tree leads nowhere:
# every [text](target) and [name]: target outside code, whose target is a
# file or folder (relative to the linking file) and, after a #, a heading
# of the Markdown file it names (as GitHub makes a heading's anchor).
# Links to other sites (http:, https:, mailto:) are not followed.
#   check-links.sh [TREE]   default: this source tree; build folders are left out
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec /usr/bin/python3 - "${1:-$top}" <<'PY'
import os, re, sys, unicodedata

tree = os.path.abspath(sys.argv[1])
files = []
for folder, subfolders, names in os.walk(tree):
    subfolders[:] = sorted(d for d in subfolders
                           if not d.startswith(("build", ".")) and d not in ("out", "node_modules"))
    files += [os.path.join(folder, n) for n in sorted(names) if n.endswith(".md")]

inline = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+\"[^\"]*\")?\s*\)")
reference = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
fence = re.compile(r"^\s{0,3}(```|~~~)")

def prose_lines(path):
    """The lines outside fenced code, with inline code blanked out."""
    in_fence = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = fence.match(line)
            if m:
                if in_fence is None:
                    in_fence = m.group(1)
                elif m.group(1) == in_fence:
                    in_fence = None
                continue
            if in_fence is None:
                yield number, re.sub(r"(`+)(?:(?!\1).)+\1", lambda c: " " * len(c.group(0)), line.rstrip("\n"))

def slug(heading):
    text = re.sub(r"`|\*\*|__", "", heading.strip()).lower()
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    kept = "".join(c for c in text if c in " -_" or unicodedata.category(c)[0] in "LN")
    return kept.replace(" ", "-")

anchors_of = {}
def anchors(path):
    if path not in anchors_of:
        seen, found = {}, set()
        for _, line in prose_lines(path):
            m = re.match(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$", line)
            if m:
                base = slug(m.group(1))
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
        anchors_of[path] = found
    return anchors_of[path]

broken = 0
checked = 0
for path in files:
    shown = os.path.relpath(path, tree)
    for number, line in prose_lines(path):
        targets = [m.group(1) for m in inline.finditer(line)]
        m = reference.match(line)
        if m:
            targets.append(m.group(1))
        for target in targets:
            target = target.strip("<>")
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue
            checked += 1
            file_part, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if not os.path.exists(linked):
                print(f"check-links: {shown}:{number}: {target} leads to no file")
                broken += 1
            elif anchor and linked.endswith(".md") and anchor not in anchors(linked):
                print(f"check-links: {shown}:{number}: {target}: no heading of {os.path.relpath(linked, tree)} has the anchor #{anchor}")
                broken += 1
if broken:
    print(f"check-links: {broken} of {checked} relative links in {len(files)} Markdown files lead nowhere")
    sys.exit(1)
print(f"check-links: {checked} relative links in {len(files)} Markdown files, each leads somewhere")
PY
