#!/usr/bin/env bash
# Builds one of the project's libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it on its seed corpus.
# Usage: tests/support/run-fuzz.sh TARGET SEEDS NAME SECONDS [libFuzzer options...]
#   TARGET: the CMake target; SEEDS: the folder of seed files; NAME: the corpus and findings go
#   to build/fuzz/NAME-corpus and build/fuzz/NAME-findings.
set -euo pipefail

target=$1
seeds=$2
name=$3
seconds=$4
shift 4
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$top/build/fuzz"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: needs clang and its libFuzzer runtime (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_SANITIZE=address,undefined -DOSTREL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target"

corpus="$build/$name-corpus"
findings="$build/$name-findings"
mkdir -p "$corpus" "$findings"
cp -n "$seeds/"* "$corpus/"
binary=$(find "$build/tests" -type f -name "$target" -perm -u+x | head -n 1)
"$binary" -max_total_time="$seconds" -artifact_prefix="$findings/" "$@" "$corpus"
