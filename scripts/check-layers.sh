#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the code leaves its layer: an include of a folder that is not
# in the USES list of the including folder's CMakeLists.txt (the build
# refuses those too), a cycle among the folders,
# a Qt header outside src/ui, a system header outside src/platform (X11
# outside src/display). Inside src/platform, the interface and the shared
# sources include no system header: POSIX's belong in src/platform/posix,
# Windows' in src/platform/windows (where the C run time's own <fcntl.h>
# and <sys/stat.h> are allowed too, but nothing only POSIX has). dunrik
# (src/termclient) is its own program and keeps its system calls.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Another tree (a copy with a planted include, in the tests) as the argument.
cd "${1:-$top}/src"
status=0
complain() { echo "check-layers: $*" >&2; status=1; }

folders=()
for f in */; do folders+=("${f%/}"); done
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

# The glimmerly_* libraries in the USES lists of a folder's CMakeLists.txt
# (its glimmerly_library or glimmerly_program call), comments left out: a
# library named anywhere else allows nothing, as the build's include
# folders allow nothing else either.
uses_of() {
  sed 's/#.*//' "$1" | tr '\n' ' ' | grep -o -E '(^|[[:space:](])USES[[:space:]][^)]*' |
    grep -o -E '\bglimmerly_[a-z]+\b' | sort -u || true
}

for f in "${folders[@]}"; do
  [[ -f $f/CMakeLists.txt ]] || { complain "src/$f has no CMakeLists.txt"; continue; }
  # The folders a folder may use: the glimmerly_<folder> libraries of its USES list.
  allowed=" $f "
  for lib in $(uses_of "$f/CMakeLists.txt"); do
    used=${lib#glimmerly_}
    if [[ ! -d $used ]]; then
      complain "src/$f/CMakeLists.txt uses $lib, but there is no src/$used"
    elif [[ $used != "$f" ]]; then
      allowed+="$used "
      echo "$f $used" >>"$edges"
    fi
  done
  while IFS= read -r line; do
    file=${line%%:*}
    [[ $line =~ \#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]*)[\>\"] ]] || continue
    header=${BASH_REMATCH[1]}
    case $header in
      */*.h) dir=${header%%/*}
             if [[ -d $dir && $allowed != *" $dir "* ]]; then
               complain "src/$file includes $header, but glimmerly_$dir is not in the USES list of src/$f/CMakeLists.txt"
             fi ;;
    esac
    if [[ $header == Q* || $header == qt* ]] && [[ $f != ui ]]; then
      complain "src/$file includes the Qt header <$header>; only src/ui may"
    fi
    if [[ $header == X11/* ]] && [[ $f != display ]]; then
      complain "src/$file includes <$header>; only src/display may use X11"
    fi
    posix_only=0 posix_or_crt=0 windows=0
    [[ $header =~ ^(unistd|poll|signal|termios|netdb|pthread|spawn|dirent|dlfcn|pty|utmp|pwd|grp)\.h$ \
       || $header =~ ^(arpa|netinet|linux)/ || $header =~ ^sys/(socket|wait|mman|ioctl|file|resource|select)\.h$ ]] && posix_only=1
    [[ $header == fcntl.h || $header =~ ^sys/ ]] && posix_or_crt=1
    [[ ${header,,} =~ ^(windows|winsock2|ws2tcpip|winbase|wincon|winnt|shellapi|shlobj|io|direct|process|conio)\.h$ ]] && windows=1
    if [[ $((posix_only + posix_or_crt + windows)) -gt 0 ]] && [[ $f != platform && $f != display && $f != termclient ]]; then
      complain "src/$file includes the system header <$header>; system calls belong in src/platform"
    elif [[ $f == platform ]]; then
      case $file in
        platform/posix/*)
          [[ $windows == 1 ]] && complain "src/$file includes the Windows header <$header>; it belongs in src/platform/windows" ;;
        platform/windows/*)
          [[ $posix_only == 1 ]] && complain "src/$file includes the POSIX header <$header>; it belongs in src/platform/posix" ;;
        *)
          [[ $((posix_only + posix_or_crt + windows)) -gt 0 ]] &&
            complain "src/$file includes the system header <$header>; the platform's interface and shared sources use none (src/platform/posix or src/platform/windows)" ;;
      esac
    fi
  done < <(grep -H -E '^\s*#\s*include' -r "$f" --include='*.h' --include='*.cpp' | sed "s|^$f/||; s|^|$f/|" || true)
done

if ! tsort "$edges" >/dev/null 2>&1; then
  complain "the folders' links form a cycle: $(tsort "$edges" 2>&1 >/dev/null | tr '\n' ' ')"
fi
[[ $status -eq 0 ]] && echo "check-layers: every include stays in its layer"
exit $status
