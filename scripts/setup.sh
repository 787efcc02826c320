#!/usr/bin/env bash
# Installs, when missing, every Debian package the build, the tests and the benchmark need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libgtest-dev
  libssl-dev openssl
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libicu-dev
  xvfb xauth openbox wmctrl xdotool x11-utils imagemagick
  fonts-noto-cjk python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
