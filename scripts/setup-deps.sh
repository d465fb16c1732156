#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, but only
# those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgtest-dev libbenchmark-dev
  libcfitsio-dev                 # Kepler and TESS light-curve FITS files
  libnlopt-dev libnlopt-cxx-dev  # bound-constrained minimisers of the fit
  libopenmpi-dev openmpi-bin     # searches split over MPI ranks
  fonts-liberation2      # metric-compatible stand-in for the window's Arial
  fontconfig
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  # A fresh machine may have no package lists yet.
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
