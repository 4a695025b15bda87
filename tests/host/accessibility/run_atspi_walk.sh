#!/usr/bin/env bash
# Starts the program under a private Xvfb, session bus and accessibility bus, and walks its
# first screens through AT-SPI with atspi_walk.py. Usage: run_atspi_walk.sh <program>
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelmora-atspi-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A fresh learner: every folder the program writes to is new, the UI language unchosen.
mkdir -m 0700 "$work/runtime"
for folder in config data cache state; do mkdir -p "$work/home/$folder"; done
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache" XDG_STATE_HOME="$work/home/state"
export LANG=C.UTF-8 LANGUAGE=en
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
# Debian's Python, which has pyatspi, whatever python3 the path finds first.
xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24 -nolisten tcp" \
  dbus-run-session -- /usr/bin/python3 "$here/atspi_walk.py" "$program"
