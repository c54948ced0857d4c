#!/usr/bin/env bash
# Sets up the machine and builds everything into build/ (or build-asan/ with --sanitize).
# Set XO_WERROR=ON to treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build_dir=build
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DXO_WERROR=${XO_WERROR:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
    build_dir=build-asan
    args+=(-DXO_SANITIZE=ON -DXO_BENCH=OFF)
fi

cmake -S . -B "$build_dir" "${args[@]}" >&2
cmake --build "$build_dir" -j "$(nproc)" >&2
echo "$build_dir"
