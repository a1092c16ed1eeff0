#!/usr/bin/env bash
# Screenshot of simple-scan (Document Scanner) reading both sides of the
# simulated unit's card through libsane and the build's SANE backend, on a
# virtual X display: the backend is reached with SANE_CONFIG_DIR and
# LD_LIBRARY_PATH (nothing is installed), the unit in a private runtime
# folder, simple-scan in a home folder of its own. It scans "All Pages
# From Feeder" (Ctrl+F): one page a side, until the backend answers that
# the feeder is empty.
#   bash scripts/sane-screenshot.sh [out.png]   (default build/native/simple-scan.png)
# simple-scan's own log (its -d output) is kept beside the picture.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_NATIVE_BUILD:-build/native}
out=${1:-$build/simple-scan.png}

if [ "${VELMORA_ON_DISPLAY:-}" != 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target sane-velmora velmora-unitsim >/dev/null
  mkdir -p "$(dirname "$out")"
  out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
  build=$(cd "$build" && pwd)
  VELMORA_ON_DISPLAY=1 VELMORA_BUILD="$build" exec xvfb-run -a -s "-screen 0 1280x800x24" \
    dbus-run-session -- bash "$0" "$out"
fi

build=$VELMORA_BUILD
bin=$build/bin
log=${1%.png}.log
scratch=$(mktemp -d)
unit_pid=""
scan_pid=""
finish() {
  [ -n "$scan_pid" ] && kill "$scan_pid" 2>/dev/null
  [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/home"
export XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch/home LC_ALL=C.UTF-8
export SANE_CONFIG_DIR=$build/sane.d LD_LIBRARY_PATH=$bin
cd "$scratch"

"$bin/velmora-unitsim" </dev/null >"$scratch/unitsim.log" 2>&1 &
unit_pid=$!
for _ in $(seq 1 50); do grep -q ready "$scratch/unitsim.log" 2>/dev/null && break; sleep 0.1; done

simple-scan -d >"$log" 2>&1 &
scan_pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name 'Document Scanner' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "sane-screenshot: simple-scan did not appear" >&2; exit 1; }
# Wait until it has found the unit, then scan every side.
for _ in $(seq 1 100); do grep -q 'name="velmora:0"' "$log" && break; sleep 0.1; done
xdotool windowsize --sync "$window" 1240 430
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+f
for _ in $(seq 1 300); do grep -q 'sane_start (page=2, pass=0) -> SANE_STATUS_NO_DOCS' "$log" && break; sleep 0.1; done
grep -q 'SANE_STATUS_NO_DOCS' "$log" || { echo "sane-screenshot: the batch did not end, see $log" >&2; exit 1; }
sleep 1.5
import -window "$window" "$1"
echo "sane-screenshot: $1"
