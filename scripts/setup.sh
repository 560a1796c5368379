#!/usr/bin/env bash
# Installs everything Gyrelle needs to build and test on Debian 12, as root.
# Safe to run again: it only installs what is missing and stays quiet otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  juce-modules-source
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick
  clang libclang-rt-14-dev
  libasound2-dev libjack-jackd2-dev jackd2
  libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libxtst-dev
  libgl1-mesa-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian; only ask apt for it when npm is absent.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The fonts come from npm packages pinned in resources/package.json.
if [ ! -f resources/node_modules/.package-lock.json ] || [ resources/package.json -nt resources/node_modules/.package-lock.json ]; then
  (cd resources && npm install --no-audit --no-fund --silent --no-package-lock >/dev/null)
fi
