#!/usr/bin/env bash
# The Debian packages that scripts/package.sh deb made, checked as a user
# gets them (scripts/test.sh runs this after it):
#   - the three packages are there, each with its dependencies: -dev and
#     -tools on exactly this version of the runtime package (which they
#     load or link), the runtime package on the C and C++ runtimes, the
#     tools on what their programs link (found by dpkg-shlibdeps);
#   - lintian, when installed, finds no error;
#   - unpacked into a scratch root (dpkg -x), the programs answer
#     --version, the man pages read with man -l, and velmora-scan reads a
#     card from the packaged velmora-unitsim through the packaged libraries.
#   deb_packages_test.sh PACKAGE_FOLDER
set -euo pipefail
folder=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-deb.XXXXXX")
unit_pid=""
finish() {
  [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null && wait "$unit_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "deb_packages: $*" >&2; exit 1; }

field() { dpkg-deb -f "$1" "$2"; }
package_file() {
  local found=("$folder"/"$1"_*.deb)
  [ -f "${found[0]}" ] || fail "no package $1 in $folder"
  echo "${found[0]}"
}
runtime=$(package_file libvelmora1)
dev=$(package_file libvelmora-dev)
tools=$(package_file velmora-tools)
version=$(field "$runtime" Version)

for deb in "$runtime" "$dev" "$tools"; do
  echo "$(field "$deb" Package) $(field "$deb" Version): Depends: $(field "$deb" Depends)"
done
for deb in "$dev" "$tools"; do
  grep -q "libvelmora1 (= $version)" <<<"$(field "$deb" Depends)" || fail "$(basename "$deb") does not depend on libvelmora1 (= $version)"
done
for needed in "libc6 " "libstdc++6 "; do
  grep -q "$needed" <<<"$(field "$runtime" Depends)" || fail "libvelmora1 does not depend on $needed"
done
for needed in libpng16-16 libqt6widgets6; do
  grep -q "$needed" <<<"$(field "$tools" Depends)" || fail "velmora-tools does not depend on $needed"
done
grep -qE ' shlibs *$' <<<"$(dpkg-deb -I "$runtime")" || fail "libvelmora1 has no shlibs file"
grep -qE ' triggers *$' <<<"$(dpkg-deb -I "$runtime")" || fail "libvelmora1 has no ldconfig trigger"

if command -v lintian >/dev/null; then
  lintian "$runtime" "$dev" "$tools" >"$work/lintian.txt" 2>&1 || true
  echo "lintian:"
  sed 's/^/  /' "$work/lintian.txt"
  ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
else
  echo "lintian is not installed: the packages go unchecked by it"
fi

root=$work/root
for deb in "$runtime" "$dev" "$tools"; do dpkg -x "$deb" "$root"; done
libdir=$(dirname "$(find "$root/usr/lib" -name 'libVelmoraDll.so.1' | head -n1)")
[ -d "$libdir" ] || fail "libVelmoraDll.so.1 is not in the packages"
export LD_LIBRARY_PATH=$libdir
for program in carvell velmora-scan velmora-synthscan velmora-unitsim velmora-demo; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program ${version%-*}" ] || fail "$program --version: $out"
  grep -q "^NAME" <<<"$(man -l "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null)" || fail "man -l $program.1.gz"
done
echo "the packaged programs answer --version ${version%-*}"
for page in VelmoraDll Carvell Scalio OpenUSBPort; do
  grep -q "^SYNOPSIS" <<<"$(man -l "$root/usr/share/man/man3/$page.3.gz" 2>/dev/null)" || fail "man -l $page.3.gz"
done
echo "the man pages read with man -l"

mkdir -m 700 "$work/runtime" "$work/scan"
export XDG_RUNTIME_DIR=$work/runtime
"$root/usr/bin/velmora-unitsim" </dev/null >"$work/unitsim.log" 2>&1 &
unit_pid=$!
for _ in $(seq 1 100); do grep -q ' ready ' "$work/unitsim.log" && break; sleep 0.1; done
(cd "$work/scan" && "$root/usr/bin/velmora-scan" -o card) >"$work/scan.txt" || { cat "$work/scan.txt"; fail "the packaged velmora-scan read no card"; }
[ "$(cat "$work/scan.txt" | tr '\n' ' ')" = "card-0.bmp card-1.bmp " ] || fail "velmora-scan wrote: $(cat "$work/scan.txt")"
echo "the packaged velmora-scan read a card from the packaged velmora-unitsim"
echo "deb_packages: passed"
