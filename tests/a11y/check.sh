#!/usr/bin/env bash
# The windows in a real X server (Xvfb of our own) with the accessibility bus
# of a D-Bus session of our own, as a screen reader sees them (walk.py).
# Usage: check.sh BUILD-DIR. Fails, never skips, when the server cannot start.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
xpid=""
cleanup() { [ -n "$xpid" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
bash "$src/scripts/make-root.sh" "$work/root" > /dev/null
cp "$build/app/mess" "$work/root/mess"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export KRAV_RUNTIME_DIR="$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- /usr/bin/python3 "$src/tests/a11y/walk.py" "$work/root"
