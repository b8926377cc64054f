#!/usr/bin/env bash
# Builds the XML reader's fuzz target with clang, libFuzzer and AddressSanitizer +
# UndefinedBehaviorSanitizer, and runs it.
# Usage: tests/xml/fuzz/run.sh [seconds]   (60 by default; findings go to build/fuzz/xml-findings)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec "$here/../../support/run-fuzz.sh" ostrel_xml_fuzz "$here/corpus" xml "${1:-60}" -max_len=4096 \
  -dict="$here/xml.dict"
