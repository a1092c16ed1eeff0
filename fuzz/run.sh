#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, build/rel-fuzz) and runs each for a
# bounded time, several at once. Exits non-zero when any target finds a
# crash, a leak, a time-out or an out-of-memory.
#
#   fuzz/run.sh                  CI: 60 s a target
#   fuzz/run.sh --long           1 hour a target
#   fuzz/run.sh --time 600 carvell_pictures    one target for 10 minutes
#   options: --time S, --jobs N (targets at a time; default: the cores),
#            --coverage (afterwards, line coverage of the kit's sources
#            reached by each target's corpus, from a separate build
#            build/rel-fuzz-cov)
#
# Each target starts from its seed corpus in fuzz/corpus/<target> and
# keeps what it learns in build/rel-fuzz/corpus/<target>, so a later run
# goes on from there. Each runs in a scratch folder of its own, in memory
# (/dev/shm) where there is one. Logs and any crashing inputs are in
# build/rel-fuzz/logs and build/rel-fuzz/artifacts/<target>; a crashing
# input, once the fault is mended, belongs in fuzz/regressions/<target>,
# which every native test run replays.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=60
jobs=$(nproc)
coverage=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --time) seconds=$2; shift 2 ;;
    --long) seconds=3600; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --coverage) coverage=1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed for libFuzzer" >&2
  exit 2
fi
export CC=clang CXX=clang++
build=build/rel-fuzz
werror=()
[ -n "${VELMORA_WERROR:-}" ] && werror=(-DVELMORA_WERROR="$VELMORA_WERROR")
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=address,undefined \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF "${werror[@]}" >/dev/null
elif [ ${#werror[@]} -gt 0 ]; then
  cmake -B "$build" "${werror[@]}" >/dev/null
fi
# One target a fuzz/<name>_fuzzer.cpp.
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    targets+=("$name")
  done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}"

if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi
# Shadow memory is cleared by writing it rather than by handing it back
# to the system: the device library's receive buffers (each with its 3 MiB
# reserve) come and go every run, and re-faulting their shadow pages cost
# the hostile unit a tenth of its time.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:clear_shadow_mmap_threshold=1073741824"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/logs"
# The targets write picture and snapshot files every run: in a folder in
# memory where there is one (no disk flushes), else in the build.
scratch_root=$build/scratch
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch_root=$(mktemp -d /dev/shm/velmora-fuzz.XXXXXX)
  trap 'rm -rf "$scratch_root"' EXIT
fi

run_target() {  # run_target NAME
  local name=$1
  local corpus=$build/corpus/$name artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts" "$scratch_root/$name"
  local dict=()
  [ -f "fuzz/dictionaries/$name.dict" ] && dict=(-dict="$root/fuzz/dictionaries/$name.dict")
  # The target runs in a scratch folder of its own: some write files.
  (cd "$scratch_root/$name" &&
    "$root/$build/bin/${name}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$root/$artifacts/" "${dict[@]}" \
      "$root/$corpus" "$root/fuzz/corpus/$name") >"$build/logs/$name.log" 2>&1
}

echo "fuzzing ${targets[*]} for $seconds s each, $jobs at a time"
pids=()
names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
  pids+=($!)
  names+=("$name")
done
status=0
failed=()
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    failed+=("${names[$i]}")
  fi
done

printf '\n%-20s %12s %8s %8s %8s %s\n' target executions cov ft corpus notes
for name in "${targets[@]}"; do
  log=$build/logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  units=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  notes=$(grep -h '^fuzz-note: ' "$log" | tail -1 | sed 's/^fuzz-note: //' || true)
  printf '%-20s %12s %8s %8s %8s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${units:-?}" "$notes"
done
for name in "${failed[@]}"; do
  echo
  echo "== $name FAILED: $(ls "$build/artifacts/$name" 2>/dev/null | head -3 | tr '\n' ' ')"
  grep -E -m1 -A25 'ERROR: |runtime error|deadly signal|Timeout|out-of-memory' "$build/logs/$name.log" || tail -30 "$build/logs/$name.log"
done

if [ "$coverage" = 1 ]; then
  bash fuzz/coverage.sh "${targets[@]}" || status=1
fi
exit $status
