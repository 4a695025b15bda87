#!/usr/bin/env bash
# After an intended change of the screens: shows what changed and renews the committed references
# (tests/references/: the element ids of every screenshot test and of the screen sweep, and the
# sweep's images). First the test command runs against the references as they are, leaving every
# render and, where one differs, its difference image ("<name>.diff.png": the reference faded,
# differing pixels red) under the renders folders; then the tests write the references from what
# they see; then the test command runs again and must pass. Look at the difference images before
# committing the references.
# Usage: scripts/update-references.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
renders="${KELMORA_SWEEP_DIR:-${TMPDIR:-/tmp}/kelmora-sweep}"
screenshots="${KELMORA_SCREENSHOT_DIR:-${TMPDIR:-/tmp}/kelmora-screenshots}"

run_tests() {
  QT_QPA_PLATFORM=offscreen KELMORA_SWEEP_DIR="$renders" KELMORA_SCREENSHOT_DIR="$screenshots" \
    ctest --test-dir "$build" -j "$(nproc)" "$@"
}

cmake --build "$build" -j "$(nproc)"
rm -rf "$renders" "$screenshots"
if run_tests --output-on-failure > "$build/references-before.log" 2>&1; then
  echo "Every reference still matches."
else
  echo "Differences (the failures are in $build/references-before.log):"
  # A run that failed before any render leaves a folder missing; the references are renewed anyway.
  find "$renders" "$screenshots" -name '*.diff.png' 2>/dev/null | sort || true
fi
KELMORA_UPDATE_REFERENCES=1 run_tests > "$build/references-update.log" 2>&1 || true
run_tests --output-on-failure
git status --short tests/references
