#!/usr/bin/env bash
# Builds Velquor and starts it. Until the window exists this is the command
# host: type one request per line, e.g. {"id":1,"cmd":"load_data"}.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
exec "$root/build/backend/velquor-cmdhost" "$@"
