#!/usr/bin/env bash
# check-library-cycles.sh [build-dir]: fails when the project's own targets
# (qft_*) link each other in a loop. CMake accepts such loops among static
# libraries without a word, so a new dependency could otherwise close one
# unseen. Reads the link graph CMake writes with --graphviz.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$top/build-graph}
"$top/scripts/install-deps.sh"
graph_dir=$(mktemp -d)
trap 'rm -rf "$graph_dir"' EXIT
cmake -S "$top" -B "$build_dir" -G Ninja --graphviz="$graph_dir/deps.dot" >/dev/null

# Edge lines carry their target names in a trailing comment:
#   "node5" -> "node6"  // qft_firmware -> Qt5::Core
edges=$(sed -n 's|.*// \(qft_[^ ]*\) -> \(qft_[^ ]*\)$|\1 \2|p' "$graph_dir/deps.dot" | sort -u)
if [ -z "$edges" ]; then
  echo "check-library-cycles: no links between qft_ targets found in the graph" >&2
  exit 1
fi
if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "Library cycle among the project's targets:" >&2
  printf '%s\n' "$loops" | sed -n 's/^tsort: -: input contains a loop:/a loop through:/p; s/^tsort: /  /p' >&2
  exit 1
fi
echo "Library graph: no cycles ($(printf '%s\n' "$edges" | wc -l) links between qft_ targets)."
