#!/usr/bin/env bash
# `make bench`: runs every benchmark program of the build (bench/*_bench), one after
# the other, each printing its `ratio NAME VALUE` (and other) lines.
# Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR}
status=0
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || { echo "error: $(basename "$bench") failed" >&2; status=1; }
done
exit $status
