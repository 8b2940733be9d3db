#!/usr/bin/env bash
# Builds the release configuration of Velquor into build-release/ and starts
# it: the window with the page, on the user's own data folder. Arguments are
# handed to the program (a start while it runs goes to the running instance).
# VELQUOR_SERVICE_URL and VELQUOR_UPDATE_PUBLIC_KEY, when set, are built in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --release >&2
exec "$root/build-release/backend/velquor" "$@"
