#!/usr/bin/env bash
# The installed kit as an integrator meets it: `cmake --install BUILD
# --prefix` into a temporary folder, then everything below is built and
# run from that folder alone:
#   - the layout: headers in include/velmora, SONAME files, pkg-config
#     files, the CMake package, man pages that man reads, the help page,
#     the SANE backend and its configuration; nothing outside the prefix;
#   - a consumer of all three libraries through find_package(Velmora) and
#     through pkg-config;
#   - the installed samples by their build lines: C (CMake and pkg-config),
#     C# (mcs, mono), Python (ctypes), each reading one card from the
#     installed velmora-unitsim.
#   install_consumers_test.sh BUILD CONSUMER_SOURCE
set -euo pipefail
build=$1 consumer_source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-install.XXXXXX")
unit_pid=""
finish() {
  [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null && wait "$unit_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "install_consumers: $*" >&2; exit 1; }
step() { echo "== $*"; }

prefix=$work/prefix
rm -f "$build/install_manifest.txt"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
libdir=$(sed -n 's/^libdir=\${prefix}\///p' "$prefix"/lib*/pkgconfig/velmora-device.pc 2>/dev/null || true)
[ -n "$libdir" ] || fail "no velmora-device.pc"
samples=$prefix/share/doc/libvelmora-dev/samples

step "layout"
for header in VelmoraDll.h Carvell.h Scalio.h BitmapImage.h VelmoraCall.h; do
  [ -f "$prefix/include/velmora/$header" ] || fail "include/velmora/$header is not installed"
done
for library in VelmoraDll Carvell Scalio; do
  [ -f "$prefix/$libdir/lib$library.so.1" ] || fail "lib$library.so.1 is not installed"
  [ -L "$prefix/$libdir/lib$library.so" ] || fail "the development link lib$library.so is not installed"
done
for pc in velmora-device velmora-carvell velmora-scalio; do
  [ -f "$prefix/$libdir/pkgconfig/$pc.pc" ] || fail "$pc.pc is not installed"
done
for program in carvell velmora-scan velmora-synthscan velmora-unitsim velmora-demo velmora-bridge; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
  grep -q "^$program [0-9]" <<<"$("$prefix/bin/$program" --version)" || fail "$program --version"
  page=$prefix/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no man page $program(1)"
  grep -q "$program" <<<"$(man -l "$page" 2>/dev/null)" || fail "man cannot read $page"
done
for page in VelmoraDll Carvell Scalio OpenUSBPort ReadPictureDataToBmp CarvellEx ScalioFileMode; do
  [ -e "$prefix/share/man/man3/$page.3.gz" ] || fail "no man page $page(3)"
  grep -q "$page" <<<"$(MANPATH=$prefix/share/man man 3 "$page" 2>/dev/null)" || fail "man 3 $page"
done
[ -f "$prefix/share/velmora/Velmora.html" ] || fail "the help page is not installed"
[ -f "$prefix/$libdir/cmake/Velmora/VelmoraConfig.cmake" ] || fail "the CMake package is not installed"
if [ -e "$build/bin/libsane-velmora.so.1" ]; then
  for file in "$libdir/sane/libsane-velmora.so.1" etc/sane.d/velmora.conf etc/sane.d/dll.d/velmora \
    share/man/man5/sane-velmora.5.gz; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
  done
fi
[ -s "$build/install_manifest.txt" ] || fail "cmake --install wrote no install_manifest.txt"
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

# Every consumer is built and run in a folder of its own, away from the
# source tree; pictures land there.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export LD_LIBRARY_PATH=$prefix/$libdir
pc() { pkg-config "$@"; }

step "consumer of all three libraries: find_package(Velmora 1.0 CONFIG)"
cp -r "$consumer_source" "$work/cmake-consumer"
cmake -S "$work/cmake-consumer" -B "$work/cmake-consumer/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log"; fail "the CMake consumer does not configure"; }
cmake --build "$work/cmake-consumer/build" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the CMake consumer does not build"; }
env -u LD_LIBRARY_PATH "$work/cmake-consumer/build/consumer" || fail "the CMake consumer failed"

step "consumer of all three libraries: pkg-config"
mkdir "$work/pc-consumer"
# shellcheck disable=SC2046
cc -Wall -Werror -o "$work/pc-consumer/consumer" "$consumer_source/consumer.c" \
  $(pc --cflags --libs velmora-device velmora-carvell velmora-scalio)
"$work/pc-consumer/consumer" || fail "the pkg-config consumer failed"

# The installed simulated unit, in a runtime folder of its own.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
"$prefix/bin/velmora-unitsim" </dev/null >"$work/unitsim.log" 2>&1 &
unit_pid=$!
for _ in $(seq 1 100); do grep -q ' ready ' "$work/unitsim.log" && break; sleep 0.1; done
grep -q ' ready ' "$work/unitsim.log" || { cat "$work/unitsim.log"; fail "the installed velmora-unitsim did not start"; }

# read_card NAME DIR COMMAND...: runs a sample in DIR, which must print the
# two files of the simulated unit's two-sided card and write them.
read_card() {
  local name=$1 dir=$2
  shift 2
  (cd "$dir" && "$@" >"$dir/out.txt" 2>&1) || { cat "$dir/out.txt"; fail "$name: the sample failed"; }
  for side in 0 1; do
    grep -qx "wrote card-$side.bmp" "$dir/out.txt" || { cat "$dir/out.txt"; fail "$name: card-$side.bmp not reported"; }
    [ "$(head -c 2 "$dir/card-$side.bmp")" = BM ] || fail "$name: card-$side.bmp is not a BMP file"
  done
  echo "$name: read one card (card-0.bmp, card-1.bmp)"
}

step "C sample: CMake"
cp -r "$samples/c" "$work/c-cmake"
cmake -S "$work/c-cmake" -B "$work/c-cmake/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/c.log" 2>&1 &&
  cmake --build "$work/c-cmake/build" >>"$work/c.log" 2>&1 || { cat "$work/c.log"; fail "the C sample does not build with CMake"; }
read_card "C sample (CMake)" "$work/c-cmake" env -u LD_LIBRARY_PATH "$work/c-cmake/build/velmora_sample"

step "C sample: pkg-config"
cp -r "$samples/c" "$work/c-pc"
# The sample's own build line.
(cd "$work/c-pc" && cc velmora_sample.c $(pc --cflags --libs velmora-device) -o velmora_sample) ||
  fail "the C sample does not build with pkg-config"
read_card "C sample (pkg-config)" "$work/c-pc" ./velmora_sample

step "C# sample: mcs and mono"
cp -r "$samples/csharp" "$work/csharp"
(cd "$work/csharp" && mcs VelmoraSample.cs >"$work/mcs.log" 2>&1) || { cat "$work/mcs.log"; fail "mcs cannot compile the C# sample"; }
read_card "C# sample" "$work/csharp" mono VelmoraSample.exe

step "Python sample: ctypes"
cp -r "$samples/python" "$work/python"
read_card "Python sample" "$work/python" python3 velmora_sample.py --library-dir "$prefix/$libdir"

echo "install_consumers: passed"
