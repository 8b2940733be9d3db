#!/usr/bin/env bash
# Builds Velquor and runs every test suite; fails when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

status=0
echo "== backend (ctest)"
(cd "$root/build" && "$root/scripts/with-keyring.sh" ctest --output-on-failure -j"$(nproc)") || status=1

if compgen -G "$root/tests/page/*.test.js" >/dev/null; then
  echo "== page (node --test)"
  (cd "$root" && node --test tests/page/) || status=1
fi

# Browser tests: the real program under Xvfb, test files side by side.
if compgen -G "$root/tests/e2e/*.test.js" >/dev/null; then
  echo "== browser (WebKitWebDriver under Xvfb)"
  "$root/scripts/test-e2e.sh" || status=1
fi

# run.sh on a fresh copy of the sources: the release build, and its window.
echo "== run.sh (release build)"
"$root/scripts/test-run.sh" || status=1

# -- Windows: the core, the command host and the test programs cross-built
# with MinGW-w64 and run under wine (scripts/test-windows.sh).
echo "== windows (mingw-w64 + wine)"
"$root/scripts/test-windows.sh" || status=1

exit $status
