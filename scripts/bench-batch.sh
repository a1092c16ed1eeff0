#!/usr/bin/env bash
# Batch throughput: pictures a second over the same 500 scan files (1300 x
# 900, 8-bit BMP, cards turned -7 to +7 degrees), reading and writing the
# files, for carvell with 1, 2 and 15 workers and for OpenCV's
# deskew-and-crop on 15 threads (bench_opencv_batch).
#   scripts/bench-batch.sh [--files N] [--method 1|2|3] [--workers "1 2 15"]
# carvell's workers are `carvell -j N` where the tool has it, else N
# carvell processes, each over its share of the files in a folder of its
# own (each keeps its snapshot files there). The scans are made once into
# build/bench-batch/scans.
set -euo pipefail
cd "$(dirname "$0")/.."
files=500
method=2
workers="1 2 15"
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files=$2; shift 2 ;;
    --method) method=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    *) echo "usage: scripts/bench-batch.sh [--files N] [--method 1|2|3] [--workers \"1 2 15\"]" >&2; exit 2 ;;
  esac
done
methods=(- bicubic bilinear nearest)
bash scripts/build.sh native carvell Carvell velmora-synthscan bench_opencv_batch >/dev/null
bin=$PWD/build/native/bin
root=$PWD/build/bench-batch
scans=$root/scans
mkdir -p "$scans"

# The scans: seed k, turned by (k mod 15) - 7 degrees.
make_scan() {
  local k=$1 name
  name=$(printf '%s/scan-%04d.bmp' "$scans" "$k")
  [ -f "$name" ] || "$bin/velmora-synthscan" "$name" --size 1300 900 --card 1100 700 \
                      --angle $(( k % 15 - 7 )) --seed "$k" >/dev/null
}
export -f make_scan
export bin scans
seq 1 "$files" | xargs -P "$(nproc)" -I{} bash -c 'make_scan {}'
mapfile -t inputs < <(ls "$scans"/scan-*.bmp | head -n "$files")

has_jobs=0
"$bin/carvell" --help 2>&1 | grep -qE '(^|[ ,])-j' && has_jobs=1

now() { date +%s.%N; }

run_carvell() {  # run_carvell WORKERS -> seconds
  local n=$1 out=$root/out-carvell-$1 start end
  rm -rf "$out" "$root/snapshots"
  mkdir -p "$out"
  start=$(now)
  if [ "$has_jobs" = 1 ]; then
    mkdir -p "$root/snapshots" && (cd "$root/snapshots" && "$bin/carvell" -q -j "$n" -m "${methods[$method]}" \
                                -d "$out" "${inputs[@]}" >/dev/null 2>"$root/carvell-$n.log")
  else
    local k pids=()
    for ((k = 0; k < n; k++)); do
      mkdir -p "$root/snapshots/$k"
      local share=()
      local i
      for ((i = k; i < ${#inputs[@]}; i += n)); do share+=("${inputs[$i]}"); done
      (cd "$root/snapshots/$k" && "$bin/carvell" -q -m "${methods[$method]}" -d "$out" "${share[@]}") &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p"; done
  fi
  end=$(now)
  [ "$(ls "$out" | wc -l)" -eq "${#inputs[@]}" ] || { echo "bench-batch: carvell wrote too few files" >&2; exit 1; }
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

rate() {  # rate WHAT SECONDS
  awk -v what="$1" -v s="$2" -v n="${#inputs[@]}" 'BEGIN { printf "%-34s %9.3f %12.1f\n", what, s, n / s }'
}

echo "batch: ${#inputs[@]} files of 1300 x 900 8-bit, ${methods[$method]}, reading and writing the files"
if [ "$has_jobs" = 1 ]; then how="carvell -j N"; else how="N carvell processes"; fi
printf '%-34s %9s %12s\n' "what" "seconds" "pictures/s"
for n in $workers; do
  s=$(run_carvell "$n")
  rate "$how, N = $n" "$s"
done
rm -rf "$root/out-opencv" && mkdir -p "$root/out-opencv"
line=$("$bin/bench_opencv_batch" 15 "$method" "$root/out-opencv" "${inputs[@]}")
s=$(echo "$line" | sed -E 's/.* in ([0-9.]+) s .*/\1/')
rate "OpenCV, 15 threads" "$s"
