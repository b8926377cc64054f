#!/usr/bin/env bash
# Sets the machine up, builds Ostrel and starts it. Arguments are passed to the program. Without
# any, it starts the window when an X display is reachable (X11, or XWayland on a Wayland
# desktop), and otherwise the console front-end on every fixed drive, saying why.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ $# -eq 0 ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: DISPLAY is not set, so there is no X display for the window;" \
         "starting the console front-end instead (Ctrl-C ends it)" >&2
    set -- --console
  elif ! xdpyinfo >/dev/null 2>&1; then
    echo "run.sh: the X display $DISPLAY cannot be reached, so the window cannot open;" \
         "starting the console front-end instead (Ctrl-C ends it)" >&2
    set -- --console
  else
    echo "run.sh: starting the window on display $DISPLAY" >&2
  fi
fi
exec build/release/ostrel "$@"
