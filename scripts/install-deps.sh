#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the project need.
# Quick when they are all there already; otherwise one apt-get update and one install.
set -euo pipefail

packages=(
  cmake make g++ pkg-config time
  libgtest-dev libgmock-dev googletest libbenchmark-dev libssl-dev openssl
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix
  wine wine64 fonts-wine xvfb xauth x11-utils imagemagick fonts-wqy-microhei locales
  git python3 nsis dpkg-dev file lintian man-db bash-completion unzip xdotool xclip
  desktop-file-utils procps python3-fonttools parallel
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The editor and its tests run under a Chinese locale, so Wine's own dialogs speak Chinese.
if ! locale -a 2>/dev/null | grep -qx 'zh_CN.utf8'; then
  echo "generating the zh_CN.UTF-8 locale" >&2
  $sudo sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
