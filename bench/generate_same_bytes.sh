#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that two builds of glimmerly-cli generate the same files: every
# shape, both directions, every colour count and width (5120 files, the
# gradient turning with them), with one seed. Run it with a build from before
# and one from after a change to the renderers; takes a minute or two.
# Usage: bench/generate_same_bytes.sh OLD_CLI NEW_CLI [seed]
set -euo pipefail
old=$1
new=$2
seed=${3:-777}
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-same-XXXXXX")
trap 'rm -rf "$work"' EXIT

differ=0
files=0
for shape in $(seq 0 19); do
  for direction in out in; do
    for colors in $(seq 4 4 64); do
      for width in $(seq 1 8); do
        gradient=$(( (shape + colors + width) % 4 ))
        args=(--shape "$shape" --direction "$direction" --colors "$colors" --width "$width"
              --gradient "$gradient" --seed "$seed")
        "$old" generate "$work/old.bmp" "${args[@]}"
        "$new" generate "$work/new.bmp" "${args[@]}"
        files=$((files + 1))
        if ! cmp -s "$work/old.bmp" "$work/new.bmp"; then
          echo "differ: ${args[*]}"
          differ=$((differ + 1))
        fi
      done
    done
  done
done
echo "$files files compared, $differ differ"
[ "$differ" -eq 0 ]
