#!/usr/bin/env bash
# Checks ./scripts/run.sh on a fresh copy of the sources (what git tracks or
# would track, as it is now): it builds the release configuration, with no
# test built, neither the tests' update key nor the loopback service compiled
# in, and the program's window opens. The program runs under Xvfb with a
# throw-away home, so the real data folder stays untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Inside Xvfb: run.sh must build, start the program and show its window.
if [[ ${1:-} == --show-window ]]; then
  # run.sh replaces itself with the program: this pid is the program's.
  env -u VELQUOR_SERVICE_URL -u VELQUOR_UPDATE_PUBLIC_KEY -u APPDATA -u LOCALAPPDATA -u VELQUOR_KEY_FILE \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" VELQUOR_APP_ID="de.velquor.runcheck$$" \
    WEBKIT_DISABLE_DMABUF_RENDERER=1 "$clone/scripts/run.sh" >"$work/run.log" 2>&1 &
  app_pid=$!
  trap 'kill "$app_pid" 2>/dev/null || true' EXIT
  # The build comes first; then the window must appear and be shown.
  for _ in $(seq 2400); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "FAIL run.sh: ended before its window was shown"; tail -n 30 "$work/run.log"; exit 1
    fi
    if [[ -x $clone/build-release/backend/velquor ]] &&
       xwininfo -name VELQUOR 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "ok   the window is shown"
      exit 0
    fi
    sleep 0.5
  done
  echo "FAIL run.sh: no window within 20 minutes"; tail -n 30 "$work/run.log"; exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/velquor-run-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL run.sh: $*"; [[ -f $work/run.log ]] && tail -n 30 "$work/run.log"; exit 1; }

clone="$work/velquor"
mkdir -p "$clone"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [[ -e $root/$file ]] && printf '%s\0' "$file"; done |
  tar -C "$root" --null -T - -cf - | tar -C "$clone" -xf -

home="$work/home"
mkdir -p "$home"
export clone home work
# A display and a session bus of its own, as a desktop would give it; the
# part below runs there (xvfb-run's shell would drop a bash function).
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- "$0" --show-window || exit 1

build="$clone/build-release"
grep -q '^VELQUOR_BUILD_TESTS:BOOL=OFF$' "$build/CMakeCache.txt" || fail "tests are switched on"
if compgen -G "$build/backend/tests/*_tests" >/dev/null || [[ -e $build/tests/service ]]; then
  fail "test programs were built"
fi
echo "ok   no test program built"
test_key=$(node -p "Buffer.from(require('$root/backend/tests/update/fixtures/test-only-update-signing-key.json').x, 'base64url').toString('base64')")
[[ -n $test_key ]] || fail "cannot read the tests' public key"
if grep -qaF "$test_key" "$build/backend/velquor"; then fail "the tests' update key is in the program"; fi
if grep -qaF "127.0.0.1:38917" "$build/backend/velquor"; then fail "the loopback test service is in the program"; fi
echo "ok   neither the tests' update key nor the test service in the program"
