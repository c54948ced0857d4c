#!/usr/bin/env bash
# Builds the fuzzers with clang (the whole project instrumented, build folder build-fuzz/) and runs
# each one for a short fixed time from its committed corpus. Fails on the first finding; the input
# that found it is kept in build-fuzz/findings/<target>/. New inputs go to a scratch folder, never
# into fuzz/corpus/.
#
#     bash scripts/fuzz.sh [seconds per target, default 20] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
scripts/setup.sh

build_dir=build-fuzz
CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DXO_WERROR=${XO_WERROR:-OFF}" -DXO_FUZZ=ON -DXO_BENCH=OFF >&2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}" >&2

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
