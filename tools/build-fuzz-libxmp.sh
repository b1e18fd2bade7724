#!/usr/bin/env bash
# Builds Debian's own libxmp source (the version the native build links) as a
# static library instrumented for fuzzing: clang with libFuzzer's coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer. Prints the directory that
# holds include/xmp.h and lib/libxmp.a. Built once per cache.
# Its undefined behaviour is reported as recoverable, so that the runs can
# pass over what fuzz/libxmp.supp names and stop at everything else
# (UBSAN_OPTIONS=halt_on_error=1).
#
#   tools/build-fuzz-libxmp.sh [CACHE_DIR]    (default: build-cache/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-$top/build-cache}
source=$("$top/tools/fetch-libxmp-source.sh" "$cache")
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
dest="$source-fuzz"
stamp="$dest/lib/.flags"
if [ -f "$dest/lib/libxmp.a" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$flags" ]; then
  echo "$dest"
  exit 0
fi

jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
rm -rf "$dest"
cp -a "$source" "$dest"
cd "$dest"
log="$dest/build.log"
# A build from scratch needs no header dependencies: an empty list saves
# libxmp's serial pass of one compiler run per source file.
if ! { ./configure --enable-static --disable-shared CC=clang CFLAGS="$flags" &&
  : >depend && make -j "$jobs" lib/libxmp.a; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "build-fuzz-libxmp: building $dest failed (log: $log)" >&2
  exit 1
fi
echo "$flags" >"$stamp"
echo "$dest"
