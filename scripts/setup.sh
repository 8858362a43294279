#!/usr/bin/env bash
# Installs what building, testing and the demo need, when it is missing (Debian).
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format googletest libgtest-dev libgmock-dev
          python3 python3-dbf python3-dbfread libdbd-xbase-perl tmux locales tzdata
          libsqlite3-dev sqlite3 groff man-db bash-completion dpkg-dev lintian systemd
          pkg-config libarchive-dev libblkid-dev xorriso genisoimage udftools)
# The sanitizer runtimes of clang: the versioned package where the release
# has it, else the unversioned one that follows the default clang.
runtimes=(libclang-rt-14-dev libclang-rt-dev)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
need_runtime=1
for p in "${runtimes[@]}"; do
  installed "$p" && need_runtime=0
done
if [ ${#missing[@]} -gt 0 ] || [ $need_runtime -eq 1 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  # A package left half set up (an install stopped part-way, on a machine
  # that is used again) makes every later install refuse to start.
  if [ -n "$(dpkg --audit 2>/dev/null)" ]; then
    DEBIAN_FRONTEND=noninteractive $sudo_cmd dpkg --configure -a
  fi
  $sudo_cmd apt-get update -qq
  if [ $need_runtime -eq 1 ]; then
    for p in "${runtimes[@]}"; do
      if [ -n "$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v '(none)')" ]; then
        missing+=("$p")
        break
      fi
    done
  fi
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
