#!/usr/bin/env bash
# build.sh <build-dir> [sanitizer] [target...]: configures (once) and builds
# everything, or only the given targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$top/build}
sanitize=${2:-}
shift $(( $# < 2 ? $# : 2 ))
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQFT_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" ${1:+--target "$@"}
