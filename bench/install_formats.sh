#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times glimmerly-cli install, start to finish as a whole process, into a
# 2 GiB disk (one FAT32 partition) in each emulator format (qcow2, VDI and,
# for comparison, raw), and prints the median and worst of the runs. Each
# timed install is followed by an untimed uninstall, so every run does the
# same work. The goal: under 0.5 s for each format.
# Usage: bench/install_formats.sh [path/to/glimmerly-cli] [runs]
# Needs qemu-img, qemu-nbd, nbdfuse, fusermount3, sfdisk and mkfs.fat.
set -euo pipefail
cli=$(realpath "${1:-build/glimmerly-cli}")
runs=${2:-15}
for tool in qemu-img qemu-nbd nbdfuse fusermount3 sfdisk mkfs.fat; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

truncate -s 2G raw.img
echo 'label: dos
start=2048, type=c' | sfdisk --quiet raw.img
mkfs.fat -F 32 --offset 2048 raw.img $(( (2 * 1024 * 1024 * 1024 - 1024 * 1024) / 1024 )) >/dev/null
"$cli" generate anim.bmp >/dev/null
"$cli" merge anim.bmp logo.sys >/dev/null
qemu-img convert -f raw -O qcow2 raw.img disk.qcow2
qemu-img convert -f raw -O vdi raw.img disk.vdi

now_ns() { date +%s%N; }

for image in disk.qcow2 disk.vdi raw.img; do
  times=()
  for ((i = 0; i < runs; i++)); do
    start=$(now_ns)
    "$cli" install logo.sys "$image" >/dev/null
    end=$(now_ns)
    times+=($(( (end - start) / 1000 )))
    "$cli" uninstall "$image" >/dev/null
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  median=${sorted[$(( runs / 2 ))]}
  worst=${sorted[$(( runs - 1 ))]}
  verdict=$([ "$worst" -lt 500000 ] && echo "under 0.5 s" || echo "OVER 0.5 s")
  printf '%-11s install, 2 GiB: median %6.1f ms, worst %6.1f ms (%d runs) %s\n' "$image" \
    "$(echo "$median / 1000" | bc -l)" "$(echo "$worst / 1000" | bc -l)" "$runs" "$verdict"
done
