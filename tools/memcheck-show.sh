#!/usr/bin/env bash
# One whole headless show with music (scripted keys, seed 1, the card's sound
# recorded) under valgrind's memcheck: no error and no definite leak.
#
#   tools/memcheck-show.sh [BUILD_DIR]    (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/Quordemo.mod" "$work/"
cd "$work"
if ! valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite --track-origins=yes \
  --log-file=memcheck.log "$build/quordemo" --headless --seed 1 \
  --keys 'y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc' --record-audio show.wav >/dev/null; then
  cat memcheck.log >&2
  echo "memcheck-show: the show under memcheck failed" >&2
  exit 1
fi
# The music played: the recording holds the song, not silence alone.
if [ "$(stat -c %s show.wav)" -lt 1000000 ]; then
  echo "memcheck-show: show.wav: the recording is too short" >&2
  exit 1
fi
echo "memcheck-show: no error, no definite leak"
