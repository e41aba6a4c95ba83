#!/usr/bin/env bash
# Installs the Debian 12 packages TivraManager needs to build, run and test.
# The one list of packages lives here; re-running it is harmless.
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-charts-dev libqt6svg6 libqt6opengl6-dev libxkbcommon-dev libgl-dev libvulkan-dev
  firebird-dev firebird3.0-server-core firebird3.0-utils
  libcurl4-openssl-dev zlib1g-dev
  libqpdf-dev qpdf libxlsxwriter-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-wine
)
RUN_PACKAGES=( xvfb xauth xdg-utils )
TEST_PACKAGES=(
  firebird3.0-server
  python3 python3-aiosmtpd
  dovecot-core dovecot-pop3d
  openssl ca-certificates poppler-utils unzip
)

want=( "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" )
if [[ "${1:-}" == "--test" ]]; then
  want+=( "${TEST_PACKAGES[@]}" )
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=( "$p" )
  fi
done

if (( ${#missing[@]} )); then
  export DEBIAN_FRONTEND=noninteractive
  # Packages must not try to start services: there is no init system here.
  printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
  rm -f /usr/sbin/policy-rc.d
fi
