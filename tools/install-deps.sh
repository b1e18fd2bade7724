#!/usr/bin/env bash
# Installs the Debian packages a build needs, when missing. Nothing is
# downloaded any other way.
#
#   tools/install-deps.sh run    what building and running the program needs
#   tools/install-deps.sh test   that and what the tests and CI steps need (the default)
set -euo pipefail
set_name=${1:-test}
# Building the program and running it.
run_packages=(
  cmake g++ make ninja-build pkg-config libsdl2-dev libxmp-dev zlib1g-dev libpng-dev libx11-dev
  libxext-dev libdeflate-dev gzip
)
# The tests and every CI step on top.
test_packages=(
  # tests: window through XTest, data generators, sound, video
  libxtst-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils sox ffmpeg
  # second compiler, tidy, format, sanitizers, fuzzing, memcheck
  clang clang-tidy clang-format-14 llvm libclang-rt-14-dev valgrind
  # fetching and building Debian's own libxmp source (fuzzing, web)
  dpkg-dev xz-utils
  # packaging checks
  lintian appstream desktop-file-utils file fakeroot groff-base
  # the web build and its browser tests
  emscripten chromium chromium-driver
  # the Windows build and its tests under wine
  g++-mingw-w64-x86-64-posix wine wine64 xdotool
)
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "install-deps: the set is run or test, not $set_name" >&2
    exit 2
    ;;
esac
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
