#!/usr/bin/env bash
# Starts the program under a private Xvfb, session bus and accessibility bus, and walks its
# first screens through AT-SPI with atspi_walk.py. Usage: run_atspi_walk.sh <program>
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelmora-atspi-XXXXXX")"
xvfb_pid=""
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start within 10 seconds." >&2; exit 1; }

# A fresh learner: every folder the program writes to is new, the UI language unchosen.
mkdir -m 0700 "$work/runtime"
for folder in config data cache state; do mkdir -p "$work/home/$folder"; done
export DISPLAY=":$(head -n 1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state"
export LANG=C.UTF-8 LANGUAGE=en
unset QT_QPA_PLATFORM
# Debian's Python, which has pyatspi, whatever python3 the path finds first.
exec dbus-run-session -- /usr/bin/python3 "$here/atspi_walk.py" "$program"
