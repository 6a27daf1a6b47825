#!/usr/bin/env bash
# Installs what building, running and testing Vornak needs on Debian 12, and nothing when it is
# all there already. Runs apt through sudo when not root.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libbenchmark-dev
          g++-mingw-w64-i686 wine wine32:i386 wine64 fonts-wine xvfb locales)
# Wine takes a program's ANSI code page from its Unix locale; the list box tests run under these.
test_locales=(ja_JP.UTF-8 ru_RU.UTF-8)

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

missing_locales=()
for l in "${test_locales[@]}"; do
  # locale -a spells UTF-8 as utf8.
  locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8" || missing_locales+=("$l")
done

if [[ ${#missing[@]} -eq 0 && $need_i386 -eq 0 && ${#missing_locales[@]} -eq 0 ]]; then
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

if [[ $need_i386 -eq 1 ]]; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
if [[ ${#missing[@]} -gt 0 || $need_i386 -eq 1 ]]; then
  echo "install-deps: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [[ ${#missing_locales[@]} -gt 0 ]]; then
  echo "install-deps: generating the locales ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${sudo[@]}" locale-gen >/dev/null
fi
echo "install-deps: done"
