#!/usr/bin/env bash
# Installs what building and testing tavox needs (Debian 12), skipping what
# is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev python3
  ghostscript fonts-ipafont-mincho fonts-ipafont-gothic poppler-utils poppler-data
  fontconfig libfontconfig-dev
  cups cups-client cups-ipp-utils libcups2-dev cups-filters dbus-daemon
  qt6-base-dev qt6-svg-dev qt6-pdf-dev
  dpkg-dev file lintian desktop-file-utils groff nsis
  clang-14 libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine wine64 googletest
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
