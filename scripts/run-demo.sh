#!/usr/bin/env bash
# The kit's main job in one command: set up the machine, build what the
# job needs of the native target (not the tests and benchmarks), start the
# simulated unit (its default card: a synthetic two-sided card) and scan
# that card into deskewed, cropped 8-bit grey BMP files in the current
# folder.
#
# With a display (DISPLAY or WAYLAND_DISPLAY) it opens velmora-demo, the
# operator's dialog: click 打开端口 (open port), then 读取图像 (read
# picture). Without one, or with --headless, velmora-scan reads the card
# and the files it wrote are printed. The simulated unit started here is
# stopped when the job ends.
#
#   bash scripts/run-demo.sh [--headless] [--bin DIR]
#     --headless   scan with velmora-scan even when there is a display
#     --bin DIR    use the programs already built in DIR (skips set-up and
#                  build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

headless=0
bin=""
while [ $# -gt 0 ]; do
  case $1 in
    --headless) headless=1 ;;
    --bin) [ $# -ge 2 ] || { echo "run-demo: --bin needs a folder" >&2; exit 2; }; bin=$2; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-demo: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi

if [ -z "$bin" ]; then
  bash "$root/scripts/setup.sh"
  # Only what the job runs: the three libraries, the simulated unit,
  # velmora-demo, velmora-scan and the help page; no tests, no benchmarks.
  (cd "$root" && bash scripts/build.sh native velmora_main_job)
  bin=$root/build/native/bin
fi
bin=$(cd "$bin" && pwd)
if [ "$headless" = 1 ]; then programs="velmora-unitsim velmora-scan"; else programs="velmora-unitsim velmora-demo"; fi
for program in $programs; do
  [ -x "$bin/$program" ] || { echo "run-demo: $bin/$program is not built" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-run.XXXXXX")
unit_pid=""
finish() {
  if [ -n "$unit_pid" ]; then
    kill -TERM "$unit_pid" 2>/dev/null || true
    wait "$unit_pid" 2>/dev/null || true
    echo "run-demo: simulated unit stopped"
  fi
  rm -rf "$scratch"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Headless, the unit and the scanner meet in a runtime folder of their
# own, so nothing else of the user's is touched. The dialog keeps the
# session's folder, where the desktop's own sockets are too.
if [ "$headless" = 1 ]; then
  mkdir -m 700 "$scratch/runtime"
  export XDG_RUNTIME_DIR=$scratch/runtime
fi

start_unit() {
  if [ "$headless" = 0 ] && "$bin/velmora-unitsim" --send show >"$scratch/show" 2>&1; then
    echo "run-demo: using the simulated unit that already runs: $(cat "$scratch/show")"
    return
  fi
  "$bin/velmora-unitsim" </dev/null >"$scratch/unitsim.log" 2>&1 &
  unit_pid=$!
  for _ in $(seq 1 100); do
    if grep -q ' ready ' "$scratch/unitsim.log"; then
      sed 's/^/run-demo: /' "$scratch/unitsim.log"
      return
    fi
    kill -0 "$unit_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run-demo: the simulated unit did not start:" >&2
  cat "$scratch/unitsim.log" >&2
  exit 1
}
start_unit

if [ "$headless" = 1 ]; then
  "$bin/velmora-scan" --wait 10 >"$scratch/written"
  echo "run-demo: wrote"
  while IFS= read -r name; do
    case $name in /*) echo "  $name" ;; *) echo "  $PWD/$name" ;; esac
  done <"$scratch/written"
else
  echo "run-demo: velmora-demo is open: click 打开端口 (open port), then 读取图像 (read picture);"
  echo "run-demo: the pictures go to $PWD"
  "$bin/velmora-demo"
fi
