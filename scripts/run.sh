#!/usr/bin/env bash
# Builds Velquor and starts it: the window with the page. Arguments are handed
# to the program (a start while it runs goes to the running instance).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
exec "$root/build/backend/velquor" "$@"
