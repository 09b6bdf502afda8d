#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on Debian 12.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake make g++ python3
  clang-format  # tools/check-format: the house layout, checked on every run
  e2fsprogs  # chattr: immutable files for the read-only tests (root does not heed missing write bits)
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  libz-mingw-w64-dev zlib1g-dev
  libgtest-dev googletest
  wine wine32:i386
  fonts-wine  # Wine's own fonts: "MS Sans Serif" for the layouts, Marlett for the title-bar buttons
  xvfb xauth
  # fuzzing and sanitizers of the native build
  clang libclang-rt-14-dev
  # the 32-bit x86 fuzz tree (clang -m32): i386 C and C++ libraries and zlib;
  # libclang-rt-14-dev above holds the i386 fuzzer and sanitizer runtimes
  libc6-dev-i386 lib32stdc++-12-dev zlib1g-dev:i386
  # independent tools used by tests to cross-check our archives
  7zip file
  # independent ZIP writers whose archives the engine is held against
  zip libarchive-tools
)

missing=()
for p in "${packages[@]}"; do
  case "$p" in \#*) continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${missing[*]}"
