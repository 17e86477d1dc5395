#!/usr/bin/env bash
# Installs what building and testing tavox needs (Debian 12), skipping what
# is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev python3
  ghostscript fonts-ipafont-mincho fonts-ipafont-gothic poppler-utils poppler-data
  fontconfig libfontconfig-dev libharfbuzz-dev libdeflate-dev fonts-urw-base35 qpdf
  cups cups-client cups-ipp-utils libcups2-dev cups-filters dbus-daemon
  qt6-base-dev qt6-svg-dev qt6-pdf-dev qt6-tools-dev qt6-l10n-tools
  dpkg-dev file lintian desktop-file-utils groff nsis time
  clang-14 libclang-rt-14-dev
  mingw-w64 g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine wine64 fonts-wine googletest
  librsvg2-bin icoutils xvfb xdotool imagemagick
)

# A package counts as there once it is unpacked and configured, or left
# half-configured or waiting for its triggers by an interrupted or a
# running apt-get: installing it again would not help.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
    grep -qE '^(install|hold) ok (installed|half-configured|triggers-awaited|triggers-pending)$' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive

# apt-get, waiting while another apt-get or dpkg holds the package
# manager's lock: up to TAVOX_APT_LOCK_WAIT seconds (300), then it fails.
apt_get() {
  local deadline=$((SECONDS + ${TAVOX_APT_LOCK_WAIT:-300})) said= errors status
  while :; do
    status=0
    { errors=$("${sudo[@]}" apt-get "$@" 2>&1 1>&3 3>&-); } 3>&1 || status=$?  # its errors kept, its output shown
    [ -z "$errors" ] || echo "$errors" >&2
    [ "$status" -ne 0 ] || return 0
    grep -qE 'Could not get lock|Unable to (lock|acquire the dpkg frontend lock)' <<<"$errors" || return "$status"
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "The package manager's lock is still held after ${TAVOX_APT_LOCK_WAIT:-300} s: try again later." >&2
      return "$status"
    fi
    [ -n "$said" ] || echo "Waiting for the package manager's lock (another apt-get or dpkg holds it)..."
    said=1
    sleep 2
  done
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
