#!/usr/bin/env bash
# Makes the program folder (the executable's folder) ready: the demo data beside the binary,
# created when absent so that the user's changes survive the next ./run.
set -euo pipefail
BIN="$1"
if "$BIN/galvtool" --help 2>/dev/null | grep -q '^  make-demo'; then
  if [ ! -f "$BIN/repertories.db3" ]; then
    "$BIN/galvtool" make-demo "$BIN"
  fi
fi
mkdir -p "$BIN/Help"
