#!/usr/bin/env bash
# Sets up the machine, builds the demonstration programs (nothing else: no tests, benchmarks or
# tools) and runs them.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY): starts XoLocalDemo in a window (or, given "db",
# "user" or "qt", XoLocalDBDemo, XoLocalUserDemo or the Qt Designer example), from its data folder.
# Without one: runs all three programs offscreen, switches each through every language from its
# Language menu, saves a picture of the main window and of the About box per language into
# build/demos/screenshots/, and prints the title and a few texts per language; then switches the
# Qt Designer example through its languages.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A programs=([file]=XoLocalDemo [db]=XoLocalDBDemo [user]=XoLocalUserDemo)
folder=${1:-file}
if [ -z "${programs[$folder]:-}" ] && [ "$folder" != qt ]; then
    echo "usage: $0 [file|db|user|qt]" >&2
    exit 2
fi
targets=(xo_qt_demo)
for program in "${programs[@]}"; do
    targets+=("$program" "${program}_shots")
done
build_dir=$(scripts/build.sh "${targets[@]}" | tail -n 1)
demos="$PWD/$build_dir/demos"
# The Qt Designer example reads its languages from its source folder.
qt_demo="$demos/qt/xo_qt_demo"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    if [ "$folder" = qt ]; then
        cd demos/qt
        exec "$qt_demo"
    fi
    cd "$demos/$folder"
    exec "$demos/${programs[$folder]}"
fi

shots="$demos/screenshots"
mkdir -p "$shots"
for folder in file db user; do
    program=${programs[$folder]}
    echo "== $program (from $demos/$folder)"
    # The offscreen platform says for every window that it cannot size it like a desktop would.
    (cd "$demos/$folder" &&
        "$demos/${program}_shots" "$shots" 2> >(grep -v "does not support propagateSizeHints" >&2))
done
echo "== the Qt Designer example (from demos/qt)"
(cd demos/qt && "$qt_demo" --check 2> >(grep -v "does not support propagateSizeHints" >&2))
echo
echo "No display: the programs ran offscreen. Their windows in every language are in"
echo "  $shots"
