#!/usr/bin/env bash
# Screenshot of velmora-demo, the Linux demo dialog, as a PNG: the program
# on a virtual X display against velmora-unitsim (its synthetic two-sided
# card), after open port, the first status and two reads, so the log, the
# status pane and the picture list show what an operator sees.
#   bash scripts/qt-screenshot.sh [out.png]   (default build/native/velmora-demo.png)
# VELMORA_NATIVE_BUILD names another native build folder (default
# build/native); the two programs are built there first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELMORA_NATIVE_BUILD:-build/native}
out=${1:-$build/velmora-demo.png}

if [ "${VELMORA_ON_DISPLAY:-}" != 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target velmora-demo velmora-unitsim velmora_help >/dev/null
  mkdir -p "$(dirname "$out")"
  out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
  bin=$(cd "$build/bin" && pwd)
  VELMORA_ON_DISPLAY=1 VELMORA_BIN="$bin" exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$out"
fi

# On the virtual display: a private runtime folder for the unit and the
# demo, and a scratch folder for the pictures.
bin=$VELMORA_BIN
scratch=$(mktemp -d)
unit_pid=""
demo_pid=""
finish() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -m 700 "$scratch/runtime" "$scratch/work"
export XDG_RUNTIME_DIR=$scratch/runtime LC_ALL=C.UTF-8
cd "$scratch/work"

"$bin/velmora-unitsim" </dev/null >"$scratch/unitsim.log" 2>&1 &
unit_pid=$!
for _ in $(seq 1 50); do grep -q ready "$scratch/unitsim.log" 2>/dev/null && break; sleep 0.1; done

"$bin/velmora-demo" >"$scratch/demo.log" 2>&1 &
demo_pid=$!
window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name 'MRK-4400' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "qt-screenshot: the dialog did not appear" >&2; cat "$scratch/demo.log" >&2; exit 1; }
xdotool windowfocus --sync "$window"

# wait_for FILE: the read command has written its pictures.
wait_for() {
  for _ in $(seq 1 300); do [ -f "$1" ] && return 0; sleep 0.1; done
  echo "qt-screenshot: no $1" >&2
  exit 1
}
xdotool key --window "$window" alt+o   # open port
sleep 2.5                              # the first status, a second later
xdotool key --window "$window" alt+r   # read picture: 1-0.bmp, 1-1.bmp
wait_for 1-1.bmp
sleep 0.5
xdotool key --window "$window" alt+r   # and again: 2-0.bmp, 2-1.bmp
wait_for 2-1.bmp
sleep 1.5
import -window "$window" "$1"
echo "qt-screenshot: $1"
