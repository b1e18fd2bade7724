#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Nothing is downloaded any other way.
set -euo pipefail
packages=(
  # build
  cmake g++ make ninja-build pkg-config libsdl2-dev libxmp-dev zlib1g-dev libpng-dev libx11-dev libxext-dev
  libxtst-dev
  # data generators
  libfreetype-dev fonts-dejavu-core
  # tests: window, sound, video, second compiler, sanitizers, fuzzing, memcheck
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils sox ffmpeg clang clang-tidy
  clang-format-14 llvm
  libclang-rt-14-dev valgrind
  # fetching and building Debian's own libxmp source (fuzzing, web)
  dpkg-dev xz-utils
  # packaging checks
  lintian appstream desktop-file-utils file fakeroot groff-base
  # the web build and its browser tests
  emscripten chromium chromium-driver
  # the Windows build and its tests under wine
  g++-mingw-w64-x86-64-posix wine wine64 xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
