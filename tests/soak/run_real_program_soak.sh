#!/usr/bin/env bash
# The real program for a stretch of wall-clock time: a learner who is set up returns to a
# conversation and talks with the tutor, typed and spoken turns in turn (scripted_learner.py through
# scripts/e2e-harness.sh), against the stand-in relaying to an upstream that puts a fault into one
# answer in ten. Prints the learner's figures every minute and the upstream's faults at the end.
#
#   tests/soak/run_real_program_soak.sh <build folder> <port> [<seconds>]
#
# The build folder's program must talk to http://127.0.0.1:<port>/api (`make soak` builds one).
# KELMORA_SOAK_SEED replays one sequence of faults.
set -euo pipefail
[ $# -ge 2 ] || { sed -n '7p' "$0" | sed 's/^# \{0,3\}//' >&2; exit 2; }
build="$1"
port="$2"
seconds="${3:-600}"
here="$(cd "$(dirname "$0")" && pwd)"
seed="${KELMORA_SOAK_SEED:-$RANDOM}"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelmora-soak-XXXXXX")"
upstream_pid=""
stand_in_pid=""
finish() {
  for pid in "$stand_in_pid" "$upstream_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap finish EXIT

# What the learner says, one recording per spoken turn, the last one repeating.
flite -voice slt -t "I went to the market yesterday and bought some apples." -o "$work/market.wav"
flite -voice slt -t "My sister likes to read books in the park on Sunday." -o "$work/park.wav"

"$build/tests/kelmora-fault-injecting-upstream" --seed="$seed" >"$work/upstream.url" 2>"$work/upstream.log" &
upstream_pid=$!
for _ in $(seq 100); do
  [ -s "$work/upstream.url" ] && break
  sleep 0.1
done
[ -s "$work/upstream.url" ] || { echo "the upstream did not start" >&2; cat "$work/upstream.log" >&2; exit 1; }
# A stalled upstream answer ends in the stand-in's time-out, well before the application's.
"$build/tools/tutoring_service_stand_in/kelmora-tutoring-stand-in" --port="$port" \
  --upstream="$(head -n 1 "$work/upstream.url")" --timeout-seconds=15 2>"$work/stand-in.log" &
stand_in_pid=$!
"$build/tests/kelmora-returning-learner-data-file" "$work/application-data.json"

echo "soak: the real program for $seconds s, fault seed $seed" >&2
status=0
KELMORA_AUDIO_INPUT_FILE="$work/market.wav:$work/park.wav" \
  "$here/../../scripts/e2e-harness.sh" "$build/host/kelmora" --profile=speech-stop-transient-live-once \
  --data-file="$work/application-data.json" \
  --learner="/usr/bin/python3 $here/scripted_learner.py --seconds=$seconds" || status=$?
echo "soak: upstream $(tail -n 1 "$work/upstream.log")" >&2
exit "$status"
