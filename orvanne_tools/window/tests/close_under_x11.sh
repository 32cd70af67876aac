#!/usr/bin/env bash
# Starts the program on a virtual X display, closes its window as the title bar's
# button would, and passes when the program then ends with exit status 0.
# Usage: close_under_x11.sh <program> <x11_close_window> [program arguments...]
set -u
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1400x1000x24" bash -c '
  program=$1 closer=$2
  shift 2
  "$program" "$@" &
  pid=$!
  if ! "$closer" "Orvanne Tools v1.0.0" 30; then
    kill "$pid"
    exit 3
  fi
  wait "$pid"
  status=$?
  echo "exit status: $status"
  exit "$status"
' close_under_x11 "$@"
