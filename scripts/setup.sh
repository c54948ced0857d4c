#!/usr/bin/env bash
# Installs the Debian packages the build needs. Does nothing when they are all present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libfmt-dev libicu-dev libsqlite3-dev
    # The dataset engines: SQLite (above) and PostgreSQL, whose server the tests start themselves.
    libpq-dev postgresql
    # benchmark-only: the peers of the language-file benchmarks
    libglib2.0-dev libsimpleini-dev
    # The Qt binding (gui/): Widgets and QTest come with the base development package; DejaVu
    # covers Latin, Cyrillic, Greek, Arabic and Hebrew, which the offscreen tests draw.
    qt6-base-dev fonts-dejavu-core
    # benchmark-only: lrelease makes the .qm file of Qt's own translation, the localizer's peer
    qt6-l10n-tools
    # The fuzzers (scripts/fuzz.sh): clang and its runtime, which holds libFuzzer.
    clang-14 libclang-rt-14-dev
    # xolocal (tools/): PO through libgettextpo, XLIFF through pugixml, CLI11; msgfmt and xmllint
    # check what it writes.
    libgettextpo-dev gettext libpugixml-dev libcli11-dev libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
