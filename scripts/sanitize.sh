#!/usr/bin/env bash
# Runs the native tests under the sanitizers, each build in a folder of its
# own beside the ordinary ones:
#   build/rel-asan  every native test with AddressSanitizer and
#                   UndefinedBehaviorSanitizer, leak checking on
#   build/rel-tsan  the tests that run threads (the demo's status monitor
#                   and closing thread, the locks, the web bridge, the SANE
#                   backend's cancel from another thread) with ThreadSanitizer
# Any sanitizer report ends its test program with an error, so any report
# fails the run.
#   scripts/sanitize.sh [asan|tsan|all]   (default: all)
# Native only: the Windows build has no sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=$(nproc)

# Clang when it is there (the fuzz build uses it too), else the default
# compiler; both understand the same -fsanitize options.
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  export CC=${CC:-clang} CXX=${CXX:-clang++}
fi
if command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer)}
fi

# Reports end the program (the builds add -fno-sanitize-recover=all); the
# exit code makes CTest count it as a failure.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_invalid_pointer_pairs=1"
export LSAN_OPTIONS="exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=23"
export TSAN_OPTIONS="halt_on_error=1:exitcode=23:second_deadlock_stack=1"

# VELMORA_WERROR=ON (scripts/test.sh sets it) makes warnings errors.
werror=()
[ -n "${VELMORA_WERROR:-}" ] && werror=(-DVELMORA_WERROR="$VELMORA_WERROR")

configure() {  # configure DIR SANITIZERS
  local dir=$1 sanitizers=$2
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_SANITIZE="$sanitizers" -DVELMORA_BUILD_BENCH=OFF "${werror[@]}" >/dev/null
  elif [ ${#werror[@]} -gt 0 ]; then
    cmake -B "$dir" "${werror[@]}" >/dev/null
  fi
}

status=0

if [ "$what" = asan ] || [ "$what" = all ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: build/rel-asan"
  configure build/rel-asan address,undefined
  cmake --build build/rel-asan -j "$jobs"
  ctest --test-dir build/rel-asan --output-on-failure -j "$jobs" || status=1
fi

if [ "$what" = tsan ] || [ "$what" = all ]; then
  echo "== ThreadSanitizer: build/rel-tsan"
  configure build/rel-tsan thread
  # Only the programs whose tests start threads; the rest run single-threaded
  # and are covered by the build above.
  threaded='^(demo_logic_tests|platform_tests|device_tests|bridge_parts_tests|bridge_http_tests|bridge_security_tests|sane_backend_tests)$'
  targets=$(ctest --test-dir build/rel-tsan -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: //p' | grep -E "$threaded" || true)
  if [ -n "$targets" ]; then
    # shellcheck disable=SC2086
    cmake --build build/rel-tsan -j "$jobs" --target $targets
    ctest --test-dir build/rel-tsan --output-on-failure -j "$jobs" -R "$threaded" || status=1
  else
    echo "no threaded test programs in this build"
  fi
fi

exit $status
