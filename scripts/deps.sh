#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Only missing packages are installed, so a second run is quick.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    # libraries
    qt6-base-dev qt6-qpa-plugins qt6-svg-dev libicu-dev libgsf-1-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # fonts for Japanese text
    fonts-noto-cjk
    # desktop shell, display for screen checks, screenshots, workbook readers
    xdg-utils xvfb xauth imagemagick python3-xlrd gnumeric
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "deps.sh: installing ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "deps.sh: missing packages and neither root nor sudo: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
