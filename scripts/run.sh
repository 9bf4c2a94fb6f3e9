#!/usr/bin/env bash
# Builds the program and starts it; arguments go to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$top/build"
program="$top/build/bin/pexo"
if [ ! -x "$program" ]; then
  echo "The program has no main window yet: nothing to start (the libraries and tests are built)."
  exit 0
fi
exec "$program" "$@"
