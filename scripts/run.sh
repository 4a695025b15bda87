#!/usr/bin/env bash
# Starts the program on the current desktop, or under a private Xvfb when there is none.
# Ctrl+C ends the program and this script quietly, so that `make run` does not report an error.
set -euo pipefail
program="$1"; shift || true

trap 'exit 0' INT

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$program" "$@"
  exit 0
fi

# Qt wants a runtime folder of the user's own; a session without a desktop often has none.
run_folder="$(mktemp -d "${TMPDIR:-/tmp}/kelmora-run-XXXXXX")"
xvfb_pid=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$run_folder"
}
trap stop_xvfb EXIT

# Xvfb picks a free display and writes its number once it accepts clients. Started in the
# background, it ignores Ctrl+C and is stopped here after the program.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$run_folder/display" 2>"$run_folder/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$run_folder/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$run_folder/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$run_folder/display" ]; then
  echo "Xvfb did not start within 10 seconds." >&2
  exit 1
fi
display=":$(head -n 1 "$run_folder/display")"

echo "No display found: started Xvfb on display $display for this run." >&2
echo "Stop the program with Ctrl+C; Xvfb stops with it." >&2
mkdir -m 0700 "$run_folder/runtime"
DISPLAY="$display" XDG_RUNTIME_DIR="$run_folder/runtime" "$program" "$@"
