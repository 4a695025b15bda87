#!/usr/bin/env bash
# Starts the program on the current desktop, or under a private Xvfb when there is none.
# Ctrl+C ends the program, then the Xvfb and this script, quietly: `make run` reports no error.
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
  # A second Ctrl+C must not cut the wait short and leave Xvfb behind.
  trap '' INT
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$run_folder"
}
trap stop_xvfb EXIT

# Xvfb picks a free display and writes its number once it accepts clients. It runs in a session
# of its own, so that the terminal's Ctrl+C reaches only the program: an X server that ends first
# makes the program report a broken connection. It is stopped here once the program has ended.
# Without a reset when the program leaves, it starts no keymap compiler that could outlive it.
# Its screen is kept as an image file in the run folder (-fbdir).
setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset -fbdir "$run_folder" \
  3>"$run_folder/display" 2>"$run_folder/xvfb.log" &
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
if command -v x11vnc >/dev/null; then
  echo "To see the window: x11vnc -display $display -localhost -nopw, then a VNC viewer on 127.0.0.1:5900." >&2
else
  echo "To see the window: its screen is kept as the XWD image $run_folder/Xvfb_screen0" \
    "(GIMP and ImageMagick open it), or install x11vnc to watch it live." >&2
fi
echo "Stop the program with Ctrl+C; Xvfb stops with it." >&2
mkdir -m 0700 "$run_folder/runtime"
DISPLAY="$display" XDG_RUNTIME_DIR="$run_folder/runtime" "$program" "$@"
