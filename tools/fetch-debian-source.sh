#!/usr/bin/env bash
# Fetches Debian's own source package of an installed library, of the version
# the native build links, into a build cache, and prints the unpacked source
# directory (the cross builds of the web page and the fuzzers use them).
#
# The machine's apt configuration is left as it is: a private sources list
# (deb-src lines for the archives that are already configured for binaries)
# and a private lists directory are passed to apt-get with -o options.
#
#   tools/fetch-debian-source.sh SOURCE BINARY MARKER [CACHE_DIR]
#     SOURCE: the source package (libxmp); BINARY: the installed binary package
#     whose version is wanted (libxmp4); MARKER: a file of the unpacked tree
#     that shows it is complete (include/xmp.h); CACHE_DIR default build-cache/.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: fetch-debian-source.sh SOURCE BINARY MARKER [CACHE_DIR]" >&2
  exit 2
fi
source=$1
binary=$2
marker=$3
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${4:-$top/build-cache}
version=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "fetch-debian-source: $binary is not installed, so its version is unknown" >&2
  exit 1
fi
upstream=${version#*:}
upstream=${upstream%-*}
dest="$cache/$source-$upstream"
if [ -f "$dest/$marker" ]; then
  echo "$dest"
  exit 0
fi

work="$cache/apt"
mkdir -p "$work/lists/partial" "$work/archives/partial" "$work/src"
list="$work/sources.list"
: >"$list"
# The archives and suites of the binary packages, as deb-src lines.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/deb-src \1/p' "$f" >>"$list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: one deb-src line for every archive and suite.
  awk '
    function flush(   nu, ns, i, j, u, s, opt) {
      if (types ~ /(^| )deb( |$)/ && uris != "") {
        opt = signed != "" ? "[signed-by=" signed "] " : ""
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++)
          printf "deb-src %s%s %s %s\n", opt, u[i], s[j], comps
      }
      types = uris = suites = comps = signed = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0 }
    /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
    END { flush() }' "$f" >>"$list"
done

opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=-" -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache::Archives=$work/archives" -o "APT::Get::List-Cleanup=0" -o "Debug::NoLocking=1")
apt-get "${opts[@]}" -qq update >&2
cd "$work/src"
# A security update may have replaced the installed revision in the archive:
# then the newest revision of the same upstream version that can be fetched
# is taken, said so.
if ! apt-get "${opts[@]}" -qq --download-only source "$source=$version" >/dev/null 2>&1; then
  found=
  for v in $(apt-cache "${opts[@]}" showsrc "$source" 2>/dev/null | sed -n 's/^Version: //p' |
    sort -rV | uniq); do
    u=${v#*:}
    [ "${u%-*}" = "$upstream" ] || continue
    if apt-get "${opts[@]}" -qq --download-only source "$source=$v" >/dev/null 2>&1; then
      found=$v
      break
    fi
  done
  [ -n "$found" ] || { echo "fetch-debian-source: no source of $source $upstream can be fetched" >&2; exit 1; }
  echo "fetch-debian-source: $source $version is no longer in the archive; using $found" >&2
  version=$found
fi
dsc=$(ls "$source"_"${version#*:}".dsc | head -n 1)
rm -rf "$dest"
dpkg-source --no-check -x "$dsc" "$dest" >&2
echo "$dest"
