#!/usr/bin/env bash
# Runs the Windows command host under wine (the caller's WINEPREFIX) against
# wine's own APPDATA: a save_data, then a load_data that must answer the
# same document, which must also lie in APPDATA\Velquor\data.json.
set -euo pipefail
host=$1
appdata=$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')
folder=$(winepath -u "$appdata\\Velquor")
rm -rf "$folder"

document='{"schemaVersion":1,"settings":{"theme":"dark","name":"Grüße"}}'
escaped=${document//\"/\\\"}
answers=$(printf '%s\n' \
  "{\"id\":1,\"cmd\":\"load_data\"}" \
  "{\"id\":2,\"cmd\":\"save_data\",\"args\":{\"json\":\"$escaped\"}}" \
  "{\"id\":3,\"cmd\":\"load_data\"}" | wine "$host")

expected=$(printf '%s\n' \
  '{"id":1,"ok":""}' \
  '{"id":2,"ok":null}' \
  "{\"id\":3,\"ok\":\"$escaped\"}")
if [ "$answers" != "$expected" ]; then
  echo "command host answered:"; echo "$answers"
  echo "expected:"; echo "$expected"
  exit 1
fi
if [ "$(cat "$folder/data.json")" != "$document" ]; then
  echo "data.json in $appdata\\Velquor holds: $(cat "$folder/data.json" 2>/dev/null || echo '<missing>')"
  exit 1
fi
[ -s "$folder/engine.tsv" ] || { echo "no engine.tsv in $appdata\\Velquor"; exit 1; }
echo "load_data/save_data answered in $appdata"
