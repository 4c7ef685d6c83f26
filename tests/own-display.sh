#!/usr/bin/env bash
# Runs one test program on an X server of its own, for tests that click
# through the server (xdotool): on the display the whole suite shares, another
# test's window could lie where the click goes.
set -u
fifo=$(mktemp -u "${TMPDIR:-/tmp}/vc-display.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 30 number <"$fifo" || number=""
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "own-display: the X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
"$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
