#!/usr/bin/env bash
# build.sh <build-dir> [sanitizer]: configures (once) and builds everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$top/build}
sanitize=${2:-}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQFT_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
