#!/usr/bin/env bash
# Screenshot of the demo dialog: VelmoraDemo.exe under Wine on a virtual X
# display, with the test build of VelmoraDll.dll, after open port, two reads
# (one picture, then two) and a status. Writes the PNG to $1 (default
# build/win32/VelmoraDemo.png).
#   bash scripts/demo-screenshot.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_WIN32_BUILD:-build/win32}
out=${1:-$build/VelmoraDemo.png}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake -DVELMORA_BUILD_BENCH=OFF
fi
cmake --build "$build" --target demo_screenshot
cp "$build/tests/demo/win32/run/VelmoraDemo.png" "$out"
echo "demo-screenshot: $out"
