#!/usr/bin/env bash
# Builds the fuzzers with clang (build folder build-fuzz/: the fuzzers and the libraries they
# drive, all instrumented; no tests, programs or Qt binding) and runs each one for a short fixed
# time from its committed corpus. Fails on the first finding; the input that found it is kept in
# build-fuzz/findings/<target>/. New inputs go to a scratch folder, never into fuzz/corpus/.
#
#     bash scripts/fuzz.sh [seconds per target, default 20] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
scripts/setup.sh

build_dir=build-fuzz
# As in the sanitizer build: -O1, and line tables only with XO_DEBUG_INFO=lines (scripts/build.sh).
debug=-g
if [ "${XO_DEBUG_INFO:-full}" = lines ]; then
    debug=-g1
fi
start=$SECONDS
CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 $debug -DNDEBUG" "-DXO_WERROR=${XO_WERROR:-OFF}" \
    -DXO_FUZZ=ON -DXO_TESTS=OFF -DXO_BENCH=OFF -DXO_RUNTIME=OFF -DXO_DEMOS=OFF -DXO_EXAMPLES=OFF \
    -DXO_GUI=OFF -DXO_INSTALL=OFF -DXO_TOOLS=ON >&2
configured=$SECONDS

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >&2
echo "fuzz.sh: configured in $((configured - start)) s, built in $((SECONDS - configured)) s" >&2

# Targets that write real files sync them; on a memory file system that costs nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Two fuzzers at a time: a short run is mostly start-up and corpus loading.
run() {
    local target=$1
    local findings="$build_dir/findings/$target"
    mkdir -p "$scratch/$target" "$findings"
    if "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 \
        -artifact_prefix="$findings/" "$scratch/$target" "fuzz/corpus/$target" \
        >"$scratch/$target.log" 2>&1; then
        echo "fuzz: $target: $(grep -o 'cov: [0-9]* ft: [0-9]*' "$scratch/$target.log" | tail -n 1)"
    else
        tail -n 40 "$scratch/$target.log"
        echo "fuzz: $target found a fault; the input is in $findings/"
        return 1
    fi
}
export -f run
export build_dir scratch seconds
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run {}'
