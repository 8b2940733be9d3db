#!/usr/bin/env bash
# The browser tests: the real program under Xvfb in a private D-Bus session,
# one WebDriver session at a time. Arguments name test files (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
(($#)) || set -- tests/e2e/
WEBKIT_DISABLE_DMABUF_RENDERER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" \
  dbus-run-session -- node --test --test-concurrency=1 "$@"
