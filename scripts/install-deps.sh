#!/usr/bin/env bash
# Installs what building, running and testing Vornak needs on Debian 12, and nothing when it is
# all there already. Runs apt through sudo when not root.
set -euo pipefail

# gcc-multilib, libc6-dev-i386 and lib32stdc++-12-dev let clang build the i386 sanitizer tree
# (clang -m32); its i386 sanitizer and libFuzzer runtimes come with libclang-rt-14-dev.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libbenchmark-dev
          gcc-multilib libc6-dev-i386 lib32stdc++-12-dev
          g++-mingw-w64-i686 wine wine32:i386 wine64 fonts-wine xvfb python3)

missing=()
for p in "${packages[@]}"; do
  # dpkg-query names multiarch packages with their architecture; plain names match the native one.
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
if ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
  need_i386=1
else
  need_i386=0
fi

if [[ ${#missing[@]} -eq 0 && $need_i386 -eq 0 ]]; then
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get not found; install these by hand: ${missing[*]}" >&2
  exit 1
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: not root and no sudo; install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
if [[ $need_i386 -eq 1 ]]; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
echo "install-deps: done"
