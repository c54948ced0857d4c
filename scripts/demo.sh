#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/build.sh | tail -n 1)
demo="$build_dir/demos/console/xo_console_demo"
if [ -x "$demo" ]; then
    (cd demos/console && "$OLDPWD/$demo")
else
    echo "Built everything in $build_dir; no demonstration program exists yet."
fi
