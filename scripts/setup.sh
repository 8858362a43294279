#!/usr/bin/env bash
# Installs what building, testing and the demo need, when it is missing (Debian).
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev
          python3 python3-dbf python3-dbfread libdbd-xbase-perl tmux locales tzdata
          libsqlite3-dev sqlite3 groff man-db bash-completion dpkg-dev lintian systemd
          pkg-config libarchive-dev libblkid-dev xorriso genisoimage udftools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
