#!/usr/bin/env bash
# Builds the fanotify record parser's fuzz target with clang, libFuzzer and AddressSanitizer +
# UndefinedBehaviorSanitizer, and runs it.
# Usage: tests/platform/linux/fuzz/run.sh [seconds]   (60 by default; findings go to build/fuzz/fanotify-findings)
set -euo pipefail

seconds=${1:-60}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../.." && pwd)
build="$top/build/fuzz"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: needs clang and its libFuzzer runtime (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_SANITIZE=address,undefined -DOSTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target ostrel_fanotify_records_fuzz

corpus="$build/fanotify-corpus"
findings="$build/fanotify-findings"
mkdir -p "$corpus" "$findings"
cp -n "$top/tests/platform/linux/fuzz/corpus/"* "$corpus/"
"$build/tests/platform/linux/fuzz/ostrel_fanotify_records_fuzz" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$findings/" "$corpus"
