#!/usr/bin/env bash
# Sets up the machine and builds everything into build/ (or build-asan/ with --sanitize); given
# targets, only those and what they link.
#
#     bash scripts/build.sh [--sanitize] [targets...]
#
# Set XO_WERROR=ON to treat warnings as errors, XO_DEBUG_INFO=lines for line tables only (-g1, what
# stack traces need, a third less compile time than full debug information; CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build_dir=build
optimize=-O2
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DXO_WERROR=${XO_WERROR:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
    shift
    # Unoptimized: the instrumented build takes a tenth less time than at -O1, and no access is
    # optimized away from the checks. Benchmarks and the installed package are no concern of
    # theirs.
    build_dir=build-asan
    optimize=-O0
    args+=(-DXO_SANITIZE=ON -DXO_BENCH=OFF -DXO_INSTALL=OFF)
fi
debug=-g
if [ "${XO_DEBUG_INFO:-full}" = lines ]; then
    debug=-g1
fi
args+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimize $debug -DNDEBUG")

start=$SECONDS
cmake -S . -B "$build_dir" "${args[@]}" >&2
configured=$SECONDS
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}" >&2
echo "build.sh: $build_dir configured in $((configured - start)) s," \
    "built in $((SECONDS - configured)) s" >&2
echo "$build_dir"
