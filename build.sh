#!/usr/bin/env bash
# Coil Rush developer entry point.
#   ./build.sh play [coilrush flags...]  install what is missing, build, start the game
#   ./build.sh test                      install what is missing, build, run every test
#   ./build.sh build                     install what is missing, build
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
    if [ "${CI:-}" = "true" ]; then
      ./fuzz/run.sh "${COILRUSH_FUZZ_SECONDS:-45}"
    fi
    ;;
  *)
    echo "usage: ./build.sh play|test|build" >&2
    exit 2
    ;;
esac
