#!/usr/bin/env bash
# The Debian package as a user gets it: builds it with CPack from a configured
# and built tree, lets lintian, appstreamcli and desktop-file-validate judge
# it, unpacks it into a scratch root and plays the installed program headless
# from another directory, which must find its music in the scratch root.
# Usage: tools/check-package.sh [BUILD]
set -euo pipefail
build=$(realpath "${1:-build}")
scratch=$(mktemp -d /tmp/quorpkg.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/quordemo_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no .deb in $scratch/out"
deb=${debs[0]}
echo "check-package: $(basename "$deb"), $(dpkg-deb -f "$deb" Depends)"

# Errors fail; warnings are shown.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian found errors in $(basename "$deb")"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli rejects the metainfo"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "the .desktop entry is invalid"

# cmake --install puts the same files on a machine, the program in bin/.
DESTDIR=$scratch/installed cmake --install "$build" --prefix /usr >/dev/null ||
  fail "cmake --install failed"
(cd "$root" && find . -type f | sed 's|^\./usr/games/|./usr/bin/|' |
  grep -v '^\./usr/share/lintian/' | sort) >"$scratch/deb.files"
(cd "$scratch/installed" && find . -type f | sort) >"$scratch/install.files"
diff "$scratch/deb.files" "$scratch/install.files" >&2 ||
  fail "cmake --install and the .deb install different files"

mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
program=$root/usr/games/quordemo
[ -x "$program" ] || fail "no $program in the package"
"$program" --version | grep -qx "quordemo [0-9.]*" || fail "$program --version: no version"
# A card found by itself, any key, a key after the table, Esc in the stars.
"$program" --headless --keys '@10:y,@11:n,@12:x,@2200:space,@2700:esc' --trace trace \
  >out 2>err </dev/null || fail "the installed program ended with code $?: $(cat err)"
[ ! -s err ] || fail "the installed program complained: $(cat err)"
grep -qx "[0-9]* open Quordemo.mod ok $root/usr/share/quordemo/Quordemo.mod" trace ||
  fail "the music was not found in $root/usr/share/quordemo: $(grep 'open Quordemo' trace)"
grep -q "music StartPlaying" trace || fail "the music did not start"
echo "check-package: the installed program plays with its music from $root/usr/share/quordemo"
