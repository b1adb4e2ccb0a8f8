#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it for SECONDS, or
# for RUNS inputs when given. Seeds come from the plan files of tests/data,
# ../shared and resources/Samples, turned into seeds at run time; what the
# fuzzer learns stays in build-fuzz/corpus/TARGET between runs, and inputs
# that crash, hang or leak land in build-fuzz/artifacts/TARGET/.
#
#   scripts/fuzz.sh TARGET SECONDS [RUNS]
#   scripts/fuzz.sh all SECONDS      every target in turn, SECONDS each
#   scripts/fuzz.sh --list
#
# TARGET is one of mspdi, mpx, mpp, gan, planner, projectlibre, xer,
# calligraplan, predecessors, resourcenames, automation, calendars, schedule.
# One fuzzer runs at a time in one process: the machine is shared.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_FUZZ_BUILD_DIR:-$root/build-fuzz}"

targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$source" .cpp)"
  targets+=("${name#fuzz_}")
done

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "${1:-}" = "all" ] && [ $# -eq 2 ]; then
  failed=0
  for target in "${targets[@]}"; do
    "$0" "$target" "$2" || failed=1
  done
  exit "$failed"
fi
if [ $# -lt 2 ] || [[ ! " ${targets[*]} " == *" $1 "* ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [RUNS]   (TARGET: ${targets[*]})" >&2
  exit 2
fi
target="$1"
seconds="$2"
runs="${3:--1}"

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz.sh: $tool is missing (apt-get install clang libclang-rt-dev)" >&2; exit 2; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVANTOR_FUZZ=ON \
    -DBUILD_TESTING=OFF -DVANTOR_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target "fuzz_$target" seedcorpus -j2

seeds="$build/seeds"
rm -rf "$seeds"
folders=("$root/tests/data" "$root/resources/Samples")
[ -d "$root/../shared" ] && folders+=("$root/../shared/plans" "$root/../shared/mpp")
[ -d "$root/../shared/others" ] && folders+=("$root/../shared/others")
"$build/fuzz/seedcorpus" "$seeds" "${folders[@]}"
mkdir -p "$seeds/$target" "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"

options=(
  -max_total_time="$seconds" -runs="$runs"
  -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/"
)
[ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
# Texts stay short and XML-like inputs moderate, so more of them run; binary
# plans keep their full size, which their internal offsets need.
case "$target" in
  predecessors|resourcenames) options+=(-max_len=1024) ;;
  mspdi|mpx|automation|gan|planner|xer|calligraplan|calendars) options+=(-max_len=65536) ;;
  projectlibre) options+=(-max_len=131072) ;;
esac

log="$build/logs/$target.log"
echo "fuzz.sh: $target for ${seconds}s; log in $log"
started=$SECONDS
set +e
ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  "$build/fuzz/fuzz_$target" "${options[@]}" "$build/corpus/$target" "$seeds/$target" 2>&1 | tee "$log" | grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY|broken promise|Test unit written|==[0-9]+== *(ERROR|WARNING)"
status=${PIPESTATUS[0]}
set -e
echo "fuzz.sh: $target ended with status $status after $((SECONDS - started))s"
exit "$status"
