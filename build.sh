#!/usr/bin/env bash
# Coil Rush developer entry point.
#   ./build.sh play [coilrush flags...]  install what is missing, build, start the game
#   ./build.sh test                      install what is missing, build, run every test
#   ./build.sh build                     install what is missing, build
#   ./build.sh web                       install what is missing, build the browser game in build-web/
# Under CI=true the test build uses AddressSanitizer and UndefinedBehaviorSanitizer, a Release
# build is made as well (not run), and the fuzz harnesses run for COILRUSH_FUZZ_SECONDS each
# (default 45) after the tests.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libasio-dev libmsgpack-cxx-dev libsqlite3-dev libpng-dev nlohmann-json3-dev libcli11-dev
  libssl-dev libpq-dev postgresql
  libboost-dev libhiredis-dev redis-server)
# libFuzzer comes with clang's runtime; only CI's test run needs it.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The browser build: emscripten, the tools that unpack Debian's source packages and make sqlite's
# single source file (tclsh), the fonts it packs; its tests drive Debian's chromium from Node.
WEB_PACKAGES=(emscripten dpkg-dev tcl fonts-dejavu-core gzip chromium)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src entries: the same archive, suites and key as the Debian entry.
ensure_source_packages() {
  apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:' && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  local list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "no $list to copy a deb-src entry from: add one by hand (docs/web.md)" >&2; exit 1; }
  echo "Adding deb-src entries next to $list" >&2
  awk 'BEGIN { RS=""; ORS="\n\n" } /URIs: http:\/\/deb.debian.org\/debian$|URIs: http:\/\/deb.debian.org\/debian\n/ {
         sub(/Types: deb/, "Types: deb-src"); print }' "$list" |
    "${sudo[@]}" tee /etc/apt/sources.list.d/coilrush-deb-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
}

# Node and npm for the browser tests: Debian's, unless this machine already has some.
install_node() {
  command -v node >/dev/null && command -v npm >/dev/null && return 0
  install_missing nodejs npm
}

web_build() {
  install_missing "${WEB_PACKAGES[@]}"
  ensure_source_packages
  local cache=${COILRUSH_WEB_CACHE:-$HOME/.cache/coilrush-web}
  COILRUSH_JOBS=$(jobs) web/build_deps.sh "$cache"
  # Debian's emscripten runs its JavaScript tools on Node with Debian's node modules (acorn).
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCOILRUSH_WEB_DEPS="$cache/prefix" >/dev/null
  cmake --build build-web -j "$(jobs)"
  # coilrush-server --web sends these to browsers that take gzip.
  local f
  for f in build-web/coilrush.html build-web/coilrush.js build-web/coilrush.wasm build-web/coilrush.data; do
    gzip -9 -n -k -f "$f"
  done
  echo "The browser game is in build-web/: coilrush-server --web build-web, then open the printed address" >&2
}

# The browser tests: the web build in Debian's chromium, served by coilrush-server --web.
web_tests() {
  local server=$1 headless=$2
  install_node
  (cd tests/browser && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  node tests/browser/run_tests.js --server "$server" --headless "$headless" --web build-web
}

# Whole-match volume: a thousand seeded matches replayed from their logs, offline, bot and online.
VOLUME_TESTS='MatchReplay\.|OnlineMatchLogs\.'

# COILRUSH_JOBS caps the parallel build and test jobs (shared machines).
jobs() { echo "${COILRUSH_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

command=${1:-play}
[ $# -gt 0 ] && shift
case "$command" in
  play)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    exec ./build/coilrush "$@"
    ;;
  build)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=Release
    ;;
  web)
    install_missing
    web_build
    ;;
  test)
    if [ "${CI:-}" = "true" ]; then
      install_missing "${FUZZ_PACKAGES[@]}"
      dir=build-ci
      configure_and_build "$dir" -DCMAKE_BUILD_TYPE=Debug -DCOILRUSH_SANITIZE=ON -DCOILRUSH_BENCH=ON
      # Optimisers warn about other things: the Release build must build too; it runs the volume suites.
      configure_and_build build-ci-release -DCMAKE_BUILD_TYPE=Release -DCOILRUSH_BENCH=ON
      export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
      export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    else
      install_missing
      dir=build
      configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    if [ "${CI:-}" = "true" ]; then
      # The suites that replay a thousand whole matches each would take most of CI's time under
      # the sanitizers; they run in the Release build, every other test in the sanitized one.
      ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" --timeout 300 -E "$VOLUME_TESTS"
      ctest --test-dir build-ci-release --output-on-failure -j "$(jobs)" --timeout 300 -R "$VOLUME_TESTS"
    else
      ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" --timeout 300
    fi
    web_build
    # The page's tests drive a real server; CI's Release one is built anyway and is quicker.
    if [ "${CI:-}" = "true" ]; then
      web_tests build-ci-release/coilrush-server build-ci-release/coilrush-headless
    else
      web_tests "$dir/coilrush-server" "$dir/coilrush-headless"
    fi
    if [ "${CI:-}" = "true" ]; then
      ./fuzz/run.sh "${COILRUSH_FUZZ_SECONDS:-45}"
    fi
    ;;
  *)
    echo "usage: ./build.sh play|test|build|web" >&2
    exit 2
    ;;
esac
