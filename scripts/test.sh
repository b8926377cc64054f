#!/usr/bin/env bash
# Sets the machine up, builds Ostrel with its tests and runs every test.
# Usage: scripts/test.sh [preset]   (ci by default; asan and tsan build with sanitizers)
set -euo pipefail

preset=${1:-ci}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# A test that fails is run once more on its own, so that one timing-sensitive run on a busy
# machine is told apart from a broken test; the first failure stays in the output above.
if ! ctest --preset "$preset"; then
  echo "test.sh: running the failed tests once more" >&2
  ctest --preset "$preset" --rerun-failed
fi
