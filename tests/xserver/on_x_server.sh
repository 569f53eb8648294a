#!/usr/bin/env bash
# Runs a command in an X server of its own: an Xvfb with a white root window
# and no compositing manager, as a plain desktop has. Fails, never skips,
# when the server cannot start. Usage: on_x_server.sh COMMAND [ARG...]
set -euo pipefail
work=$(mktemp -d)
xpid=""
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -wr -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
"$@"
