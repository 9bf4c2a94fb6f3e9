#!/usr/bin/env bash
# Builds the program and starts it on the desktop; arguments go to the
# program (a first argument of 42 or 31 chooses German or English for this
# run only).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" "$top/build"
exec "$top/build/bin/pexo" "$@"
