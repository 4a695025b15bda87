#!/usr/bin/env bash
# Runs the real program headless for one automated flow: a chosen end-to-end profile, private
# XDG folders, a gate file and the capture control in a temporary run folder; asks for one
# capture of the current screen and waits for the app's result, or hands the program to a learner.
#
#   scripts/e2e-harness.sh <program> [--profile=<name>] [--scenario=<id>] [--timeout=<seconds>]
#                                    [--display=offscreen|xvfb] [--launch-debug=<file>] [--keep]
#                                    [--data-file=<file>] [--learner=<command>]
#
# --launch-debug hands the program a JSON object file of launch-debug values that freeze screens
# for the capture; the program says on stderr (kept in program.log) when it cannot use the file.
# --data-file is the application data file the program starts from (a copy of it).
# --learner runs the command, followed by the program's process id and its data file's path,
# instead of the capture: the program runs on Xvfb with its accessibility bridge on a private
# session and accessibility bus, where the command acts on it as a screen reader does (AT-SPI).
#
# Exit status: 0 when "ready.json" answered the request (its path is printed on stdout and
# the run folder is kept for it), or the learner's exit status,
# 2 on bad usage, 3 when the host never installed its capture control, 4 when the app gave no
# result in time (the events of the control are printed on stderr).
set -euo pipefail

usage() { sed -n '6,8p' "$0" | sed 's/^# \{0,3\}//' >&2; exit 2; }
[ $# -ge 1 ] || usage
program="$1"; shift
[ -x "$program" ] || { echo "not an executable program: $program" >&2; exit 2; }

profile="speech-conversation-transcript"
scenario=""
timeout_seconds=30
display_mode="offscreen"
launch_debug=""
data_file=""
learner=""
keep=0
arguments=("$@")
for argument in "$@"; do
  case "$argument" in
    --profile=*) profile="${argument#--profile=}" ;;
    --scenario=*) scenario="${argument#--scenario=}" ;;
    --timeout=*) timeout_seconds="${argument#--timeout=}" ;;
    --display=*) display_mode="${argument#--display=}" ;;
    --launch-debug=*) launch_debug="${argument#--launch-debug=}" ;;
    --data-file=*) data_file="${argument#--data-file=}" ;;
    --learner=*) learner="${argument#--learner=}" ;;
    --keep) keep=1 ;;
    *) usage ;;
  esac
done
case "$timeout_seconds" in ''|*[!0-9]*) usage ;; esac
case "$display_mode" in offscreen|xvfb) ;; *) usage ;; esac
# The scenario id goes into JSON: plain identifier characters only.
case "$scenario" in *[!A-Za-z0-9._-]*) echo "scenario ids are letters, digits, '.', '_' and '-'" >&2; exit 2 ;; esac
[ -z "$data_file" ] || [ -f "$data_file" ] || { echo "not a file: $data_file" >&2; exit 2; }
if [ -n "$learner" ]; then
  display_mode="xvfb"
  # The learner and the program meet on a bus of their own.
  if [ -z "${KELMORA_E2E_PRIVATE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed" >&2; exit 2; }
    exec env KELMORA_E2E_PRIVATE_BUS=1 dbus-run-session -- "$0" "$program" "${arguments[@]}"
  fi
fi

run_folder="$(mktemp -d "${TMPDIR:-/tmp}/kelmora-e2e-XXXXXX")"
mkdir -m 0700 "$run_folder/runtime" "$run_folder/data" "$run_folder/config" "$run_folder/capture"
: > "$run_folder/gate"
program_data_file="$run_folder/data/Kelmora/application-data.json"
if [ -n "$data_file" ]; then
  mkdir -m 0700 "$run_folder/data/Kelmora"
  install -m 0600 "$data_file" "$program_data_file"
fi
program_pid=""
xvfb_pid=""
bus_pid=""
finish() {
  for pid in "$program_pid" "$bus_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  [ "$keep" = 1 ] || rm -rf "$run_folder"
}
trap finish EXIT

environment=(XDG_RUNTIME_DIR="$run_folder/runtime" XDG_DATA_HOME="$run_folder/data"
             XDG_CONFIG_HOME="$run_folder/config")
if [ "$display_mode" = xvfb ]; then
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$run_folder/display" 2>"$run_folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$run_folder/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$run_folder/xvfb.log" >&2; exit 3; }
    sleep 0.1
  done
  [ -s "$run_folder/display" ] || { echo "Xvfb did not start" >&2; exit 3; }
  environment+=(DISPLAY=":$(head -n 1 "$run_folder/display")" QT_QPA_PLATFORM=xcb)
else
  environment+=(QT_QPA_PLATFORM=offscreen)
fi

program_arguments=("--e2e-setup-boundary=$profile" "--e2e-stt-gate=$run_folder/gate"
                   "--capture-current-control=$run_folder/capture" "--presentation=background")
[ -z "$launch_debug" ] || program_arguments+=("--launch-debug=$launch_debug")
if [ -n "$learner" ]; then
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed" >&2; exit 2; }
  # On the program's display: the bus's registry makes the learner's key presses there.
  env "${environment[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$run_folder/accessibility-bus.log" &
  bus_pid=$!
  program_arguments+=("--e2e-accessibility-bridge")
  environment+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
fi
env "${environment[@]}" "$program" "${program_arguments[@]}" >"$run_folder/program.log" 2>&1 &
program_pid=$!

events="$run_folder/capture/events.jsonl"
ready="$run_folder/capture/ready.json"
wait_for() { # condition, limit in tenths of a second
  for _ in $(seq "$2"); do
    eval "$1" && return 0
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

if ! wait_for 'grep -q "\"native_control_installed\"" "$events" 2>/dev/null' 300; then
  echo "the host did not install its capture control; its output:" >&2
  cat "$run_folder/program.log" >&2
  exit 3
fi
echo "host started with profile $profile in $run_folder" >&2

if [ -n "$learner" ]; then
  read -r -a learner_command <<<"$learner"
  status=0
  env "${environment[@]}" "${learner_command[@]}" "$program_pid" "$program_data_file" || status=$?
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended during the learner's run; its output:" >&2
                                          tail -n 40 "$run_folder/program.log" >&2; status=1; }
  exit "$status"
fi

request='{"request_id":1,"action":"capture_current"'
[ -z "$scenario" ] || request="$request,\"capture_scenario_id\":\"$scenario\""
printf '%s}' "$request" > "$run_folder/capture/request.json.next"
mv "$run_folder/capture/request.json.next" "$run_folder/capture/request.json"

if ! wait_for 'grep -Eq "\"request_id\":1[,}]" "$ready" 2>/dev/null' $((timeout_seconds * 10)); then
  echo "no capture result within $timeout_seconds s; the control's events:" >&2
  cat "$events" >&2
  exit 4
fi
keep=1
echo "$ready"
