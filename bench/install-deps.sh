#!/usr/bin/env bash
# The benchmark's own Debian packages: the peers it races and the tools that
# time them. The product's build never needs any of these.
set -euo pipefail
packages=(
  hyperfine          # optional cross-check of single tools (bench/README.md)
  libarchive-tools   # bsdtar
  7zip               # 7zz
  minizip            # miniunzip
  unzip              # Info-ZIP unzip
  python3            # the driver, the archive maker and the zipfile peer
  time               # /usr/bin/time -v for peak memory by hand
  libdeflate-dev     # the decoder's floor: the fastest known deflate decoder, one-shot
  cmake g++ zlib1g-dev
  # the decoder race in 32-bit code (bench/i686-linux.cmake), against 32-bit libdeflate
  g++-multilib libdeflate-dev:i386 zlib1g-dev:i386
)
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
