#!/usr/bin/env bash
# Starts the program on the current desktop, or under Xvfb when there is none.
set -euo pipefail
program="$1"; shift || true
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
exec xvfb-run -a -s '-screen 0 1600x1200x24' "$program" "$@"
