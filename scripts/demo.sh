#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the demonstration.
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY): starts XoLocalDemo in a window (or, given "db" or
# "user", XoLocalDBDemo or XoLocalUserDemo), from its data folder. Without one: runs all three
# programs offscreen, switches each through every language from its Language menu, saves a picture
# of the main window and of the About box per language into build/demos/screenshots/, and prints
# the title and a few texts per language.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(scripts/build.sh | tail -n 1)
demos="$PWD/$build_dir/demos"

declare -A programs=([file]=XoLocalDemo [db]=XoLocalDBDemo [user]=XoLocalUserDemo)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    folder=${1:-file}
    if [ -z "${programs[$folder]:-}" ]; then
        echo "usage: $0 [file|db|user]" >&2
        exit 2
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
echo
echo "No display: the programs ran offscreen. Their windows in every language are in"
echo "  $shots"
