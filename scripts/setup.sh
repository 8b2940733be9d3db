#!/usr/bin/env bash
# Installs what Velquor needs to build and test (Debian packages, npm
# packages), then configures and builds it. Safe to run again: it installs
# only what is missing and rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  nlohmann-json3-dev libgcrypt20-dev libcurl4-openssl-dev libbrotli-dev brotli
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common
  libsecret-1-dev gnome-keyring dbus dbus-x11 libglib2.0-bin
  libcpp-httplib-dev
  webkit2gtk-driver xvfb xauth xdotool
  g++-mingw-w64-x86-64 mingw-w64-tools libgcrypt-mingw-w64-dev wine wine64
)

missing=()
# Node.js may come from elsewhere than Debian; only a machine without it gets Debian's.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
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

if [ -f "$root/package.json" ] && [ ! -d "$root/node_modules" -o "$root/package.json" -nt "$root/node_modules" ]; then
  (cd "$root" && npm install --no-audit --no-fund --silent && touch node_modules)
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build"
