#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   QFT_SANITIZE=address|thread  sanitizer build (in build-<sanitizer>)
#   QFT_BUILD_DIR=<dir>          build directory
#   QFT_BUILD_ONLY_TESTED=1      build only the binaries of the tests the
#                                ctest arguments select (their -R, -L, ...);
#                                cases that CTest discovers from a binary
#                                are not known before it is built
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitize=${QFT_SANITIZE:-}
build_dir=${QFT_BUILD_DIR:-$top/build${sanitize:+-$sanitize}}
if [ "${QFT_BUILD_ONLY_TESTED:-}" = 1 ]; then
  "$top/scripts/build.sh" "$build_dir" "$sanitize" qft_rc
  # The selected tests' commands name their binaries in <build>/bin (CTest
  # shows no command for a binary not yet built: read the test files).
  mapfile -t targets < <(
    ctest --test-dir "$build_dir" -N "$@" | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/add_test([=[\1]=] /p' |
      grep -hF -f - $(find "$build_dir" -name CTestTestfile.cmake) |
      grep -o "\"$build_dir/bin/[^\"]*\"" | sed 's|.*/||; s|"$||' | sort -u)
  [ ${#targets[@]} -eq 0 ] || "$top/scripts/build.sh" "$build_dir" "$sanitize" "${targets[@]}"
else
  "$top/scripts/build.sh" "$build_dir" "$sanitize"
fi
cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
# CTest lists the cases of GoogleTest binaries by running them with this
# environment, not the tests' own: Qt's known leaks stay suppressed there too.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
ctest --output-on-failure -j "$(nproc)" "$@"
