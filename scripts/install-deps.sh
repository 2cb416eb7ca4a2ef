#!/usr/bin/env bash
# Installs whatever the build, the console and the tests need and is missing,
# from the distribution's packages (Debian 12 / Ubuntu 22.04 or later).
# With package names as arguments, installs those instead (the Windows and
# package checks name what only they need).
set -euo pipefail

packages=("$@")
[ $# -gt 0 ] || packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-connectivity-dev qt6-multimedia-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libeigen3-dev libkissfft-dev libsndfile1-dev
  clang libclang-rt-dev
  qt6-translations-l10n
  fonts-noto-cjk fonts-dejavu-core fonts-material-design-icons-iconfont
  xvfb xauth dbus python3 python3-dbus python3-dbusmock python3-gi
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
