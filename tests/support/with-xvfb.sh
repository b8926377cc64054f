#!/usr/bin/env bash
# Runs a command under a private Xvfb server and stops the server afterwards.
# Usage: with-xvfb.sh [--screen WxHxD] [--dpi N] command [args...]
# The display number is picked by Xvfb itself (-displayfd), so parallel tests never share one.
# The screen is 1280x1024 at 96 DPI unless --screen WxHxD and --dpi N come first.
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-xvfb: Xvfb is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

screen=1280x1024x24
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --dpi) dpi=$2; shift 2 ;;
    *) break ;;
  esac
done

fifo=$(mktemp -u /tmp/ostrel-xvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp -noreset +extension MIT-SHM +extension RANDR 3>"$fifo" \
  >/dev/null 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill "$xvfb_pid" 2>/dev/null
  exit 1
fi

export DISPLAY=":$display"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
