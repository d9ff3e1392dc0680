#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times glimmerly-cli install into a raw 2 GiB disk (one FAT32 partition)
# against what it does at the least: GNU mtools' mcopy -o of the same logo
# over the LOGO.SYS there, followed by an fsync of the image (sync FILE).
# The two are run in turn, interleaved, on the one image, so the page cache
# and the disk treat them alike; after each timed install an untimed
# uninstall puts the old LOGO.SYS back, so every run does the same work.
# Prints the median and worst of each and the ratio of the medians. The
# goal: install at most 4 times mcopy -o with the fsync.
# Usage: bench/install_raw.sh [path/to/glimmerly-cli] [runs]
# Needs sfdisk, mkfs.fat, mcopy and GNU coreutils' sync.
set -euo pipefail
cli=$(realpath "${1:-build/glimmerly-cli}")
runs=${2:-21}
for tool in sfdisk mkfs.fat mcopy sync; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glimmerly-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# The journals of the bench's installs stay in the bench's folder.
export XDG_STATE_HOME=$work/state

truncate -s 2G raw.img
echo 'label: dos
start=2048, type=c' | sfdisk --quiet raw.img
mkfs.fat -F 32 --offset 2048 raw.img $(( (2 * 1024 * 1024 * 1024 - 1024 * 1024) / 1024 )) >/dev/null
"$cli" generate anim.bmp >/dev/null
"$cli" merge anim.bmp logo.sys >/dev/null
# mtools reads no configuration of the user's; the image is named in its own syntax.
export MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1
mcopy -i raw.img@@1M logo.sys ::LOGO.SYS
sync raw.img

now_ns() { date +%s%N; }
install_times=()
mcopy_times=()
for ((i = 0; i < runs; i++)); do
  start=$(now_ns)
  mcopy -o -i raw.img@@1M logo.sys ::LOGO.SYS
  sync raw.img
  end=$(now_ns)
  mcopy_times+=($(( (end - start) / 1000 )))

  start=$(now_ns)
  "$cli" install logo.sys raw.img >/dev/null
  end=$(now_ns)
  install_times+=($(( (end - start) / 1000 )))
  "$cli" uninstall raw.img >/dev/null
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
worst() { printf '%s\n' "$@" | sort -n | tail -n 1; }
mi=$(median "${install_times[@]}")
mm=$(median "${mcopy_times[@]}")
printf 'glimmerly-cli install, 2 GiB FAT32: median %7.2f ms, worst %7.2f ms (%d runs)\n' \
  "$(echo "$mi / 1000" | bc -l)" "$(echo "$(worst "${install_times[@]}") / 1000" | bc -l)" "$runs"
printf 'mcopy -o and fsync,     2 GiB FAT32: median %7.2f ms, worst %7.2f ms (%d runs)\n' \
  "$(echo "$mm / 1000" | bc -l)" "$(echo "$(worst "${mcopy_times[@]}") / 1000" | bc -l)" "$runs"
ratio=$(echo "$mi / $mm" | bc -l)
verdict=$(echo "$ratio <= 4" | bc -l)
printf 'ratio of the medians: %.2f (%s)\n' "$ratio" "$([ "$verdict" = 1 ] && echo "at most 4: met" || echo "OVER 4")"
