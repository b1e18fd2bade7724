#!/bin/bash
# The layer check: every #include in the three floors points down or sideways.
#
#   show (demo/ effects/ video/ resources/ music/)  ->  platform/
#   host/  ->  the seam of platform/ (host.h, screen.h, scan_codes.h)
#   platform/  ->  nothing above it
#   app/main.cpp knows all three; nothing includes app/.
#   host/render/ (the pictures every host shows, a web build too) includes only
#   itself and the C++ standard library.
#
# Library headers belong to one floor each: xmp.h to music/, png.h to host/,
# emscripten's to the web host (host/web/),
# SDL and termios to the SDL-or-tty part of host/ (the files CMakeLists.txt
# lists in QUOR_HOST_NEEDS_SDL_OR_TTY; the rest of host/ builds without them).
#
# Usage: check-layers.sh [SOURCE_DIR]. Prints FILE:LINE: reason for every
# wrong include and exits 1 when there is one.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || { echo "check-layers: $root: no such directory" >&2; exit 2; }
[ -f CMakeLists.txt ] || { echo "check-layers: $root/CMakeLists.txt: missing" >&2; exit 2; }

# The host files that may use SDL and the tty, as the build lists them.
sdl_or_tty=$(sed -n '/^set(QUOR_HOST_NEEDS_SDL_OR_TTY/,/)/p' CMakeLists.txt |
  tr ' ()' '\n\n\n' | grep '^host/')
if [ -z "$sdl_or_tty" ]; then
  echo "check-layers: CMakeLists.txt: no QUOR_HOST_NEEDS_SDL_OR_TTY list" >&2
  exit 2
fi

show_dirs="demo effects video resources music"
seam="platform/host.h platform/screen.h platform/scan_codes.h"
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

# Headers of a host's SDL part, directly (SDL.h) or through a header of ours
# that carries them.
is_sdl_or_tty_header() {
  case $1 in
    SDL*.h | SDL2/* | termios.h | sys/ioctl.h) return 0 ;;
  esac
  # host/select.h only declares the choice of backend: each build (native,
  # the web page) brings its own choice, and the header carries no library.
  [ "$1" = host/select.h ] && return 1
  local h
  for h in $sdl_or_tty; do
    [ "${h%.cpp}.h" = "$1" ] && return 0
  done
  return 1
}

check_file() {  # file
  local file=$1 from floor
  floor_of "$file"
  from=$floor
  local header_of_sdl_part=1
  in_list "$file" $sdl_or_tty && header_of_sdl_part=0
  case $file in host/*.h) in_list "${file%.h}.cpp" $sdl_or_tty && header_of_sdl_part=0 ;; esac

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
    if is_sdl_or_tty_header "$target" && [ $header_of_sdl_part -ne 0 ]; then
      if [ "$from" = host ]; then
        fail "$file" "$num" "includes $target: not in QUOR_HOST_NEEDS_SDL_OR_TTY, so it must build without SDL and a tty"
      elif [ "$from" != app ] && { [ $kind = system ] || [[ $target == host/* ]]; }; then
        fail "$file" "$num" "includes $target: SDL and the tty belong to host/"
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
}

while IFS= read -r file; do
  check_file "$file"
done < <(find platform host app $show_dirs -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

exit $failed
