#!/usr/bin/env bash
# Makes the program folder (the executable's folder) ready: the demo data beside the binary,
# created when absent so that the user's changes survive the next ./run. A folder made by an older
# make-demo (its stamp differs) is made again; the user's galv.cfg and case files are kept.
set -euo pipefail
BIN="$1"
DEMO_VERSION=2
if "$BIN/galvtool" --help 2>/dev/null | grep -q '^  make-demo'; then
  if [ ! -f "$BIN/repertories.db3" ] || [ "$(cat "$BIN/demo-version" 2>/dev/null)" != "$DEMO_VERSION" ]; then
    if [ -f "$BIN/galv.cfg" ]; then cp "$BIN/galv.cfg" "$BIN/galv.cfg.keep"; fi
    "$BIN/galvtool" make-demo "$BIN"
    if [ -f "$BIN/galv.cfg.keep" ]; then mv -f "$BIN/galv.cfg.keep" "$BIN/galv.cfg"; fi
    echo "$DEMO_VERSION" > "$BIN/demo-version"
  fi
fi
mkdir -p "$BIN/Help"
