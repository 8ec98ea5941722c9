#!/bin/sh
# Installs what the build and the tests need on a Debian machine, skipping what is already there.
# Runs without a terminal: nothing here asks a question.
set -eu

PACKAGES="g++-multilib cmake ninja-build pkg-config xvfb clang libclang-rt-14-dev \
libsdl2-dev:i386 libgl-dev:i386 libgl1-mesa-dri:i386 \
libavcodec-dev:i386 libavformat-dev:i386 libswscale-dev:i386 \
libgtest-dev:i386 libbenchmark-dev:i386"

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

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi

export DEBIAN_FRONTEND=noninteractive
echo "setup: installing$missing"
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing </dev/null
