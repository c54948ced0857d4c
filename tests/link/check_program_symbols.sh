#!/usr/bin/env bash
# check_program_symbols.sh <nm> <program> <required pattern> [<absent pattern>...]
#
# Fails when the program's symbols (demangled) hold nothing that matches the required extended
# regular expression, or anything that matches one of the absent ones: what the linker took from
# the static libraries is what the program used, and nothing that a registration or a cycle
# between object files drags in.
set -euo pipefail
nm=$1
program=$2
required=$3
shift 3

symbols=$("$nm" --demangle --defined-only "$program" | cut -d' ' -f3-)
status=0
if ! grep -Eq -e "$required" <<<"$symbols"; then
    echo "$program: nothing matches $required"
    status=1
fi
for absent in "$@"; do
    if found=$(grep -E -e "$absent" <<<"$symbols"); then
        echo "$program links what it does not use ($absent):"
        head -n 5 <<<"$found"
        status=1
    fi
done
[ $status -eq 0 ] && echo "$program: $(wc -l <<<"$symbols") symbols, none of: $*"
exit $status
