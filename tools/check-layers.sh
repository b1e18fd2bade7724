#!/bin/bash
# The layer check: every #include in the three floors points down or sideways.
#
#   show (demo/ effects/ video/ resources/ music/)  ->  platform/
#   host/  ->  the seam of platform/ (host.h, screen.h, scan_codes.h, keystrokes.h, files.h)
#   platform/  ->  nothing above it
#   app/main.cpp knows all three; nothing includes app/.
#
# host/ is rooms, each of one floor (the table below; host/CMakeLists.txt
# builds each floor's library from the same folders):
#   core    builds without SDL, X11 and a tty (libquorhost_core)
#   device  may use SDL, X11 and the tty (libquorhost)
#   render  the pictures every host shows, a web build too: itself and the
#           C++ standard library only
#   web     the page's host: emscripten, and the core, never a device
# A core file includes no device folder's header; a new folder under host/
# without a floor here fails the check.
#
# Library headers belong to one floor each: xmp.h to music/, png.h to host/,
# emscripten's to host/web/.
#
# Usage: check-layers.sh [SOURCE_DIR]. Prints FILE:LINE: reason for every
# wrong include and exits 1 when there is one.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || { echo "check-layers: $root: no such directory" >&2; exit 2; }
[ -f CMakeLists.txt ] || { echo "check-layers: $root/CMakeLists.txt: missing" >&2; exit 2; }

# The rooms of host/ and their floors.
declare -A host_floor=(
  [host]=core [host/record]=core [host/terminal]=core
  [host/interactive]=device [host/window]=device [host/tty]=device [host/sound]=device
  [host/console]=device
  [host/render]=render
  [host/web]=web [host/web/compat]=web
  [host/windows]=device
)

show_dirs="demo effects video resources music"
seam="platform/host.h platform/screen.h platform/scan_codes.h platform/keystrokes.h platform/files.h"
failed=0

fail() {  # file line reason
  echo "$1:$2: $3"
  failed=1
}

in_list() {  # word list...
  local w=$1
  shift
  for x in "$@"; do [ "$x" = "$w" ] && return 0; done
  return 1
}

floor_of() {  # path -> $floor: show | platform | host | app | other
  case $1 in
    platform/*) floor=platform ;;
    host/*) floor=host ;;
    app/*) floor=app ;;
    *)
      floor=other
      in_list "${1%%/*}" $show_dirs && floor=show
      ;;
  esac
}

# The floor of a host file's folder in $hfloor; empty outside host/ or for a
# folder without one.
host_floor_of() {  # path
  hfloor=
  [[ $1 == host/* ]] || return 0
  hfloor=${host_floor[${1%/*}]:-}
}

is_device_library_header() {
  case $1 in
    SDL*.h | SDL2/* | X11/* | termios.h | sys/ioctl.h) return 0 ;;
  esac
  return 1
}

check_file() {  # file
  local file=$1 from floor
  floor_of "$file"
  from=$floor
  host_floor_of "$file"
  local hf=$hfloor target_hf
  local line num rest target kind
  while IFS= read -r line; do
    num=${line%%:*}
    rest=${line#*:}
    if [[ $rest =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      kind=local
      target=${BASH_REMATCH[1]}
    elif [[ $rest =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      kind=system
      target=${BASH_REMATCH[1]}
    else
      continue
    fi

    if [ $kind = local ]; then
      floor_of "$target"
      case $from:$floor in
        *:app) fail "$file" "$num" "includes $target: nothing includes app/" ;;
        show:host) fail "$file" "$num" "includes $target: the show does not know the hosts" ;;
        platform:show) fail "$file" "$num" "includes $target: the platform is below the show" ;;
        platform:host) fail "$file" "$num" "includes $target: the platform does not know the hosts" ;;
        host:show) fail "$file" "$num" "includes $target: a host does not know the show" ;;
        host:platform)
          in_list "$target" $seam ||
            fail "$file" "$num" "includes $target: a host sees only the seam ($seam)"
          ;;
      esac
    fi

    if [[ $file == host/render/* ]]; then
      if [ $kind = local ] && [[ $target != host/render/* ]]; then
        fail "$file" "$num" "includes $target: the renderer draws from its arguments alone"
      elif [ $kind = system ] && [[ $target == *.h ]]; then
        fail "$file" "$num" "includes $target: the renderer uses no library but C++'s own"
      fi
    fi

    # Library headers, each in its own floor.
    case $target in
      xmp.h)
        [[ $file == music/* ]] || fail "$file" "$num" "includes $target: only music/ plays modules"
        ;;
      png.h)
        [ "$from" = host ] || fail "$file" "$num" "includes $target: only host/ writes pictures"
        ;;
      emscripten.h | emscripten/*)
        [[ $file == host/web/* ]] || fail "$file" "$num" "includes $target: only host/web/ is browser code"
        ;;
    esac
    if is_device_library_header "$target"; then
      if [ "$hf" = core ] || [ "$hf" = web ]; then
        fail "$file" "$num" "includes $target: ${file%/*}/ is of the $hf floor, which builds without SDL, X11 and a tty"
      elif [ "$from" != host ] && [ "$from" != app ]; then
        fail "$file" "$num" "includes $target: SDL, X11 and the tty belong to host/"
      fi
    fi
    if [ $kind = local ] && [[ $target == host/* ]]; then
      host_floor_of "$target"
      target_hf=$hfloor
      if [ "$target_hf" = device ] && { [ "$hf" = core ] || [ "$hf" = web ]; }; then
        fail "$file" "$num" "includes $target: a ${hf} file does not know the devices (${target%/*}/)"
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
}

# Every folder of host/ sources has a floor.
while IFS= read -r dir; do
  dir=${dir%/}
  [ -n "${host_floor[$dir]:-}" ] ||
    fail "$dir" 0 "a folder of host/ without a floor: give it one in tools/check-layers.sh"
done < <(find host -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%h\n' 2>/dev/null | sort -u)

while IFS= read -r file; do
  check_file "$file"
done < <(find platform host app $show_dirs -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

exit $failed
