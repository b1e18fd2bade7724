#!/usr/bin/env bash
# Builds the libraries of the Windows program for 64-bit Windows with Debian's
# mingw-w64 (posix threads) from Debian's own sources, of the versions the
# native build links: zlib, libpng, libxmp and SDL2, all static, so that the
# program is one .exe. Installs them into a prefix in the build cache, keyed by
# the versions and the compiler, and prints that prefix; a second run finds
# them there and builds nothing.
#
#   tools/build-windows-libs.sh [CACHE_DIR]    (default: build-cache/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$top/build-cache}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
host=x86_64-w64-mingw32
cc=$host-gcc-posix
command -v "$cc" >/dev/null ||
  { echo "build-windows-libs: $cc not found (apt-get install g++-mingw-w64-x86-64-posix)" >&2; exit 1; }

fetch() { "$top/tools/fetch-debian-source.sh" "$@" "$cache"; }
zlib_src=$(fetch zlib zlib1g zlib.h)
png_src=$(fetch libpng1.6 libpng16-16 png.h)
xmp_src=$(fetch libxmp libxmp4 include/xmp.h)
sdl_src=$(fetch libsdl2 libsdl2-2.0-0 include/SDL.h)
cc_version=$($cc -dumpversion)
prefix="$cache/win64-gcc$cc_version"
for s in "$zlib_src" "$png_src" "$xmp_src" "$sdl_src"; do prefix+="-$(basename "$s")"; done
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/win64-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
log="$work/build.log"
fail() {
  echo "build-windows-libs: $1 failed; its log:" >&2
  tail -n 30 "$log" >&2
  exit 1
}
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/licences"
export CC=$cc AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
export CFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""

cp -r "$zlib_src" "$work/zlib"
(cd "$work/zlib" && CHOST=$host ./configure --static --prefix="$prefix" &&
  make -j "$jobs" libz.a && make install) >"$log" 2>&1 || fail "zlib's build"
sed -n '/^Copyright/,/^$/p;/^  This software/,/^  3\./p' "$zlib_src/README" >"$prefix/licences/zlib.txt"
[ -s "$prefix/licences/zlib.txt" ] || cp "$zlib_src/README" "$prefix/licences/zlib.txt"

cp -r "$png_src" "$work/libpng"
(cd "$work/libpng" &&
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-tools \
    --without-binconfigs &&
  make -j "$jobs" libpng16.la && make install-libLTLIBRARIES install-nodist_pkgincludeHEADERS \
    install-pkgincludeHEADERS install-pkgconfigDATA install-header-links install-library-links) \
  >"$log" 2>&1 || fail "libpng's build"
cp "$png_src/LICENSE" "$prefix/licences/libpng.txt"

# The player as Debian builds it, depackers and all: the native program
# refuses and accepts the same modules.
cp -r "$xmp_src" "$work/libxmp"
(cd "$work/libxmp" &&
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static &&
  : >depend && make -j "$jobs" && make install) >"$log" 2>&1 || fail "libxmp's build"
cp "$xmp_src/docs/COPYING.LIB" "$prefix/licences/libxmp.txt" 2>/dev/null ||
  cp "$xmp_src"/COPYING* "$prefix/licences/libxmp.txt"

cp -r "$sdl_src" "$work/sdl2"
(cd "$work/sdl2" &&
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static &&
  make -j "$jobs" && make install) >"$log" 2>&1 || fail "SDL2's build"
cp "$sdl_src/LICENSE.txt" "$prefix/licences/SDL2.txt"

touch "$prefix/.complete"
echo "$prefix"
