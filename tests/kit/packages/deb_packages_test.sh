#!/usr/bin/env bash
# The Debian packages that scripts/package.sh deb made, checked as a user
# gets them (scripts/test.sh runs this after it):
#   - the four packages are there, each with its dependencies: -dev,
#     -tools and libsane-velmora on exactly this version of the runtime
#     package (which they load or link), the runtime package on the C and
#     C++ runtimes, the tools on what their programs link (found by
#     dpkg-shlibdeps), the SANE backend on libsane1, whose dll backend
#     loads it;
#   - the SANE backend's files in /etc are its conffiles, all of them;
#   - lintian, when installed, finds no error;
#   - unpacked into a scratch root (dpkg -x), the programs answer
#     --version, the man pages read with man -l, velmora-scan reads a card
#     from the packaged velmora-unitsim through the packaged libraries, and
#     so does scanimage through the packaged backend, registered by its
#     packaged dll.d file alone.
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
sane=$(package_file libsane-velmora)
packages=("$runtime" "$dev" "$tools" "$sane")
version=$(field "$runtime" Version)

for deb in "${packages[@]}"; do
  echo "$(field "$deb" Package) $(field "$deb" Version): Depends: $(field "$deb" Depends)"
done
for deb in "$dev" "$tools" "$sane"; do
  grep -q "libvelmora1 (= $version)" <<<"$(field "$deb" Depends)" || fail "$(basename "$deb") does not depend on libvelmora1 (= $version)"
done
for needed in "libc6 " "libstdc++6 "; do
  grep -q "$needed" <<<"$(field "$runtime" Depends)" || fail "libvelmora1 does not depend on $needed"
done
for needed in libpng16-16 libqt6widgets6; do
  grep -q "$needed" <<<"$(field "$tools" Depends)" || fail "velmora-tools does not depend on $needed"
done
grep -qE '(^|, )libsane1($| |,)' <<<"$(field "$sane" Depends)" || fail "libsane-velmora does not depend on libsane1"
grep -qE ' shlibs *$' <<<"$(dpkg-deb -I "$runtime")" || fail "libvelmora1 has no shlibs file"
grep -qE ' triggers *$' <<<"$(dpkg-deb -I "$runtime")" || fail "libvelmora1 has no ldconfig trigger"
conffiles=$(dpkg-deb -I "$sane" conffiles 2>/dev/null | sort) || fail "libsane-velmora has no conffiles"
in_etc=$(dpkg-deb -c "$sane" | awk '$1 !~ /^d/ { print substr($6, 2) }' | grep '^/etc/' | sort)
[ "$conffiles" = "$(printf '/etc/sane.d/dll.d/velmora\n/etc/sane.d/velmora.conf')" ] && [ "$conffiles" = "$in_etc" ] ||
  fail "libsane-velmora's conffiles ($(echo $conffiles)) are not its files in /etc ($(echo $in_etc))"
echo "libsane-velmora conffiles: $(echo $conffiles)"

if command -v lintian >/dev/null; then
  lintian "${packages[@]}" >"$work/lintian.txt" 2>&1 || true
  echo "lintian:"
  sed 's/^/  /' "$work/lintian.txt"
  ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian reports errors"
else
  echo "lintian is not installed: the packages go unchecked by it"
fi

root=$work/root
for deb in "${packages[@]}"; do dpkg -x "$deb" "$root"; done
libdir=$(dirname "$(find "$root/usr/lib" -name 'libVelmoraDll.so.1' | head -n1)")
[ -d "$libdir" ] || fail "libVelmoraDll.so.1 is not in the packages"
export LD_LIBRARY_PATH=$libdir
for program in carvell velmora-scan velmora-synthscan velmora-unitsim velmora-demo velmora-bridge; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program ${version%-*}" ] || fail "$program --version: $out"
  grep -q "^NAME" <<<"$(man -l "$root/usr/share/man/man1/$program.1.gz" 2>/dev/null)" || fail "man -l $program.1.gz"
done
echo "the packaged programs answer --version ${version%-*}"
for page in VelmoraDll Carvell Scalio OpenUSBPort; do
  grep -q "^SYNOPSIS" <<<"$(man -l "$root/usr/share/man/man3/$page.3.gz" 2>/dev/null)" || fail "man -l $page.3.gz"
done
grep -q "^FILES" <<<"$(man -l "$root/usr/share/man/man5/sane-velmora.5.gz" 2>/dev/null)" || fail "man -l sane-velmora.5.gz"
echo "the man pages read with man -l"

mkdir -m 700 "$work/runtime" "$work/scan"
export XDG_RUNTIME_DIR=$work/runtime
"$root/usr/bin/velmora-unitsim" </dev/null >"$work/unitsim.log" 2>&1 &
unit_pid=$!
for _ in $(seq 1 100); do grep -q ' ready ' "$work/unitsim.log" && break; sleep 0.1; done
(cd "$work/scan" && "$root/usr/bin/velmora-scan" -o card) >"$work/scan.txt" || { cat "$work/scan.txt"; fail "the packaged velmora-scan read no card"; }
[ "$(cat "$work/scan.txt" | tr '\n' ' ')" = "card-0.bmp card-1.bmp " ] || fail "velmora-scan wrote: $(cat "$work/scan.txt")"
echo "the packaged velmora-scan read a card from the packaged velmora-unitsim"

# The SANE backend with what it depends on of ours alone (the runtime
# package), unpacked into a root of its own; libsane's dll backend reads
# the unpacked configuration folder, whose dll.conf names no backend, so
# that only the packaged dll.d/velmora registers ours. The dll backend
# looks for libsane-velmora.so.1 in LD_LIBRARY_PATH, which names the
# backend's folder alone: the backend finds Scalio and Carvell by its own
# run path, as when installed.
command -v scanimage >/dev/null || fail "scanimage (sane-utils) is not installed"
sane_root=$work/sane-root
for deb in "$runtime" "$sane"; do dpkg -x "$deb" "$sane_root"; done
printf '# The backends are named in dll.d.\n' >"$sane_root/etc/sane.d/dll.conf"
sane_env=(env SANE_CONFIG_DIR="$sane_root/etc/sane.d" LD_LIBRARY_PATH="$sane_root${libdir#"$root"}/sane")
listed=$("${sane_env[@]}" scanimage -L 2>&1) || fail "scanimage -L: $listed"
[ "$listed" = "device \`velmora:0' is a Velmora MRK-4400 card scanner" ] || fail "scanimage -L: $listed"
echo "scanimage -L: $listed"
mkdir "$work/sane"
"${sane_env[@]}" scanimage -d velmora:0 --format=png --batch="$work/sane/card-%d.png" >"$work/sane.log" 2>&1 ||
  { cat "$work/sane.log"; fail "scanimage read no card through the packaged backend"; }
[ "$(cd "$work/sane" && echo *)" = "card-1.png card-2.png" ] || fail "scanimage wrote: $(ls "$work/sane")"
echo "scanimage read both sides through the packaged backend"
echo "deb_packages: passed"
