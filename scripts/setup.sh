#!/usr/bin/env bash
# Installs the Debian packages that Quillery builds and tests with, and nothing else.
# Quiet and quick when everything is already there. "setup.sh fuzz" adds clang and its libFuzzer runtime;
# "setup.sh bench" the mail indexers the import benchmark runs beside.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev
    libsqlite3-dev libssl-dev
    libgtest-dev libgmock-dev
)
# `setup.sh fuzz`: the compiler and runtime of libFuzzer too, for make fuzz only.
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi
# `setup.sh bench`: the peers of the import benchmark, for make bench only.
if [ "${1:-}" = bench ]; then
    packages+=(notmuch maildir-utils mairix libxapian-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
