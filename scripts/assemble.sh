#!/usr/bin/env bash
# Makes the program folder (the executable's folder) ready: the demo data beside the binary,
# created when absent so that the user's changes survive the next ./run. A folder made by an older
# make-demo (its demo.version differs) is remade; the user's galv.cfg, cases and patient file are kept.
set -euo pipefail
BIN="$1"
if "$BIN/galvtool" --help 2>/dev/null | grep '^  make-demo' >/dev/null; then  # grep -q would stop reading early: SIGPIPE under pipefail
  want=$("$BIN/galvtool" demo-version 2>/dev/null || echo 0)
  have=$(cat "$BIN/demo.version" 2>/dev/null || echo 0)
  if [ ! -f "$BIN/repertories.db3" ]; then
    "$BIN/galvtool" make-demo "$BIN"
  elif [ "$have" != "$want" ]; then
    keep=$(mktemp -d)
    for f in galv.cfg patdata.db3; do
      if [ -f "$BIN/$f" ]; then cp -p "$BIN/$f" "$keep/$f"; fi
    done
    "$BIN/galvtool" make-demo "$BIN"
    for f in galv.cfg patdata.db3; do
      if [ -f "$keep/$f" ]; then cp -p "$keep/$f" "$BIN/$f"; fi
    done
    rm -rf "$keep"
  fi
fi
mkdir -p "$BIN/Help"
