#!/usr/bin/env bash
# Makes the kit's packages:
#   scripts/package.sh win32   build/win32/package/Velmora-SDK-<version>-win32.zip,
#                              the Windows SDK (build/win32, as scripts/build.sh
#                              configures it)
#   scripts/package.sh deb     build/deb/package/*.deb, the Debian packages
#                              libvelmora1, libvelmora-dev, velmora-tools and
#                              libsane-velmora (a release build for /usr
#                              without tests), then lintian on them when it
#                              is installed
# Each builds only what goes into its packages.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-}
jobs=$(nproc)
[ "${VELMORA_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh
# VELMORA_WERROR=ON (scripts/test.sh sets it) makes warnings errors.
werror=()
[ -n "${VELMORA_WERROR:-}" ] && werror=(-DVELMORA_WERROR="$VELMORA_WERROR")

case $what in
  win32)
    build=build/win32
    if [ ! -f "$build/CMakeCache.txt" ]; then
      cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake -DVELMORA_BUILD_BENCH=OFF "${werror[@]}"
    fi
    cmake --build "$build" -j "$jobs" --target velmora_sdk_contents
    (cd "$build" && cpack -G ZIP >/dev/null)
    ls "$build"/package/*.zip
    ;;
  deb)
    build=build/deb
    if [ ! -f "$build/CMakeCache.txt" ]; then
      # Debian's hardening flags (stack protector, fortified functions,
      # read-only relocations bound at start); the release build's -O3
      # comes after their -O2.
      flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
      CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
        LDFLAGS="$(flags LDFLAGS)" \
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF "${werror[@]}"
    elif [ ${#werror[@]} -gt 0 ]; then
      cmake -B "$build" "${werror[@]}" >/dev/null
    fi
    cmake --build "$build" -j "$jobs"
    rm -f "$build"/package/*.deb
    (cd "$build" && cpack -G DEB >/dev/null)
    ls "$build"/package/*.deb
    if command -v lintian >/dev/null; then
      echo "package: lintian:"
      lintian --info "$build"/package/*.deb || true
    fi
    ;;
  *)
    echo "usage: scripts/package.sh win32|deb" >&2
    exit 2
    ;;
esac
