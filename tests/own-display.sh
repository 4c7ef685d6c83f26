#!/usr/bin/env bash
# Runs one test program on an X server of its own, for tests that click
# through the server (xdotool): on the display the whole suite shares, another
# test's window could lie where the click goes. VC_SCREEN sets the screen
# (default 1600x1200x24); VC_WINDOW_MANAGER=1 runs a window manager on it, so
# windows are placed, framed and given the focus as on a desktop.
set -u
fifo=$(mktemp -u "${TMPDIR:-/tmp}/vc-display.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${VC_SCREEN:-1600x1200x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r -t 30 number <"$fifo" || number=""
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "own-display: the X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$number"
manager=""
if [ "${VC_WINDOW_MANAGER:-0}" = 1 ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  # Windows shown before it manages the screen would not be framed.
  managed=""
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && managed=1 && break
    sleep 0.1
  done
  # Without it the test would run on a bare server and could not show what it is for.
  if [ -z "$managed" ]; then
    echo "own-display: the window manager did not start (openbox and xprop, see scripts/deps)" >&2
    kill "$manager" "$server" 2>/dev/null
    exit 1
  fi
fi
"$@"
rc=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
