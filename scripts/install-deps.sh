#!/usr/bin/env bash
# Installs what building, running and testing Vornak needs on Debian 12, and nothing when it is
# all there already. Runs apt through sudo when not root.
set -euo pipefail

# strace watches the system calls of a save (tests/save).
# gcc-multilib, libc6-dev-i386 and lib32stdc++-12-dev let clang build the i386 sanitizer tree
# (clang -m32); its i386 sanitizer and libFuzzer runtimes come with libclang-rt-14-dev.
# nsis builds the per-user setup; the release check reads the setup's contents with p7zip's 7z.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libbenchmark-dev
          gcc-multilib libc6-dev-i386 lib32stdc++-12-dev
          g++-mingw-w64-i686 wine wine32:i386 wine64 fonts-wine xvfb python3 locales git
          strace nsis p7zip-full)
# The window tests also run under these locales (Japanese: ANSI code page 932, Russian: 1251).
test_locales=(ja_JP.UTF-8 ru_RU.UTF-8)

# Nothing is missing when neither the lists above nor the installed packages and locales have
# changed since the last check found everything: dpkg rewrites its status file, and locale-gen
# its archive, whenever they change. Then this costs a few milliseconds instead of a dpkg-query
# per package.
stamp=${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/vornak/install-deps.stamp
state_key() {
  echo "${packages[*]} | ${test_locales[*]} | $(stat -c %Y /var/lib/dpkg/status /usr/lib/locale/locale-archive 2>/dev/null | tr '\n' ' ')"
}
if [[ -f $stamp && $(<"$stamp") == "$(state_key)" ]]; then
  exit 0
fi
write_stamp() { mkdir -p "${stamp%/*}" 2>/dev/null && state_key >"$stamp" 2>/dev/null || true; }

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

# `locale -a` spells ja_JP.UTF-8 as ja_JP.utf8.
missing_locales=()
for l in "${test_locales[@]}"; do
  locale -a 2>/dev/null | grep -qx "${l%%.*}.utf8" || missing_locales+=("$l")
done

if [[ ${#missing[@]} -eq 0 && $need_i386 -eq 0 && ${#missing_locales[@]} -eq 0 ]]; then
  write_stamp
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

if [[ ${#missing[@]} -gt 0 || $need_i386 -eq 1 ]]; then
  echo "install-deps: installing ${missing[*]}"
  if [[ $need_i386 -eq 1 ]]; then
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [[ ${#missing_locales[@]} -gt 0 ]]; then
  echo "install-deps: generating the locales ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    # Debian's locale-gen builds the locales /etc/locale.gen lists without a comment mark.
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo[@]}" sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  # A machine without the locale data still builds and tests: those window tests say they skip.
  if ! "${sudo[@]}" locale-gen >/dev/null; then
    echo "install-deps: locale-gen failed; the tests under ${missing_locales[*]} will be skipped" >&2
    # No stamp: the next run tries again.
    echo "install-deps: done"
    exit 0
  fi
fi
write_stamp
echo "install-deps: done"
