#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one
# is missing; costs one dpkg query otherwise.
set -euo pipefail

PACKAGES=(
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev qttools5-dev
  qttools5-dev-tools qt5-assistant libqt5help5 libusb-1.0-0-dev xvfb xauth
  socat umockdev libumockdev-dev cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev fonts-dejavu-core libqt5network5 qttranslations5-l10n
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages, and neither root nor sudo to install them. As root, run:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
