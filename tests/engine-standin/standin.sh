#!/bin/sh
# Stands in for the engine in the backend's tests. Installed under the file
# name of the compiled engine or of the script interpreter, it records how it
# was started, so that a test sees which form of the engine was found and with
# which arguments, environment and working folder it runs.
#
#   VELQUOR_STANDIN_LOG   where the record goes: "program=", one "arg=" per
#                         argument and "cwd=", one per line
#   VELQUOR_STANDIN_TAKE  request file names (blank-separated) to take up the
#                         way the engine does, by deleting them from the data
#                         folder; each one taken is added to "$LOG.took". The
#                         stand-in then stays until "$LOG.stop" appears (at
#                         most 60 seconds) and writes "$LOG.ended" when it goes.
log=${VELQUOR_STANDIN_LOG:?VELQUOR_STANDIN_LOG is not set}

# Through the standard error the program gave it.
echo "standin: started" >&2

{
  printf 'program=%s\n' "$0"
  for arg in "$@"; do printf 'arg=%s\n' "$arg"; done
  printf 'cwd=%s\n' "$(pwd)"
} > "$log.part"
mv "$log.part" "$log"

[ -n "$VELQUOR_STANDIN_TAKE" ] || exit 0
data="${APPDATA:?APPDATA is not set}/Velquor"
i=0
while [ ! -e "$log.stop" ] && [ $i -lt 600 ]; do
  for name in $VELQUOR_STANDIN_TAKE; do
    if [ -e "$data/$name" ] && rm -f "$data/$name"; then echo "$name" >> "$log.took"; fi
  done
  sleep 0.1
  i=$((i + 1))
done
: > "$log.ended"
