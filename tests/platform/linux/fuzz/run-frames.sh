#!/usr/bin/env bash
# Builds and runs the fuzz target of the watcher helper's frames (clang, libFuzzer,
# AddressSanitizer + UndefinedBehaviorSanitizer).
# Usage: tests/platform/linux/fuzz/run-frames.sh [seconds]   (60 by default; findings go to build/fuzz/frames-findings)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/../../../support/run-fuzz.sh" ostrel_watcher_frames_fuzz "$here/frames-corpus" frames "${1:-60}" -max_len=140000
