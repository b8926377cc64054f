#!/usr/bin/env bash
# Runs a test command under one of the tests' font sets: a private fontconfig configuration that
# names the set's font folders (made by CMake from tests/support/fonts/fonts.conf.in).
# Usage: with-font-set.sh CONF NEEDED command [args...]
# NEEDED is a font file the set cannot be without ("-" for none): where it is missing the test is
# skipped (status 77, which CTest reports as skipped); listing the tests still works.
set -u

conf=$1
needed=$2
shift 2

if [ "$needed" != "-" ] && [ ! -e "$needed" ]; then
  case " $* " in
    *" --gtest_list_tests "*) ;;
    *)
      echo "with-font-set: $needed is not installed (scripts/setup.sh installs the font packages); skipped" >&2
      exit 77
      ;;
  esac
fi

export FONTCONFIG_FILE=$conf
exec "$@"
