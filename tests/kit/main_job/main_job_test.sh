#!/usr/bin/env bash
# The README's main job in its headless form, end to end: scripts/run-demo.sh
# on a machine without a display, with the programs already built in BIN.
# It must print the files it wrote, each an 8-bit grey BMP in the current
# folder, leave no other file there, and stop the simulated unit it started.
#   main_job_test.sh RUN_DEMO BIN
set -euo pipefail
run_demo=$1 bin=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-main-job.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "main_job_test: $*" >&2; exit 1; }

# u32 FILE OFFSET / u16 FILE OFFSET: little-endian fields of a file.
u32() { od -An -tu4 -j "$2" -N 4 --endian=little "$1" | tr -d ' '; }
u16() { od -An -tu2 -j "$2" -N 2 --endian=little "$1" | tr -d ' '; }

check_grey_bmp() {
  local file=$1
  [ "$(head -c 2 "$file")" = BM ] || fail "$file is not a BMP file"
  local size width height bits offset
  size=$(stat -c %s "$file")
  [ "$(u32 "$file" 2)" = "$size" ] || fail "$file: the header's size is not the file's ($size)"
  offset=$(u32 "$file" 10)
  width=$(u32 "$file" 18)
  height=$(u32 "$file" 22)
  bits=$(u16 "$file" 28)
  [ "$bits" = 8 ] || fail "$file: $bits bits a pixel"
  [ "$width" -gt 0 ] && [ "$width" -lt 65536 ] && [ "$height" -gt 0 ] && [ "$height" -lt 65536 ] ||
    fail "$file: a picture of $width x $height"
  # A grey palette: entry i is (i, i, i, 0).
  [ "$(u32 "$file" 54)" = 0 ] && [ "$(u32 "$file" $((54 + 4 * 128)))" = $((128 * 0x10101)) ] &&
    [ "$(u32 "$file" $((54 + 4 * 255)))" = $((255 * 0x10101)) ] || fail "$file: the palette is not grey"
  local stride=$(((width + 3) / 4 * 4))
  [ "$offset" -ge $((54 + 1024)) ] && [ $((offset + stride * height)) -le "$size" ] ||
    fail "$file: $width x $height pixels from $offset do not fit $size bytes"
  echo "main_job_test: $file: $width x $height, 8-bit grey"
}

# In a session of its own, so every process it started can be counted
# once it has ended.
env -u DISPLAY -u WAYLAND_DISPLAY setsid bash "$run_demo" --bin "$bin" >"$work/out.txt" 2>&1 </dev/null &
session=$!
status=0
wait "$session" || status=$?
cat "$work/out.txt"
[ "$status" = 0 ] || fail "run-demo.sh ended with status $status"
left=$(ps -o pid=,comm= -s "$session" || true)
[ -z "$left" ] || fail "processes left running: $left"

mapfile -t written < <(sed -n 's/^  \(\/.*\)$/\1/p' "$work/out.txt")
[ "${#written[@]}" = 2 ] || fail "expected the two sides of the default card, got: ${written[*]:-none}"
for file in "${written[@]}"; do
  [ "$(dirname "$file")" = "$(pwd -P)" ] || [ "$(dirname "$file")" = "$work" ] || fail "$file is not in the current folder"
  check_grey_bmp "$file"
done
listed=$(printf '%s\n' "${written[@]}" | xargs -n1 basename | sort)
present=$(ls -A | grep -v '^out\.txt$' | sort)
[ "$listed" = "$present" ] || fail "the folder holds: $present"
echo "main_job_test: passed"
