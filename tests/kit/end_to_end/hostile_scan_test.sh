#!/usr/bin/env bash
# velmora-scan against velmora-unitsim, the real programs and libraries,
# where the folder is hostile or the unit misbehaves. Each case ends with
# the sound result:
#   full       a 200 KiB file system holding the caller's 150 KB card-0.bmp:
#              the read fails (file not written, exit status 7), card-0.bmp
#              keeps its bytes, nothing else is left and nothing is said to
#              be "kept" (skipped where no mount namespace can be made)
#   links      in a shared folder (mode 1777), a link at scan-0.bmp to
#              another file and a dangling one at scan-1.bmp: both links
#              are replaced by the pictures, the other file keeps its
#              bytes, nothing is created where the dangling link points
#   fifo       a FIFO at fifo-0.bmp: the read fails at once (7), the FIFO
#              stays, and the next scan (another process) opens the port
#   huge       a unit that answers 65535 x 32767: refused (9) in well
#              under a second of work beyond the protocol's pauses, no file
#   silent     a unit that stops answering: velmora-scan gives up (timed
#              out, 6) after the transfer limit
#              (VELMORA_TRANSFER_TIMEOUT_MS=300)
#   hostile_scan_test.sh BIN
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-hostile.XXXXXX")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unit=
cleanup() {
  [ -n "$unit" ] && kill "$unit" 2>/dev/null && wait "$unit" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "hostile_scan_test: $*" >&2; exit 1; }
