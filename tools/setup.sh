#!/bin/sh
# Installs what the build and the tests need on a Debian machine, skipping what is already there.
# Runs without a terminal: nothing here asks a question. When another install holds the package
# manager's lock, apt waits for it (up to ten minutes) instead of failing.
set -eu

PACKAGES="g++ cmake ninja-build pkg-config xvfb xauth clang libclang-rt-14-dev \
libsdl2-dev libgl-dev libgl1-mesa-dri \
libavcodec-dev libavformat-dev libswscale-dev \
libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core \
libgtest-dev libbenchmark-dev \
tesseract-ocr tesseract-ocr-eng"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo -n"
fi

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for p in $PACKAGES; do
    is_installed "$p" || missing="$missing $p"
done

if [ -z "$missing" ]; then
    echo "setup: everything is installed"
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
APT="$SUDO apt-get -q -o DPkg::Lock::Timeout=600"
echo "setup: installing$missing"
$APT update
# shellcheck disable=SC2086
$APT install -y --no-install-recommends $missing </dev/null
