#!/usr/bin/env bash
# Prints Carvell's ratio tables on both targets:
#   native   libCarvell.so against Debian's 64-bit OpenCV
#   win32    Carvell.dll under Wine against Debian's 32-bit (i386) OpenCV
# each method and depth on both sizes at 0, +3 and -7 degrees, without the
# snapshot's file work and end to end; nearest 8-bit against the floor of
# any deskew (every byte read + a nearest warp); the snapshot against a
# bare create + write + close + delete of its bytes. Each target's two
# programs run alternately (scripts/bench_targets.py).
#   scripts/bench-targets.sh [native|win32|all] [--rounds N] [--repeats R]
# The 32-bit target needs g++-multilib, libopencv-core-dev:i386 and
# libopencv-imgproc-dev:i386 (they install beside the 64-bit ones); without
# them it is skipped with a message. The snapshot files go to
# build/bench-targets/<target>, on the disk as a user's current folder is.
set -euo pipefail
cd "$(dirname "$0")/.."
which=all
case "${1:-}" in native|win32|all) which=$1; shift ;; esac
jobs=$(nproc)
targets=()

if [ "$which" != win32 ]; then
  bash scripts/build.sh native bench_carvell_target bench_opencv_target Carvell >/dev/null
  if [ -x build/native/bin/bench_opencv_target ]; then
    targets+=(--target native "build/bench-targets/native" build/native/bin/bench_carvell_target
              build/native/bin/bench_opencv_target "64-bit OpenCV, one thread")
  else
    echo "bench-targets: native: no OpenCV (libopencv-dev), skipped" >&2
  fi
fi

i386_ready() {
  for p in g++-multilib libopencv-core-dev:i386 libopencv-imgproc-dev:i386; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}

if [ "$which" != native ]; then
  if ! i386_ready; then
    echo "bench-targets: win32: skipped: the 32-bit peer needs g++-multilib, libopencv-core-dev:i386" \
         "and libopencv-imgproc-dev:i386 (bash scripts/setup.sh --bench32 installs them)" >&2
  elif ! command -v wine >/dev/null; then
    echo "bench-targets: win32: skipped: no wine" >&2
  else
    bash scripts/build.sh win32 Carvell >/dev/null
    cmake -B build/win32 -DVELMORA_BUILD_BENCH=ON >/dev/null
    cmake --build build/win32 -j "$jobs" --target bench_carvell_target >/dev/null
    # The peer: OpenCV's pipeline built as Debian's i386 OpenCV is, for
    # 32-bit x86 with SSE2 arithmetic.
    mkdir -p build/peer32
    g++ -m32 -msse2 -mfpmath=sse -O2 -std=c++17 -ffp-contract=off -Iinclude -Isynthscan -Ibench \
      -I/usr/include/opencv4 -I/usr/include/i386-linux-gnu/opencv4 \
      bench/targets/opencv_target.cpp synthscan/synthetic_scan.cpp \
      -L/usr/lib/i386-linux-gnu -lopencv_imgproc -lopencv_core -o build/peer32/bench_opencv_target32
    export WINEPREFIX=$PWD/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
    targets+=(--target win32 "build/bench-targets/win32" "wine build/win32/bin/bench_carvell_target.exe"
              build/peer32/bench_opencv_target32 "32-bit OpenCV, one thread")
  fi
fi

[ ${#targets[@]} -gt 0 ] || { echo "bench-targets: nothing to run" >&2; exit 1; }
exec python3 scripts/bench_targets.py "$@" "${targets[@]}"
