#!/usr/bin/env bash
# Builds Orvande Pro with its tests and runs every test.
# With --sanitize the build goes to build-asan with AddressSanitizer and
# UndefinedBehaviorSanitizer, and any sanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"
  # OpenMPI's own start-up allocations would read as leaks, so the sanitizer
  # build leaves MPI out; the MPI runs are tested in the normal build.
  "$root/scripts/build.sh" "$dir" Debug -DORVANDE_SANITIZE=ON -DORVANDE_MPI=OFF
  export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
else
  dir="$root/build"
  "$root/scripts/build.sh" "$dir" RelWithDebInfo
fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
