#!/usr/bin/env bash
# `make run`: starts the program on the demo company in ./demo, creating the
# company with `zeph-data demo` on first use. The program runs from inside ./demo,
# so the files it keeps in its current directory (ERROR.LOG, the tag file) land
# there too. Usage: scripts/run-demo.sh [BUILD_DIR]   (default: build)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build="$top/$build" ;; esac
demo="$top/demo"

for tool in zeph zeph-data; do
  if [ ! -x "$build/$tool" ]; then
    echo "error: $build/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

if [ ! -f "$demo/MENU/CONTROL.DAT" ]; then
  echo "Creating the demo company in $demo ..."
  mkdir -p "$demo"
  "$build/zeph-data" demo --root "$demo"
fi

cd "$demo"
exec "$build/zeph" --root "$demo"
