#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and fuzzing need, and the pinned
# release of the icon font that the program carries. Only what is missing is fetched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
    cmake ninja-build ccache g++ lld pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-image-formats-plugins
    libqt6sql6-sqlite qt6-svg-dev qt6-multimedia-dev
    # Qt Multimedia plays through GStreamer on Debian: playbin and the MP4 demuxer, HTTP source
    # and audio sinks (base, good), the H.264 parser (bad), the H.264 and AAC decoders (libav)
    # and TLS for https video addresses (glib-networking).
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
    gstreamer1.0-libav glib-networking
    qt6-webengine-dev qt6-webengine-dev-tools qt6-translations-l10n
    # The web login helper's web engine runs its pages in QtWebEngineProcess, which the
    # development packages do not bring.
    libqt6webenginecore6-bin
    qcoro-qt6-dev qtkeychain-qt6-dev libgumbo-dev nlohmann-json3-dev
    libgl-dev libbenchmark-dev
    clang libfuzzer-14-dev # scripts/test, scripts/fuzz
    fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# npm fetches the icon font below; it may also come with a Node.js installed otherwise.
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Material Design Icons: Debian's release lacks glyphs the screens use, so a fixed newer release
# of the same font comes from the npm registry, checked against its known digest.
icon_font_version=7.4.47
icon_font_package_sha256=66131558352dc8df724feac30f3b7bf7ee7311a79e4f8436f3637c0993edb773
icon_font_dir="$root/.cache/mdi-font-$icon_font_version"
if [[ ! -f "$icon_font_dir/materialdesignicons-webfont.ttf" ]]; then
    echo "Fetching the icon font $icon_font_version"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "$work" && npm pack --silent "@mdi/font@$icon_font_version" >/dev/null)
    tarball="$work/mdi-font-$icon_font_version.tgz"
    echo "$icon_font_package_sha256  $tarball" | sha256sum --check --quiet -
    tar -xzf "$tarball" -C "$work" package/fonts/materialdesignicons-webfont.ttf package/LICENSE
    mkdir -p "$icon_font_dir"
    mv "$work/package/fonts/materialdesignicons-webfont.ttf" "$work/package/LICENSE" "$icon_font_dir/"
fi
