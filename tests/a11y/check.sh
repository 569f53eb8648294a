#!/usr/bin/env bash
# The windows in an X server of our own with the accessibility bus of a
# D-Bus session of our own, as a screen reader sees them (walk.py).
# Usage: check.sh BUILD-DIR.
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/make-root.sh" "$work/root" > /dev/null
cp "$build/app/mess" "$work/root/mess"
export KRAV_RUNTIME_DIR="$work/run" HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
bash "$src/tests/xserver/on_x_server.sh" dbus-run-session -- /usr/bin/python3 "$src/tests/a11y/walk.py" "$work/root"
