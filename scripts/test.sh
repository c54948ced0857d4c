#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. Pass --sanitize for the
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/build.sh "$@" | tail -n 1)
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
