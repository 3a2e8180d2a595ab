#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, and nothing when they
# are all there already. apt-get as root, sudo otherwise. Arguments name further packages
# (the benchmark and fuzz scripts pass theirs).
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config binutils
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl-dev
    libcurl4-openssl-dev
    dbus-daemon openssl xdg-utils procps fonts-dejavu-core
    python3
    "$@"
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    SUDO=()
else
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
