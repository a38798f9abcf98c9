#!/bin/sh
# Builds the frame decoder fuzzer with clang and runs it: fuzz/run.sh [seconds] (default 180).
# Corpus and crash files stay in fuzz/corpus and fuzz/out (ignored by git).
set -eu
seconds="${1:-180}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/fuzz/out"
mkdir -p "$out" "$root/fuzz/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DMSGPACK_NO_BOOST -I"$root/server" -I"$root/src" \
  "$root/fuzz/frame_decoder_fuzz.cpp" "$root/server/protocol/codec.cpp" \
  -o "$out/frame_decoder_fuzz"
cd "$out"
./frame_decoder_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 "$root/fuzz/corpus" "$root/fuzz/seeds"
