#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking Tavo needs.
# Idempotent: when everything is present it only checks and prints nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format git lld
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6opengl6-dev qt6-svg-dev qt6-image-formats-plugins
  libqscintilla2-qt6-dev qt6-webengine-dev qt6-webchannel-dev qt6-pdf-dev libjs-leaflet
  qt6-declarative-dev qt6-quick3d-dev qt6-shadertools-dev qml6-module-quick3d qml6-module-qtquick
  qml6-module-qtquick-window qml6-module-qtqml-workerscript
  libcminpack-dev libfreexl-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 xvfb xauth libgl1-mesa-dri x11-utils
  poppler-utils qpdf librsvg2-bin libxml2-utils libreoffice-calc-nogui python3-biopython r-cran-ape r-cran-vegan
  python3-networkx python3-scipy r-cran-mixtools r-cran-mass r-cran-data.table
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
