#!/usr/bin/env bash
# Browser tests: each test file runs the real program under its own Xvfb
# display and its own D-Bus session, several files side by side. Inside a
# file the tests run one at a time (one WebDriver session each); a file that
# hangs is ended after ten minutes.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${VELQUOR_E2E_JOBS:-$(nproc)}
((jobs > 4)) && jobs=4
((jobs < 1)) && jobs=1
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

files=()
if (($#)); then files=("$@"); else files=(tests/e2e/*.test.js); fi

run_one() {
  local index=$1 file=$2 logs=$3
  local name
  name=$(basename "$file" .test.js)
  # A display number of its own per file: xvfb-run's automatic choice races
  # when several start at once, here and in other runs beside this one. The
  # claim is a directory, made atomically.
  local display=$((140 + index))
  while [ -e "/tmp/.X$display-lock" ] || ! mkdir "/tmp/velquor-display-$display" 2>/dev/null; do
    display=$((display + 1))
  done
  trap 'rmdir "/tmp/velquor-display-'"$display"'" 2>/dev/null' RETURN
  if WEBKIT_DISABLE_DMABUF_RENDERER=1 xvfb-run -n "$display" -s "-screen 0 1280x800x24" \
      dbus-run-session -- timeout --kill-after=10 600 node --test --test-concurrency=1 "$file" >"$logs/$name.log" 2>&1; then
    echo "ok   $file"
  else
    echo "FAIL $file"
    touch "$logs/$name.failed"
  fi
}
export -f run_one

for i in "${!files[@]}"; do printf '%s\0%s\0' "$i" "${files[$i]}"; done |
  xargs -0 -n 2 -P "$jobs" bash -c 'run_one "$1" "$2" "'"$logs"'"' _

status=0
for log in "$logs"/*.log; do
  name=$(basename "$log" .log)
  if [ -e "$logs/$name.failed" ]; then
    status=1
    echo "== $name (failed)"
    cat "$log"
  else
    grep -E '^# (tests|pass|fail|duration_ms)' "$log" | sed "s/^/$name /"
  fi
done
exit $status
