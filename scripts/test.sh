#!/usr/bin/env bash
# Builds Vantor with its tests and runs them all with CTest.
#   scripts/test.sh [CTEST ARGS...]             into build/
#   scripts/test.sh --sanitize [CTEST ARGS...]  with AddressSanitizer and
#       UndefinedBehaviorSanitizer, into build-asan/ (no benchmarks)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
configure=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  export VANTOR_BUILD_DIR="${VANTOR_SANITIZE_BUILD_DIR:-$root/build-asan}"
  configure=(-DVANTOR_SANITIZE=ON -DVANTOR_BUILD_BENCHMARKS=OFF)
fi
build="${VANTOR_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" ${configure[@]+"${configure[@]}"}
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
