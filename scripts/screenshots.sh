#!/usr/bin/env bash
# Pictures of the program as a new user sees it: the user tour (tests/windows/test_user_tour.cpp) on
# an Xvfb screen of 1366 x 768 with the openbox window manager, so that maximising works as on a
# desktop. The PNG files go to the folder given (default build/screenshots). openbox comes with
# `scripts/deps.sh --test`, which ./test runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${GALV_BUILD_DIR:-build}
OUT=$(realpath -m "${1:-$BUILD/screenshots}")
mkdir -p "$OUT"
cmake --build "$BUILD" -j "${GALV_JOBS:-$(nproc)}" --target windows_tests
xvfb-run -a -s "-screen 0 1366x768x24" bash -c "
  openbox >/dev/null 2>&1 &
  wm=\$!
  sleep 1
  GALV_SCREENSHOT_DIR='$OUT' QT_QPA_PLATFORM=xcb '$BUILD/tests/windows_tests' --galv_file=test_user_tour
  status=\$?
  kill \$wm 2>/dev/null || true
  exit \$status"
ls "$OUT"
