#!/usr/bin/env bash
# check_exports.sh <nm> <shared library>
#
# Fails when the library exports a symbol outside namespace xo (standard-library, fmt or ICU code
# compiled into it, an internal helper), or lacks one that an application needs to create, derive
# from or catch the suite's classes. No program links V5 and V6, so this is what checks them.
set -euo pipefail
nm=$1
library=$2

listing=$("$nm" -D --defined-only --demangle "$library" | cut -d' ' -f3-)

xo='^((typeinfo|typeinfo name|vtable|VTT|construction vtable|guard variable) for |(virtual|non-virtual|covariant return) thunk to )?xo::'
# Names the toolchain may add to any shared object; nothing an application could misuse.
toolchain='^(_init|_fini|_edata|_end|__bss_start)$'

foreign=$(grep -Ev -e "$xo" -e "$toolchain" <<<"$listing" || true)

required=(
    "xo::RegisterXoLocalClasses()"
    "typeinfo for xo::TComponent"
    "vtable for xo::TComponent"
    "typeinfo for xo::EXoLocalError"
    "typeinfo for xo::EConvertError"
    "vtable for xo::TXoUserLanguageSource"
    "vtable for xo::TStringList"
    "vtable for xo::TXoFormLocalizer"
    "typeinfo for xo::TForm"
    "xo::Screen()"
)
missing=()
for symbol in "${required[@]}"; do
    grep -qxF -e "$symbol" <<<"$listing" || missing+=("$symbol")
done

if [ -n "$foreign" ] || [ ${#missing[@]} -gt 0 ]; then
    echo "$library"
    [ -n "$foreign" ] && printf 'exported outside namespace xo:\n%s\n' "$foreign"
    [ ${#missing[@]} -gt 0 ] && printf 'missing export: %s\n' "${missing[@]}"
    exit 1
fi
echo "$library: $(wc -l <<<"$listing") exported symbols, all of namespace xo"
