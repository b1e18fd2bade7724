#!/usr/bin/env bash
# Builds the libraries of the web page for wasm from Debian's own sources, of
# the versions the native build links: libxmp (the module player) and zlib
# (the frame log's checksums). Installs them into a prefix in the build cache,
# keyed by the versions, the compiler and this script (which holds the
# configuration), and prints that prefix; a second run finds them there and
# builds nothing. The two build side by side: a configure script keeps one
# core busy, the other build's compiles take the rest.
#
#   tools/build-web-libs.sh [CACHE_DIR]    (default: build-cache/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$top/build-cache}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# Debian's emscripten runs its JavaScript tools with the system node, which
# finds their modules (acorn, terser) only in Debian's module directory.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "build-web-libs: emcc not found (apt-get install emscripten)" >&2; exit 1; }

xmp_src=$("$top/tools/fetch-libxmp-source.sh" "$cache")
zlib_src=$("$top/tools/fetch-debian-source.sh" zlib zlib1g zlib.h "$cache")
emcc_version=$(emcc -dumpversion)
prefix="$cache/wasm-emcc$emcc_version-$(basename "$xmp_src")-$(basename "$zlib_src")"
prefix+="-$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/wasm-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
# One log a library; a failure shows the end of its own.
fail() {  # library log
  echo "build-web-libs: $1's build failed; its log:" >&2
  tail -n 30 "$2" >&2
  exit 1
}
rm -rf "$prefix"

# The player needs no depackers: the page plays one plain module of ours. A
# build from scratch needs no header dependencies either: an empty list saves
# libxmp's serial pass of one compiler run per source file.
build_xmp() {
  cp -r "$xmp_src" "$work/libxmp"
  (cd "$work/libxmp" &&
    CFLAGS="-O2" emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
      --disable-shared --enable-static --disable-depackers --disable-prowizard &&
    : >depend && emmake make -j "$jobs" && emmake make install) >"$work/libxmp.log" 2>&1 ||
    fail libxmp "$work/libxmp.log"
}

build_zlib() {
  cp -r "$zlib_src" "$work/zlib"
  (cd "$work/zlib" &&
    CFLAGS="-O2" emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
    fail zlib "$work/zlib.log"
}

build_xmp &
xmp_pid=$!
build_zlib &
zlib_pid=$!
failed=0
for pid in $xmp_pid $zlib_pid; do wait $pid || failed=1; done
[ $failed -eq 0 ] || exit 1

touch "$prefix/.complete"
echo "$prefix"
