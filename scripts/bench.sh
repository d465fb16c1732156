#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints Google Benchmark's table.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "$root/build-release" Release -DORVANDE_BENCHMARKS=ON
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$root/build-release/orvande_bench" "$@"
