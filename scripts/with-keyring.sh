#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked, empty
# keyring of its own, so secret-store tests never touch the user's keyring.
set -euo pipefail
if [ -z "${VELQUOR_KEYRING_READY:-}" ]; then
  export VELQUOR_KEYRING_READY=1
  exec dbus-run-session -- "$0" "$@"
fi
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/.local/share" XDG_RUNTIME_DIR="$keyring_home"
eval "$(printf 'velquor-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL
# The daemon creates its login keyring in the background; tests that start
# before it is there fail at random. Wait until it answers unlocked.
for _ in $(seq 100); do
  locked=$(gdbus call --session --dest org.freedesktop.secrets \
    --object-path /org/freedesktop/secrets/collection/login \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked 2>/dev/null || true)
  [ "$locked" = "(<false>,)" ] && break
  sleep 0.1
done
"$@"
