#!/usr/bin/env bash
# Fetches Debian's own libxmp source package, of the version the native build
# links, into a build cache, and prints the unpacked source directory.
#
#   tools/fetch-libxmp-source.sh [CACHE_DIR]    (default: build-cache/)
exec "$(dirname "$0")/fetch-debian-source.sh" libxmp libxmp4 include/xmp.h "$@"
