#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. Pass --sanitize for the
# AddressSanitizer + UndefinedBehaviorSanitizer build, which leaves out the consumer tests (they
# build the package as an application would, not the library code under test).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/build.sh "$@" | tail -n 1)
exclude=()
if [ "${1:-}" = "--sanitize" ]; then
    exclude=(-E "Consumer$")
fi
start=$SECONDS
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "${exclude[@]}"
echo "test.sh: the tests in $build_dir ran in $((SECONDS - start)) s" >&2
