#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# only those that are missing. Uses sudo when not run as root. The x86 build
# runs on Wine's 32-bit side (wine32), which lives in Debian's i386
# architecture: that is added first when missing.
set -euo pipefail

packages=(
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 cmake make googletest
    clang libclang-rt-14-dev
    xvfb xdotool imagemagick x11-utils locales python3
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
