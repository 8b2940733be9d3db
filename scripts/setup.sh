#!/usr/bin/env bash
# Installs what Velquor needs (Debian packages, npm packages), then configures
# and builds it. Safe to run again: it installs only what is missing and
# rebuilds only what changed.
#
#   setup.sh            the test build in build/: tests, the test service and
#                       its key, and everything the tests need (Node, Xvfb, Wine)
#   setup.sh --release  the program alone in build-release/: no tests, the
#                       service address and update key only as the user sets
#                       them (VELQUOR_SERVICE_URL, VELQUOR_UPDATE_PUBLIC_KEY)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
release=false
[[ ${1:-} == --release ]] && release=true

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libsimdjson-dev libgcrypt20-dev libcurl4-openssl-dev libbrotli-dev brotli
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common libsecret-1-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  gnome-keyring dbus dbus-x11 libglib2.0-bin libcpp-httplib-dev
  webkit2gtk-driver xvfb xauth x11-utils xdotool x11-xkb-utils
  g++-mingw-w64-x86-64 mingw-w64-tools libgcrypt-mingw-w64-dev wine wine64
)
# The page and browser tests use Node's test runner with --test-concurrency.
node_minimum=20.10

missing=()
if ! $release; then
  packages+=("${test_packages[@]}")
  # Node.js may come from elsewhere than Debian; only a machine without it gets Debian's.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $release; then
  cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELQUOR_BUILD_TESTS=OFF -DVELQUOR_BUILD_BENCH=OFF \
    -DVELQUOR_SERVICE_URL="${VELQUOR_SERVICE_URL:-}" \
    -DVELQUOR_UPDATE_PUBLIC_KEY="${VELQUOR_UPDATE_PUBLIC_KEY:-}" >/dev/null
  cmake --build "$root/build-release" --target velquor
  exit 0
fi

node_version=$(node -p 'process.versions.node')
if [ "$(printf '%s\n' "$node_minimum" "$node_version" | sort -V | head -n 1)" != "$node_minimum" ]; then
  echo "The tests need Node.js $node_minimum or newer; this machine has $node_version." >&2
  exit 1
fi
if [ -f "$root/package.json" ] && [ ! -d "$root/node_modules" -o "$root/package.json" -nt "$root/node_modules" ]; then
  (cd "$root" && npm install --no-audit --no-fund --silent && touch node_modules)
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build"
