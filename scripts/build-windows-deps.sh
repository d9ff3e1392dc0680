#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows (mingw-w64) static libraries that Debian ships no mingw
# builds of: giflib, libpng, libjpeg-turbo, libwebp, libimagequant and
# GoogleTest, each from Debian's own source package (apt-get source, so
# deb-src lines must be enabled) with its own build system, and takes stb's
# three headers from its source package (import/ and the test fixtures
# compile their code), into
# PREFIX:
#   build-windows-deps.sh PREFIX
# zlib comes from Debian's libz-mingw-w64-dev. Nothing else is downloaded.
# A library already in PREFIX is not built again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
[[ $# -eq 1 ]] || { echo "usage: build-windows-deps.sh PREFIX" >&2; exit 2; }
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
sources=$prefix/sources
mkdir -p "$sources" "$prefix/lib" "$prefix/include"

command -v "$cc" >/dev/null || { echo "build-windows-deps.sh: no $cc (Debian's gcc-mingw-w64-x86-64-posix)" >&2; exit 1; }

# apt-get source needs the source lines of the apt sources. Where they are
# missing they are added beside the binary ones, in a file of our own (as
# root, or through sudo), unless GLIMMERLY_SKIP_DEPS asks to change nothing.
ensure_source_lines() {
  apt-cache showsrc giflib 2>/dev/null | grep -q '^Package:' && return 0
  local sudo=() file=/etc/apt/sources.list.d/glimmerly-deb-src
  if [[ ${GLIMMERLY_SKIP_DEPS:-0} != 0 ]]; then
    echo "build-windows-deps.sh: apt has no source packages; enable the deb-src lines of the apt sources" >&2
    echo "(Types: deb deb-src in /etc/apt/sources.list.d/debian.sources) and run apt-get update" >&2
    exit 1
  fi
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "build-windows-deps.sh: need root (or sudo) to add the deb-src lines" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "build-windows-deps.sh: adding the deb-src lines of the apt sources ($file.*)"
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$file.sources" >/dev/null
  fi
  if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo[@]}" tee "$file.list" >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
}

# Unpacks Debian's source of PACKAGE into $sources and prints its folder.
# The security archive may list a version whose source it no longer holds;
# then the release's own version is taken.
unpack() {
  local package=$1 dir
  dir=$(find "$sources" -maxdepth 1 -type d -name "$2-*" | head -n 1)
  if [[ -z $dir ]]; then
    ensure_source_lines >&2
    ( cd "$sources"
      apt-get source -qq "$package" >/dev/null 2>&1 ||
        apt-get source -qq "$package/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null 2>&1 ) || {
      echo "build-windows-deps.sh: apt-get source $package failed; enable the deb-src lines of the apt sources" >&2
      echo "(Types: deb deb-src in /etc/apt/sources.list.d/debian.sources) and run apt-get update" >&2
      exit 1
    }
    dir=$(find "$sources" -maxdepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$dir"
}

cmake_cross() {
  cmake -S "$1" -B "$1/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${@:2}" >/dev/null
  cmake --build "$1/build-mingw" --parallel "$jobs" >/dev/null
  cmake --install "$1/build-mingw" >/dev/null
}

if [[ ! -f $prefix/lib/libgif.a ]]; then
  dir=$(unpack giflib giflib)
  make -C "$dir" -j"$jobs" CC="$cc" AR="$triplet-ar" CFLAGS="-O2 -Wall" libgif.a >/dev/null
  cp "$dir/libgif.a" "$prefix/lib/"
  cp "$dir/gif_lib.h" "$prefix/include/"
fi

if [[ ! -f $prefix/lib/libpng.a ]]; then
  dir=$(unpack libpng1.6 libpng1.6)
  cmake_cross "$dir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  # The static archive carries the version in its name; find_package(PNG) looks for libpng.a too.
  [[ -f $prefix/lib/libpng.a ]] || cp "$prefix/lib/libpng16.a" "$prefix/lib/libpng.a"
fi

if [[ ! -f $prefix/lib/libjpeg.a ]]; then
  dir=$(unpack libjpeg-turbo libjpeg-turbo)
  # Without the SIMD parts, which would need nasm.
  cmake_cross "$dir" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -Wno-dev
fi

if [[ ! -f $prefix/lib/libwebp.a ]]; then
  dir=$(unpack libwebp libwebp)
  cmake_cross "$dir" -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
    -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
fi

if [[ ! -f $prefix/include/stb/stb_image_write.h ]]; then
  dir=$(unpack libstb libstb)
  mkdir -p "$prefix/include/stb"
  cp "$dir/stb_image.h" "$dir/stb_image_resize.h" "$dir/stb_image_write.h" "$prefix/include/stb/"
fi

if [[ ! -f $prefix/lib/libimagequant.a ]]; then
  dir=$(unpack libimagequant libimagequant)
  # Its own Makefile, with the flags Debian's own build gives it (SSE and
  # OpenMP on, as its configure script sets them for amd64), so that its
  # palettes are the Linux build's.
  make -C "$dir" -j"$jobs" CC="$cc" AR="$triplet-ar" ARFLAGS=rcs \
    CFLAGS="-w -g -O2 -std=c99 -I. -O3 -DNDEBUG -DUSE_SSE=1 -msse -mfpmath=sse -fopenmp" \
    STATICLIB=libimagequant.a static >/dev/null
  cp "$dir/libimagequant.a" "$prefix/lib/"
  cp "$dir/libimagequant.h" "$prefix/include/"
fi

if [[ ! -f $prefix/lib/libgtest.a ]]; then
  dir=$(unpack googletest googletest)
  cmake_cross "$dir" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
fi
echo "build-windows-deps.sh: giflib, libpng, libjpeg-turbo, libwebp, stb, libimagequant and GoogleTest for Windows are in $prefix"
