#!/usr/bin/env bash
# Builds the game for the browser and serves it on http://127.0.0.1:8080/.
#
#   bash tools/web.sh               install what is missing, build, serve
#   bash tools/web.sh --build-only  install what is missing, build, stop
#   bash tools/web.sh --libs-only   install what is missing, build the four libraries only
#
# SDL2, SDL2_image, SDL2_mixer and jsoncpp are built for the web from Debian's source packages
# once, into a cache folder outside the build tree (JIGSAW_WEB_CACHE, by default
# ${XDG_CACHE_HOME:-~/.cache}/jigsaw-web/<versions>); later runs reuse it while the versions stay
# the same. The game goes to build-web/ (JIGSAW_WEB_BUILD); its folder web/ is the page, a plain
# folder any static web server can host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=serve
case "${1:-}" in
  "") ;;
  --build-only) mode=build ;;
  --libs-only) mode=libs ;;
  *) echo "usage: $0 [--build-only|--libs-only]" >&2; exit 2 ;;
esac
jobs=${JIGSAW_JOBS:-$(nproc)}
port=${JIGSAW_WEB_PORT:-8080}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -v; then
    sudo "$@"
  else
    echo "web: this needs root. Run this as root, then try again:" >&2
    echo "    $*" >&2
    exit 1
  fi
}

# ---- the compiler and the build tools ----------------------------------------------------------
missing=()
for tool in emcc:emscripten cmake:cmake ninja:ninja-build pkg-config:pkg-config python3:python3; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
em_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')

# Debian's emscripten runs JavaScript tools of Debian's node packages (acorn); a node from
# elsewhere does not look in their folder by itself.
[ -d /usr/share/nodejs ] && export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# ---- the library sources -----------------------------------------------------------------------
source_packages=(libsdl2 libsdl2-image libsdl2-mixer libjsoncpp)
# The cache is keyed by the versions Debian offers (a source package and its -dev package share
# their version), so a new version builds into a new folder.
versions=""
for p in "${source_packages[@]}"; do
  v=$(apt-cache show --no-all-versions "$p-dev" 2>/dev/null | sed -n 's/^Version: //p' | sed -n 1p)
  versions+="$p=$v "
done
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/jigsaw-web
key=$(echo "emcc-$em_version $versions" | sha1sum | cut -c1-12)
cache=${JIGSAW_WEB_CACHE:-$cache_root/$key}
prefix=$cache/prefix

