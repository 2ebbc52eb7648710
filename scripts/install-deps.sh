#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only packages that are missing are handed to the package manager.
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins
    libqt6sql6-sqlite qt6-svg-dev qt6-multimedia-dev
    qt6-webengine-dev qt6-webengine-dev-tools
    qcoro-qt6-dev qtkeychain-qt6-dev libgumbo-dev nlohmann-json3-dev
    libgl-dev libbenchmark-dev
    fonts-noto-cjk fonts-materialdesignicons-webfont
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
