#!/usr/bin/env bash
# Builds and runs the fanotify record parser's fuzz target (clang, libFuzzer, AddressSanitizer +
# UndefinedBehaviorSanitizer).
# Usage: tests/platform/linux/fuzz/run.sh [seconds]   (60 by default; findings go to build/fuzz/fanotify-findings)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/../../../support/run-fuzz.sh" ostrel_fanotify_records_fuzz "$here/corpus" fanotify "${1:-60}" -max_len=8192
