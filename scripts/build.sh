#!/usr/bin/env bash
# Builds both targets: build/native (Linux) and build/win32 (32-bit Windows,
# cross-compiled). Deliverables land in build/<target>/bin.
#   scripts/build.sh [native|win32|all] [TARGET...]   (default: all)
# With TARGETs only those are built (and what they need), e.g. the main
# job's velmora_main_job.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
[ $# -gt 0 ] && shift
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs=$(nproc)

# VELMORA_WERROR=ON (scripts/test.sh sets it) makes warnings errors.
werror=()
[ -n "${VELMORA_WERROR:-}" ] && werror=(-DVELMORA_WERROR="$VELMORA_WERROR")

configure() {  # configure DIR [cmake args...]
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${werror[@]}" "$@"
  elif [ ${#werror[@]} -gt 0 ]; then
    cmake -B "$dir" "${werror[@]}" >/dev/null
  fi
}

if [ "$target" = native ] || [ "$target" = all ]; then
  configure build/native -DVELMORA_WIN32_BIN="$PWD/build/win32/bin"
  cmake --build build/native -j "$jobs" "${targets[@]}"
fi
if [ "$target" = win32 ] || [ "$target" = all ]; then
  configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake -DVELMORA_BUILD_BENCH=OFF
  cmake --build build/win32 -j "$jobs" "${targets[@]}"
fi
