#!/usr/bin/env bash
# Builds Orvande Pro and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" "$root/build" RelWithDebInfo
exec "$root/build/orvande" "$@"
