#!/usr/bin/env bash
# Sets up a machine, checks the sources' format, builds both targets with
# warnings as errors and runs every test: the native tests, the Windows
# tests under Wine, the packages (the SDK zip, the Debian packages), the
# card image library's tests on a portable build (the rotate-and-crop
# methods' plain form alone, as processors other than x86 run it), the
# native tests again under the sanitizers, and a bounded run of every fuzz
# target. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export VELMORA_WERROR=ON
format=0
bash scripts/check-format.sh || format=1
bash scripts/build.sh all

jobs=$(nproc)
status=0
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1

# One Wine prefix for the Windows tests, made before they run in parallel.
export WINEPREFIX="$PWD/build/win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
ctest --test-dir build/win32 --output-on-failure -j "$jobs" || status=1
wineserver -k >/dev/null 2>&1 || true

# The packages by the README's commands: the Windows SDK zip (its checks
# ran above, in tests/kit/sdk) and the Debian packages, checked here.
export VELMORA_SKIP_SETUP=1
bash scripts/package.sh win32 || status=1
if bash scripts/package.sh deb; then
  bash tests/kit/packages/deb_packages_test.sh build/deb/package || status=1
else
  status=1
fi

# build/portable: -DVELMORA_SIMD=OFF, so that every form of the methods
# that ships is known to give the same pictures.
portable_tests='^(rotatecrop|pipeline|analysis|image)_tests$'
if [ ! -f build/portable/CMakeCache.txt ]; then
  cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_SIMD=OFF \
    -DVELMORA_BUILD_BENCH=OFF -DVELMORA_WERROR=ON >/dev/null
fi
cmake --build build/portable -j "$jobs" --target rotatecrop_tests pipeline_tests analysis_tests image_tests || status=1
ctest --test-dir build/portable --output-on-failure -j "$jobs" -R "$portable_tests" || status=1

bash scripts/sanitize.sh all || status=1
bash fuzz/run.sh --time "${VELMORA_FUZZ_SECONDS:-60}" || status=1
[ $format -eq 0 ] || status=1
exit $status
