#!/usr/bin/env bash
# Cross-builds the Windows core, command host and test programs into
# build-windows/ and runs them under wine in a fresh, throw-away prefix.
# Prints "windows: N passed, N failed" and fails when any program fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/velquor-wine.XXXXXX")
export WINEPREFIX
service_pid=""
cleanup() {
  if [[ -n $service_pid ]]; then
    exec {service_in}>&- || true
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# One persistent server for the whole run: each program then starts in a
# fraction of a second instead of paying wine's start-up again.
wineserver -p
wineboot -i >/dev/null 2>&1

# The substitute online service (a Linux program: its HTTP library does not
# build with MinGW) serves beside wine on 127.0.0.1 for the WinHTTP tests,
# until its standard input closes.
service="$root/build/tests/service/velquor-test-service"
[[ -x $service ]] || cmake --build "$root/build" --target velquor-test-service
coproc SERVICE { exec "$service"; }
service_pid=$SERVICE_PID
service_in=${SERVICE[1]}
read -r service_line <&"${SERVICE[0]}"
VELQUOR_TEST_SERVICE_PORT=$(sed -n 's/^{"port":\([0-9]*\)}$/\1/p' <<<"$service_line")
[[ -n $VELQUOR_TEST_SERVICE_PORT ]] || { echo "the test service did not start: $service_line"; exit 1; }
export VELQUOR_TEST_SERVICE_PORT

passed=0
failed=0
failures=()
run() { # name, command...
  local name=$1 log
  shift
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $name: $(grep -Eo '[0-9]+ tests? from [0-9]+ test suites? ran' "$log" || tail -n 1 "$log")"
  else
    failed=$((failed + 1))
    failures+=("$name")
    echo "FAIL $name"
    cat "$log"
  fi
  rm -f "$log"
}

# Known faults of this build under wine, left out until they are mended:
# - wine's CryptUnprotectData does not check a blob's integrity code, so a
#   byte changed inside the sealed data opens to wrong data (Windows refuses it).
known_faults="RememberedKey.AChangedByteIsNotRemembered"
known_faults+=":Blobs/DamagedBlob.IsRefusedWithTheCallNamed/byte_in_the_middle_changed"
echo "left out as known faults: ${known_faults//:/ }"

for program in "$build"/backend/tests/*_tests.exe; do
  # A hung program fails the run instead of stalling it.
  run "$(basename "$program")" timeout 300 wine "$program" --gtest_brief=1 --gtest_filter="-$known_faults"
done
run "velquor-cmdhost.exe load_data/save_data" timeout 300 "$root/scripts/windows-cmdhost-check.sh" "$build/backend/velquor-cmdhost.exe"

echo "windows: $passed passed, $failed failed"
((failed == 0))
