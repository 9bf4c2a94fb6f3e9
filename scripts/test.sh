#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   QFT_SANITIZE=address|thread  sanitizer build (in build-<sanitizer>)
#   QFT_BUILD_DIR=<dir>          build directory
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=${QFT_SANITIZE:-}
build_dir=${QFT_BUILD_DIR:-$top/build${sanitize:+-$sanitize}}
"$top/scripts/build.sh" "$build_dir" "$sanitize"
cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
# CTest lists the cases of GoogleTest binaries by running them with this
# environment, not the tests' own: Qt's known leaks stay suppressed there too.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
ctest --output-on-failure -j "$(nproc)" "$@"
