#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the application need: the
# compilers and build tools, the libraries the engine is built on (window, rendering, text,
# physics, network), the fonts it lays text out with, the virtual display of the window
# tests, clang-format for the formatting check and python3 for the layer check.
# Does nothing when every package is already there.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang-14 libclang-rt-14-dev clang-format python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libsdl2-dev libbox2d-dev libbullet-dev nlohmann-json3-dev
  libcurl4-openssl-dev libssl-dev ca-certificates
  libfmt-dev libcli11-dev libfreetype-dev libharfbuzz-dev pkg-config libpng-dev
  fonts-dejavu-core fonts-motoya-l-cedar fonts-kacst-one
  libepoxy-dev xvfb xauth libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q >&2
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