note() { echo "hostile_scan_test: $*"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
u32() { od -An -tu4 -j "$2" -N 4 --endian=little "$1" | tr -d ' '; }
complete_bmp() {  # the header's size is the file's, and the rows fill it
  local size width height
  size=$(stat -c %s "$1")
  width=$(u32 "$1" 18)
  height=$(u32 "$1" 22)
  [ "$(head -c 2 "$1")" = BM ] && [ "$(u32 "$1" 2)" = "$size" ] &&
    [ "$size" = $((1078 + (width + 3) / 4 * 4 * height)) ]
}

start_unit() {
  "$bin/velmora-unitsim" "$@" </dev/null >"$work/unit.log" 2>&1 &
  unit=$!
  for _ in $(seq 50); do
    grep -q ' ready ' "$work/unit.log" && return 0
    sleep 0.1
  done
  fail "velmora-unitsim did not start: $(cat "$work/unit.log")"
}
stop_unit() {
  "$bin/velmora-unitsim" --send quit >/dev/null || kill "$unit"
  wait "$unit" || true
  unit=
}
# scan FOLDER ARGS...: runs velmora-scan there; sets status, took (ms), errors.
scan() {
  local folder=$1
  shift
  local start
  start=$(now_ms)
  status=0
  (cd "$folder" && timeout 60 "$bin/velmora-scan" "$@") >"$work/out.txt" 2>"$work/err.txt" || status=$?
  took=$(($(now_ms) - start))
  errors=$(cat "$work/err.txt")
}

start_unit

# --- full: a file system with no room for the new picture --------------------
full=$work/full
mkdir "$full"
head -c 150000 /dev/urandom >"$work/card-0.before"
namespace=()
if unshare --mount --propagation private true 2>/dev/null; then
  namespace=(unshare --mount --propagation private)
elif unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  namespace=(unshare --user --map-root-user --mount --propagation private)
fi
if [ ${#namespace[@]} -gt 0 ] &&
  "${namespace[@]}" bash -c 'mount -t tmpfs -o size=200k velmora "$1" && umount "$1"' _ "$full" 2>/dev/null; then
  "${namespace[@]}" bash -c '
    mount -t tmpfs -o size=200k velmora "$1" || exit 3
    cp "$2/card-0.before" "$1/card-0.bmp"
    cd "$1"
    status=0
    timeout 60 "$3/velmora-scan" -o card 2>"$2/err.txt" || status=$?
    echo "$status" >"$2/full-status"
    ls -A >"$2/full-names"
    cmp -s card-0.bmp "$2/card-0.before" && echo same >"$2/full-card-0"' _ "$full" "$work" "$bin"
  [ "$(cat "$work/full-status")" = 7 ] || fail "full: velmora-scan exit status $(cat "$work/full-status")"
  [ "$(cat "$work/full-card-0" 2>/dev/null)" = same ] || fail "full: card-0.bmp lost its bytes"
  [ "$(cat "$work/full-names")" = card-0.bmp ] || fail "full: the folder holds $(cat "$work/full-names")"
  ! grep -q 'kept from this read' "$work/err.txt" || fail "full: $(cat "$work/err.txt")"
  note "full: failed, card-0.bmp kept its 150000 bytes, nothing else left"
else
  note "full: skipped (no mount namespace here); the platform tests run a full file system"
fi

# --- links: another user's links in a shared folder --------------------------
shared=$work/shared
mkdir -m 1777 "$shared"
echo "a file of yours" >"$work/yours.txt"
ln -s "$work/yours.txt" "$shared/scan-0.bmp"
ln -s "$work/nowhere.bmp" "$shared/scan-1.bmp"
scan "$shared" -o scan
[ "$status" = 0 ] || fail "links: velmora-scan exit status $status: $errors"
[ "$(cat "$work/yours.txt")" = "a file of yours" ] || fail "links: the link's target was written"
[ ! -e "$work/nowhere.bmp" ] || fail "links: a file was created where the dangling link points"
for name in scan-0.bmp scan-1.bmp; do
  [ -f "$shared/$name" ] && [ ! -L "$shared/$name" ] || fail "links: $name is not a file of its own"
  complete_bmp "$shared/$name" || fail "links: $name is not a complete picture file"
done
note "links: both links replaced by complete pictures, their targets untouched"

# --- fifo: a FIFO at the picture name ----------------------------------------
fifo=$work/fifo
mkdir "$fifo"
mkfifo "$fifo/fifo-0.bmp"
scan "$fifo" -o fifo
refused=$took
[ "$status" = 7 ] || fail "fifo: velmora-scan exit status $status: $errors"
[ -p "$fifo/fifo-0.bmp" ] || fail "fifo: the FIFO is gone"
[ "$(ls -A "$fifo")" = fifo-0.bmp ] || fail "fifo: the folder holds $(ls -A "$fifo")"
scan "$fifo" -o after
[ "$status" = 0 ] || fail "fifo: the next scan could not read the card: $errors"
note "fifo: the scan failed after $refused ms (1.6 s of them the protocol's pauses); the next scan read the card"

# --- silent: a unit that stops answering ------------------------------------
"$bin/velmora-unitsim" --send "fault stops-replying on" >/dev/null
start=$(now_ms)
status=0
(cd "$fifo" && VELMORA_TRANSFER_TIMEOUT_MS=300 timeout 60 "$bin/velmora-scan" -o silent) \
  >/dev/null 2>"$work/err.txt" || status=$?
took=$(($(now_ms) - start))
[ "$status" = 6 ] || fail "silent: velmora-scan exit status $status: $(cat "$work/err.txt")"
[ "$took" -lt 5000 ] || fail "silent: velmora-scan took $took ms"
grep -q 'within 300 ms' "$work/err.txt" || fail "silent: $(cat "$work/err.txt")"
note "silent: gave up after $took ms (limit 300 ms a transfer)"
stop_unit

# --- huge: a picture reply of 65535 x 32767 -----------------------------------
start_unit --fault huge-size
huge=$work/huge
mkdir "$huge"
scan "$huge" -o huge
[ "$status" = 9 ] || fail "huge: velmora-scan exit status $status: $errors"
[ -z "$(ls -A "$huge")" ] || fail "huge: the folder holds $(ls -A "$huge")"
# The protocol's own pauses up to the picture reply are 0.8 s.
[ "$took" -lt 3000 ] || fail "huge: took $took ms"
note "huge: refused after $took ms (0.8 s of them the protocol's pauses), no file, no snapshot"
stop_unit
note "passed"
