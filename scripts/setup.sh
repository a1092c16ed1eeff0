#!/usr/bin/env bash
# Installs what the kit needs to build and test both targets, once: only
# packages that are missing are fetched, so a second run does nothing.
set -euo pipefail
#   scripts/setup.sh            what the builds and the tests need
#   scripts/setup.sh --bench32  also the 32-bit OpenCV peer of
#                               scripts/bench-targets.sh (beside the 64-bit one)

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev zlib1g-dev
  libjpeg62-turbo-dev libtiff-dev libstb-dev
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  xvfb xauth x11-utils xdotool xdg-utils imagemagick fonts-wqy-microhei fp-utils
  qt6-base-dev
  libopencv-dev
  clang libclang-rt-14-dev llvm-14 clang-format
  libboost-dev nodejs chromium
  libsane-dev sane-utils python3-sane python3-numpy simple-scan dbus-daemon
  # The SDK: packages, import libraries, samples and their checks.
  llvm lld zip unzip man-db gzip dpkg-dev fakeroot lintian curl
  mono-mcs mono-runtime python3 python3-numpy python3-pytest python3-setuptools python3-pip
)

if [ "${1:-}" = --bench32 ]; then
  packages+=(g++-multilib libopencv-core-dev:i386 libopencv-imgproc-dev:i386)
fi

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_if_needed dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif [ "${need_update:-0}" = 1 ]; then
  sudo_if_needed apt-get update -qq
fi
# npm comes with some builds of Node.js and separately with Debian's; the
# bridge's browser test needs it (puppeteer-core, through npm ci).
if ! command -v npm >/dev/null; then
  echo "setup: installing npm"
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
echo "setup: all packages present"
