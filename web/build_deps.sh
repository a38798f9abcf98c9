#!/usr/bin/env bash
# Builds the browser's C libraries from Debian's source packages with emscripten, into a cache that
# survives between runs:  web/build_deps.sh [CACHE_DIR]   (default ~/.cache/coilrush-web)
# Each library is rebuilt only when its Debian version or the flags below change.
set -euo pipefail
cache=${1:-${COILRUSH_WEB_CACHE:-$HOME/.cache/coilrush-web}}
jobs=${COILRUSH_JOBS:-$(nproc 2>/dev/null || echo 2)}
prefix=$cache/prefix
mkdir -p "$cache/src" "$cache/build" "$prefix"

# name|source package|cmake flags
LIBS=(
  "libpng|libpng1.6|-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT=$prefix"
  "freetype|freetype|-DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT=$prefix"
  "sdl2|libsdl2|-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF"
  "sdl2-image|libsdl2-image|-DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF"
  "sdl2-ttf|libsdl2-ttf|-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF"
  "sdl2-mixer|libsdl2-mixer|-DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON"
)

# Unpacks a source package (Debian's patches applied) once per version; prints the source folder.
unpack() {
  local package=$1 version dir
  version=$(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -V | tail -n 1)
  [ -n "$version" ] || { echo "no source package $package: add a deb-src entry (see docs/web.md)" >&2; exit 1; }
  dir=$cache/src/$package-${version#*:}
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$cache/src/dl-$package"
    mkdir -p "$cache/src/dl-$package"
    (cd "$cache/src/dl-$package" && apt-get source -qq --download-only "$package=$version" >&2)
    dpkg-source -x --no-check "$cache/src/dl-$package"/*.dsc "$dir" >&2
    rm -rf "$cache/src/dl-$package"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

cmake_lib() {
  local name=$1 src=$2 flags=$3 out=$cache/build/$1
  rm -rf "$out"  # a fresh configure: flags cached from an earlier one would win
  emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    $flags >"$out.log" 2>&1 || { tail -30 "$out.log" >&2; exit 1; }
  cmake --build "$out" -j "$jobs" >>"$out.log" 2>&1 || { tail -30 "$out.log" >&2; exit 1; }
  cmake --install "$out" >>"$out.log" 2>&1 || { tail -30 "$out.log" >&2; exit 1; }
}

# Debian's zlib source has no win32/ folder, which zlib's cmake build insists on: compile it directly.
zlib_lib() {
  local src=$1 out=$cache/build/zlib f
  rm -rf "$out" && mkdir -p "$out" "$prefix/lib" "$prefix/include"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/$f.c" -o "$out/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$out"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

# sqlite's source tree has no cmake build: generate the single-file amalgamation with host tools
# (tclsh), then compile that with emcc.
sqlite_lib() {
  local src=$1 out=$cache/build/sqlite
  rm -rf "$out" && mkdir -p "$out"
  (cd "$out" && "$src/configure" --disable-tcl >"$out.log" 2>&1 && make sqlite3.c >>"$out.log" 2>&1) ||
    { tail -30 "$out.log" >&2; exit 1; }
  emcc -O2 -c "$out/sqlite3.c" -o "$out/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_WAL
  emar rcs "$prefix/lib/libsqlite3.a" "$out/sqlite3.o"
  mkdir -p "$prefix/include" && cp "$out/sqlite3.h" "$out/sqlite3ext.h" "$prefix/include/"
}

emscripten_version=$(emcc --version | sed -n 1p)
for entry in "zlib|zlib|" "${LIBS[@]}" "sqlite|sqlite3|"; do
  IFS='|' read -r name package flags <<<"$entry"
  src=$(unpack "$package")
  stamp="$cache/build/$name.stamp"
  want="$(basename "$src") $flags $emscripten_version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then continue; fi
  echo "building $name from $(basename "$src")" >&2
  case $name in
    zlib) zlib_lib "$src" ;;
    sqlite) sqlite_lib "$src" ;;
    *) cmake_lib "$name" "$src" "$flags" ;;
  esac
  echo "$want" >"$stamp"
done
echo "browser libraries ready in $prefix" >&2
