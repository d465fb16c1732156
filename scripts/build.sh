#!/usr/bin/env bash
# Configures and builds incrementally. Usage: build.sh <build-dir> <build-type> [cmake options...]
# The folder is configured afresh when it has none yet or when the build type
# or the options differ from those it was last configured with by this script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; type="$2"; shift 2
stamp="$dir/.build-sh-options"
wanted="$(printf '%s\n' "$type" "$@")"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  printf '%s' "$wanted" >"$stamp"
elif [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  # A fresh cache, so that an option left out now does not keep its old value.
  cmake --fresh -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  printf '%s' "$wanted" >"$stamp"
fi
cmake --build "$dir"
