#!/bin/bash
# A test of the layer check: on a scratch copy of the tree it passes, and an
# include planted in the wrong direction makes it fail naming that file and
# line.
#
# Usage: check-layers-test.sh SOURCE_DIR
set -u
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
check=$src/tools/check-layers.sh
scratch=$(mktemp -d /tmp/quorlayers.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
status=0

copy_tree() {  # dir
  mkdir -p "$1"
  cp -r "$src"/CMakeLists.txt "$src"/platform "$src"/host "$src"/app "$src"/demo \
    "$src"/effects "$src"/video "$src"/resources "$src"/music "$1"/
}

copy_tree "$scratch/clean"
if ! out=$(bash "$check" "$scratch/clean"); then
  echo "FAIL: the unchanged tree does not pass:"
  echo "$out"
  status=1
fi

# file | planted line | what it breaks
cases=(
  'effects/transitions.cpp|#include "host/window/window.h"|the show includes a host'
  'video/screen.cpp|#include "app/main.cpp"|someone includes app/'
  'platform/vga.cpp|#include "demo/demo.h"|the platform includes the show'
  'platform/keyboard.cpp|#include "host/options.h"|the platform includes a host'
  'host/headless.cpp|#include "effects/starfield.h"|a host includes the show'
  'host/headless.cpp|#include "platform/retrace.h"|a host reads past the seam'
  'host/record/recorder.cpp|#include <SDL.h>|SDL in a room of the core floor'
  'host/record/framelog.cpp|#include "host/window/window.h"|a device through a header, from the core'
  'host/options.cpp|#include <termios.h>|the tty in the core root'
  'host/headless.cpp|#include "host/tty/terminal.h"|the tty device from the headless host'
  'host/terminal/terminal_screen.cpp|#include <sys/ioctl.h>|the tty device in the text page'
  'host/terminal/text_record.cpp|#include "host/sound/sdl_audio.h"|the audio device in the text page'
  'host/web/web_host.cpp|#include "host/interactive/interactive.h"|a device host in the page'
  'host/web/web_picture.cpp|#include <SDL.h>|SDL in the page'
  'host/window/window.cpp|#include "demo/demo.h"|the window includes the show'
  'host/tty/terminal.cpp|#include "platform/vga.h"|the tty reads past the seam'
  'host/sound/sdl_audio.cpp|#include "platform/sound.h"|the audio device reads past the seam'
  'host/interactive/interactive.cpp|#include "app/main.cpp"|a host includes app/'
  'host/render/scaler.cpp|#include "host/window/window_picture.h"|the renderer includes a device'
  'host/record/png_writer.cpp|#include "video/screen.h"|a recorder includes the show'
  'demo/demo.cpp|#include <termios.h>|the tty in the show'
  'resources/picture.cpp|#include <png.h>|libpng in the show'
  'platform/dos.cpp|#include <SDL2/SDL.h>|SDL in the platform'
  'video/screen.cpp|#include <xmp.h>|libxmp outside music/'
  'host/render/text_render.cpp|#include <png.h>|a library in the renderer'
  'host/render/frame_rgb.cpp|#include "host/record/png_writer.h"|a host file in the renderer'
  'host/render/frame_rgb.cpp|#include "platform/host.h"|the machine in the renderer'
  'platform/retrace.cpp|#include <emscripten.h>|browser code in the platform'
  'host/headless.cpp|#include <emscripten/html5.h>|browser code outside host/web/'
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file planted why <<<"$c"
  n=$((n + 1))
  tree=$scratch/case$n
  copy_tree "$tree"
  # Line 2, below the file's first line.
  sed -i "1a $planted" "$tree/$file"
  out=$(bash "$check" "$tree")
  rc=$?
  if [ $rc -ne 1 ]; then
    echo "FAIL ($why): the check answered $rc, not 1"
    status=1
  elif ! grep -q "^$file:2: " <<<"$out"; then
    echo "FAIL ($why): no report naming $file:2; it said:"
    echo "$out"
    status=1
  elif grep -qv "^$file:2: " <<<"$out"; then
    echo "FAIL ($why): more than the planted include reported:"
    echo "$out"
    status=1
  fi
  rm -rf "$tree"
done

# A folder of host sources that no one gave a floor.
tree=$scratch/newroom
copy_tree "$tree"
mkdir -p "$tree/host/gamepad"
printf '#include <cstdio>\n' >"$tree/host/gamepad/pad.cpp"
out=$(bash "$check" "$tree")
if [ $? -ne 1 ] || ! grep -q '^host/gamepad:0: ' <<<"$out"; then
  echo "FAIL (a folder without a floor): it said:"
  echo "$out"
  status=1
fi
rm -rf "$tree"

[ $status -eq 0 ] && echo "the check passes the tree and catches all $n planted includes"
exit $status
