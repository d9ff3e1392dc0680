#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side: 64 MiB streamed from a loopback telnet host through dunrik and through Debian's
# inetutils telnet, output to /dev/null. Prints the best time of each and the ratio
# (telnet time / dunrik time; above 1 means dunrik is faster).
#
# Usage: bench/dunrik_vs_telnet.sh [path to dunrik] [runs]
# Needs root (or user namespaces) for a private network where port 23 is free, /usr/bin/python3
# for the host, and the inetutils-telnet package.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dunrik="${1:-$here/../build/dunrik}"
runs="${2:-3}"
telnet="$(command -v inetutils-telnet || true)"
python=/usr/bin/python3
size=$((64 * 1024 * 1024))

if [[ "${DUNRIK_BENCH_INSIDE:-}" != 1 ]]; then
  [[ -x "$dunrik" ]] || { echo "no dunrik at $dunrik (build it first, or pass its path)" >&2; exit 2; }
  [[ -n "$telnet" ]] || { echo "inetutils-telnet is missing (apt-get install inetutils-telnet)" >&2; exit 2; }
  [[ -x "$python" ]] || { echo "$python is missing" >&2; exit 2; }
  dunrik="$(cd "$(dirname "$dunrik")" && pwd)/$(basename "$dunrik")"
  unshare_flags=(--net)
  [[ "$(id -u)" == 0 ]] || unshare_flags=(--user --map-root-user --net)
  exec env DUNRIK_BENCH_INSIDE=1 unshare "${unshare_flags[@]}" "$0" "$dunrik" "$runs"
fi

# Inside the private network from here on.
ip link set lo up 2>/dev/null || "$python" - <<'PY'
import fcntl, socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack("16sH", fcntl.ioctl(s, 0x8913, struct.pack("16sH", b"lo", 0)))[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sH", b"lo", flags | 1))
PY

work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# The host: for every connection, 64 MiB of text lines, then it closes.
"$python" - "$size" <<'PY' &
import socket, sys
size = int(sys.argv[1])
line = b"The quick brown fox jumps over the lazy dog 0123456789 ~!@#$%^&*()_+{}|:<>?\r\n"
data = (line * (size // len(line) + 1))[:size]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 23))
server.listen(4)
while True:
    connection, _ = server.accept()
    try:
        connection.sendall(data)
    except OSError:
        pass  # the readiness probe hangs up at once
    connection.close()
PY
for _ in $(seq 100); do
  "$python" -c 'import socket; socket.create_connection(("127.0.0.1", 23)).close()' 2>/dev/null && break
  sleep 0.05
done

# Both clients read from a pipe that stays open, so neither stops for the end of its input.
mkfifo "$work/keys"
sleep 100000 > "$work/keys" &
exec 3< "$work/keys"

now() { date +%s%N; }

best_time() {  # command...: the best wall time of $runs runs, in nanoseconds
  local best=0 start end
  for _ in $(seq "$runs"); do
    start=$(now)
    "$@" <&3 > /dev/null 2>&1
    end=$(now)
    if (( best == 0 || end - start < best )); then best=$((end - start)); fi
  done
  echo "$best"
}

# A check first: dunrik shows every byte of the stream.
shown=$("$dunrik" 127.0.0.1 <&3 | wc -c)
if (( shown != size )); then
  echo "dunrik showed $shown of $size bytes" >&2
  exit 1
fi

dunrik_ns=$(best_time "$dunrik" 127.0.0.1)
telnet_ns=$(best_time "$telnet" 127.0.0.1)

awk -v d="$dunrik_ns" -v t="$telnet_ns" -v runs="$runs" 'BEGIN {
  printf "64 MiB over loopback, best of %d runs\n", runs
  printf "dunrik:           %8.3f s (%7.1f MiB/s)\n", d / 1e9, 64 / (d / 1e9)
  printf "inetutils-telnet: %8.3f s (%7.1f MiB/s)\n", t / 1e9, 64 / (t / 1e9)
  printf "ratio telnet/dunrik: %.2f\n", t / d
  exit !(d <= t)
}'
