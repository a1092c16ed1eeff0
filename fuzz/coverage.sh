#!/usr/bin/env bash
# Line coverage of the kit's sources reached by each fuzz target's corpus
# (the seeds, and what fuzz/run.sh has learned in build/rel-fuzz/corpus):
# the replay programs built with clang's source-based coverage in
# build/rel-fuzz-cov, run once over the corpus, reported for the sources
# each target is about.
#   fuzz/coverage.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$source" _fuzzer.cpp)"); done
fi
profdata=$(command -v llvm-profdata || command -v llvm-profdata-14 || true)
cov=$(command -v llvm-cov || command -v llvm-cov-14 || true)
if [ -z "$profdata" ] || [ -z "$cov" ]; then
  echo "fuzz/coverage.sh: llvm-profdata and llvm-cov are needed" >&2
  exit 2
fi

# The sources each target exercises.
sources_of() {
  case $1 in
    scalio_records) echo scalio ;;
    carvell_pictures) echo cardimage ;;
    picture_readers) echo picturefiles ;;
    hostile_unit) echo device ;;
    *) echo . ;;
  esac
}

build=build/rel-fuzz-cov
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_replay}" >/dev/null
mkdir -p "$build/profiles" "$build/work"

printf '\n%-20s %-48s %8s %10s\n' target sources lines functions
for name in "${targets[@]}"; do
  rm -f "$build/profiles/$name".*
  (cd "$build/work" && LLVM_PROFILE_FILE="$PWD/../profiles/$name.profraw" \
    "../bin/${name}_replay" "$OLDPWD/build/rel-fuzz/corpus/$name" "$OLDPWD/fuzz/corpus/$name" \
    "$OLDPWD/fuzz/regressions/$name" >/dev/null 2>&1) || true
  "$profdata" merge -sparse "$build/profiles/$name.profraw" -o "$build/profiles/$name.profdata"
  read -r -a paths <<<"$(sources_of "$name")"
  total=$("$cov" report "$build/bin/${name}_replay" -instr-profile="$build/profiles/$name.profdata" \
    "${paths[@]/#/$PWD/}" | grep '^TOTAL')
  # TOTAL regions missed cover functions missed executed lines missed cover ...
  lines=$(awk '{print $10}' <<<"$total")
  functions=$(awk '{print $7}' <<<"$total")
  printf '%-20s %-48s %8s %10s\n' "$name" "${paths[*]}" "$lines" "$functions"
done
