#!/bin/sh
# Builds the fuzz harnesses with clang's libFuzzer, ASan and UBSan, and runs each in turn:
#   fuzz/run.sh [seconds per harness, default 180] [frame_decoder|room_service ...]
# Corpora and crash files stay in fuzz/corpus/NAME and fuzz/out (ignored by git). Exits non-zero
# when a harness finds a fault.
set -eu
seconds="${1:-180}"
[ $# -gt 0 ] && shift
harnesses="${*:-frame_decoder room_service}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/fuzz/out"
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -DMSGPACK_NO_BOOST -I$root/server -I$root/src"
for name in $harnesses; do
  case "$name" in
    frame_decoder) sources="$root/server/protocol/codec.cpp"; seeds="$root/fuzz/seeds" ;;
    room_service)
      core="$root/server/core"
      # The document requests link the document service; the harness runs without a store.
      sources="$root/server/protocol/codec.cpp $core/room_service.cpp $core/room_service_join.cpp $core/room_service_documents.cpp $core/local_room_directory.cpp $core/join_guard.cpp $core/server_settings.cpp $root/server/docs/*.cpp -I/usr/include/postgresql -lsqlite3 -lpq -lcrypto"
      seeds="$root/fuzz/room_seeds" ;;
    *) echo "fuzz/run.sh: no harness named $name (frame_decoder, room_service)" >&2; exit 2 ;;
  esac
  echo "fuzz: building $name" >&2
  # shellcheck disable=SC2086
  clang++ $flags "$root/fuzz/${name}_fuzz.cpp" $sources -o "$out/${name}_fuzz"
  mkdir -p "$root/fuzz/corpus/$name"
  echo "fuzz: running $name for ${seconds}s" >&2
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    "$root/fuzz/corpus/$name" "$seeds")
done
