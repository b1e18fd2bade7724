#!/usr/bin/env bash
# Builds the libraries of the Windows program for 64-bit Windows with Debian's
# mingw-w64 (posix threads) from Debian's own sources, of the versions the
# native build links: zlib, libpng, libxmp and SDL2, all static, so that the
# program is one .exe. Installs them into a prefix in the build cache, keyed by
# the versions, the compiler and this script (which holds the configuration),
# and prints that prefix; a second run finds them there and builds nothing.
#
# Only the libraries are built (no tools, tests or documents), and the three
# independent builds (zlib then libpng, libxmp, SDL2) run side by side: each
# configure script runs on one core, and another build's compiles take the
# rest.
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
# A change of the configuration below never reuses a prefix built before it.
prefix+="-$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache/win64-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${JOBS:-$(nproc)}
# One log a library; a failure shows the end of its own.
fail() {  # library log
  echo "build-windows-libs: $1's build failed; its log:" >&2
  tail -n 30 "$2" >&2
  exit 1
}
rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/licences"
export CC=$cc AR=$host-ar RANLIB=$host-ranlib RC=$host-windres
export CFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""

build_zlib_and_png() {  # libpng finds zlib in the prefix
  cp -r "$zlib_src" "$work/zlib"
  (cd "$work/zlib" && CHOST=$host ./configure --static --prefix="$prefix" &&
    make -j "$jobs" libz.a && make install) >"$work/zlib.log" 2>&1 || fail zlib "$work/zlib.log"
  sed -n '/^Copyright/,/^$/p;/^  This software/,/^  3\./p' "$zlib_src/README" >"$prefix/licences/zlib.txt"
  [ -s "$prefix/licences/zlib.txt" ] || cp "$zlib_src/README" "$prefix/licences/zlib.txt"

  cp -r "$png_src" "$work/libpng"
  (cd "$work/libpng" &&
    ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --disable-tools \
      --without-binconfigs &&
    make -j "$jobs" libpng16.la && make install-libLTLIBRARIES install-nodist_pkgincludeHEADERS \
      install-pkgincludeHEADERS install-pkgconfigDATA install-header-links install-library-links) \
    >"$work/libpng.log" 2>&1 || fail libpng "$work/libpng.log"
  cp "$png_src/LICENSE" "$prefix/licences/libpng.txt"
}

# The player as Debian builds it, depackers and all: the native program
# refuses and accepts the same modules. A build from scratch needs no header
# dependencies: an empty list saves libxmp's serial pass of one compiler run
# per source file.
build_xmp() {
  cp -r "$xmp_src" "$work/libxmp"
  (cd "$work/libxmp" &&
    ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static &&
    : >depend && make -j "$jobs" && make install) >"$work/libxmp.log" 2>&1 ||
    fail libxmp "$work/libxmp.log"
  cp "$xmp_src/docs/COPYING.LIB" "$prefix/licences/libxmp.txt" 2>/dev/null ||
    cp "$xmp_src"/COPYING* "$prefix/licences/libxmp.txt"
}

# SDL2 with what the program uses: video, the renderers, audio, events,
# threads and timers. The subsystems it never starts (joysticks, haptics,
# HID devices, sensors, power, locale, URLs) are left out, and so are
# SDL2main and the SDL2_test library (the program has its own main and links
# libSDL2.a alone).
build_sdl() {
  cp -r "$sdl_src" "$work/sdl2"
  (cd "$work/sdl2" &&
    ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static \
      --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-power \
      --disable-locale --disable-misc &&
    make -j "$jobs" build/libSDL2.la && make install-hdrs install-data &&
    ./libtool --mode=install install -m 644 build/libSDL2.la "$prefix/lib/libSDL2.la") \
    >"$work/sdl2.log" 2>&1 || fail SDL2 "$work/sdl2.log"
  cp "$sdl_src/LICENSE.txt" "$prefix/licences/SDL2.txt"
}

build_zlib_and_png &
png_pid=$!
build_xmp &
xmp_pid=$!
build_sdl &
sdl_pid=$!
failed=0
for pid in $png_pid $xmp_pid $sdl_pid; do wait $pid || failed=1; done
[ $failed -eq 0 ] || exit 1

touch "$prefix/.complete"
echo "$prefix"