if [ ! -f "$prefix/.complete" ]; then
  started=$(date +%s)
  mkdir -p "$cache/src"
  if ! ls "$cache"/src/libsdl2-mixer_*.orig.tar.* >/dev/null 2>&1 ||
    ! ls "$cache"/src/libjsoncpp_*.orig.tar.* >/dev/null 2>&1; then
    if ! apt-cache showsrc libsdl2 2>/dev/null | grep -c '^Version:' >/dev/null; then
      echo "web: adding Debian's source archive (deb-src) for apt-get source"
      list=/etc/apt/sources.list.d/jigsaw-deb-src.sources
      # The archive and suites of the existing entry (a mirror or snapshot stays the same): a
      # deb822 file, or the one-line "deb [options] URI SUITE COMPONENT..." entries of a
      # sources.list (as a system made by debootstrap has).
      existing=/etc/apt/sources.list.d/debian.sources
      uris="" suites=""
      if [ -f "$existing" ]; then
        uris=$(sed -n 's/^URIs: *//p' "$existing" | sed -n 1p)
        suites=$(sed -n 's/^Suites: *//p' "$existing" | sed -n 1p)
      elif [ -f /etc/apt/sources.list ]; then
        line=$(sed -n -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//p' /etc/apt/sources.list | sed -n 1p)
        uris=$(echo "$line" | awk '{print $1}')
        suites=$(echo "$line" | awk '{print $2}')
      fi
      [ -n "$uris" ] || uris=http://deb.debian.org/debian
      [ -n "$suites" ] || suites="$(. /etc/os-release && echo "$VERSION_CODENAME")"
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uris" "$suites" >/tmp/jigsaw-deb-src.sources
      as_root cp /tmp/jigsaw-deb-src.sources "$list"
      as_root apt-get update -qq
    fi
    (cd "$cache/src" && apt-get source --download-only "${source_packages[@]}" >/dev/null)
  fi
  cd "$cache/src"
  for p in "${source_packages[@]}"; do
    tarball=$(ls ${p}_*.orig.tar.* | sed -n 1p)
    dir=$(tar tf "$tarball" | sed -n 1p | cut -d/ -f1)
    [ -d "$dir" ] || tar xf "$tarball"
    eval "dir_${p//-/_}=\$cache/src/\$dir"
  done
  common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix")
  build_one() { # name source options...
    local name=$1 src=$2
    shift 2
    { emcmake cmake -S "$src" -B "$cache/build/$name" "${common[@]}" "$@" &&
      cmake --build "$cache/build/$name" -j"$jobs" &&
      cmake --install "$cache/build/$name"; } >"$cache/$name.log" 2>&1 ||
      { tail -30 "$cache/$name.log"; return 1; }
  }
  # jsoncpp needs nothing of SDL2: it builds while SDL2 does.
  # The game catches what jsoncpp throws on damaged files, so it is built with exceptions.
  build_one jsoncpp "$dir_libjsoncpp" -DCMAKE_CXX_FLAGS=-fexceptions -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON -DJSONCPP_WITH_CMAKE_PACKAGE=ON &
  json=$!
  # SDL2's configure runs some 160 compile checks, an emcc process each: minutes on two cores.
  # Their results for one emscripten, one SDL2 and these options are kept in tools/web-libs/ and
  # given to CMake as its initial cache, which skips the checks; a kept file is used only when
  # its first line names exactly this emscripten, this SDL2 and these options. Without one, the
  # checks run and their results are written out to be kept.
  sdl2_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
  em_package=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo "$em_version")
  checks_key="# check results of emscripten $em_package, $(basename "$dir_libsdl2"), ${sdl2_options[*]}"
  checks_kept=$root/tools/web-libs/$(basename "$dir_libsdl2")-emscripten-${em_package//[^0-9A-Za-z.]/-}.cmake
  build_sdl2() { # extra configure options...
    rm -rf "$cache/build/sdl2"
    emcmake cmake "$@" -S "$dir_libsdl2" -B "$cache/build/sdl2" "${common[@]}" "${sdl2_options[@]}" &&
      cmake --build "$cache/build/sdl2" -j"$jobs" && cmake --install "$cache/build/sdl2"
  }
  if [ -f "$checks_kept" ] && [ "$(sed -n 1p "$checks_kept")" = "$checks_key" ]; then
    echo "web: building SDL2 for the web (its configure checks' results from ${checks_kept#"$root"/})"
    if ! build_sdl2 -C "$checks_kept" >"$cache/sdl2.log" 2>&1; then
      tail -30 "$cache/sdl2.log"
      echo "web: SDL2 did not build with the kept check results; building it again, checks run"
      build_sdl2 >"$cache/sdl2.log" 2>&1 || { tail -30 "$cache/sdl2.log"; exit 1; }
    fi
  else
    echo "web: building SDL2 for the web (configuring takes minutes: no kept check results" \
      "for this emscripten and SDL2 in tools/web-libs/)"
    build_sdl2 >"$cache/sdl2.log" 2>&1 || { tail -30 "$cache/sdl2.log"; exit 1; }
    # Every result of a check (include, symbol, function, compiled test) is an internal cache
    # entry whose description starts with "Have " or "Test " (or "Result of" for a test run).
    { echo "$checks_key"
      awk '/^\/\/(Have |Test |Result of )/ { getline entry
             if (match(entry, /:INTERNAL=/)) {
               value = substr(entry, RSTART + RLENGTH); gsub(/[\\"]/, "\\\\&", value)
               printf "set(%s \"%s\" CACHE INTERNAL \"\")\n", substr(entry, 1, RSTART - 1), value } }' \
        "$cache/build/sdl2/CMakeCache.txt"; } >"$cache/sdl2-checks.cmake"
    echo "web: SDL2's check results are in $cache/sdl2-checks.cmake; copy it to" \
      "${checks_kept#"$root"/} to let builds from nothing skip the checks"
  fi

  echo "web: building SDL2_image and SDL2_mixer for the web"
  build_one sdl2_image "$dir_libsdl2_image" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_JXL=OFF &
  image=$!
  build_one sdl2_mixer "$dir_libsdl2_mixer" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF &
  mixer=$!
  # Each is waited for on its own: a failure anywhere fails the build before the cache is marked
  # complete.
  built=true
  for library in $json $image $mixer; do wait "$library" || built=false; done
  $built || { echo "web: a library did not build (its log's end is above)"; exit 1; }
  echo "$versions" >"$prefix/.complete"
  echo "web: libraries built in $(($(date +%s) - started)) s into $prefix"
  cd "$root"
else
  echo "web: reusing the libraries in $prefix"
fi
[ "$mode" = libs ] && exit 0

# ---- the game ----------------------------------------------------------------------------------
build=${JIGSAW_WEB_BUILD:-$root/build-web}
echo "web: building the game for the web in $build"
mkdir -p "$build"
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DJIGSAW_WERROR=ON -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs"
site=$build/site
echo "web: the page is $site (a plain folder any static web server can host)"
[ "$mode" = build ] && exit 0

echo "web: serving it on http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
