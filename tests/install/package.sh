#!/usr/bin/env bash
# The Debian package: built by cpack from the build directory, its contents
# and control fields read back, checked by lintian, installed into a
# throwaway root and run from there; when run as root (as CI is), also
# installed on this machine with apt-get, run from /usr/bin and removed again.
# Usage: package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup.sh installs it"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "$*"; fail=1; }

# Built beside the build tree, not in it, so that nothing is left behind.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/quennet_*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "cpack made no single quennet_*.deb"
  ls "$work/out"
  exit 1
fi
deb=${debs[0]}

# Contents: the files, their modes and owners.
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort -k3)
want=$(sort -k3 <<'LIST'
-rwxr-xr-x root/root ./usr/bin/quennet
-rwxr-xr-x root/root ./usr/bin/korvett
-rwxr-xr-x root/root ./usr/bin/quenfind
-rwxr-xr-x root/root ./usr/bin/dbfdump
-rw-r--r-- root/root ./usr/share/man/man1/quennet.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/korvett.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/quenfind.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/dbfdump.1.gz
-rw-r--r-- root/root ./usr/share/man/man5/quennet-data.5.gz
-rw-r--r-- root/root ./usr/share/bash-completion/completions/quennet
-rw-r--r-- root/root ./usr/share/bash-completion/completions/korvett
-rw-r--r-- root/root ./usr/share/bash-completion/completions/quenfind
-rw-r--r-- root/root ./usr/share/bash-completion/completions/dbfdump
-rw-r--r-- root/root ./usr/lib/systemd/system/quennet-check@.service
-rw-r--r-- root/root ./usr/lib/systemd/system/quennet-check@.timer
-rw-r--r-- root/root ./usr/share/doc/quennet/README.md
-rw-r--r-- root/root ./usr/share/doc/quennet/copyright
-rw-r--r-- root/root ./usr/share/doc/quennet/changelog.gz
LIST
)
[ "$got" = "$want" ] || problem "package contents (<) against expected (>):
$(diff <(echo "$got") <(echo "$want"))"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = quennet ] || problem "Package: $(dpkg-deb -f "$deb" Package)"
version=$(dpkg-deb -f "$deb" Version)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || problem "Version: $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || problem "Architecture"

# Depends names the package of every shared library a program needs itself
# (its NEEDED entries); what those libraries need comes with their packages.
owner() {
  local path p found
  for path in "$1" "$(realpath "$1")"; do
    for p in "$path" "/usr$path" "${path#/usr}"; do
      found=$(dpkg-query -S "$p" 2>/dev/null | head -n1 | cut -d: -f1)
      [ -n "$found" ] && { echo "$found"; return 0; }
    done
  done
  return 1
}
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || problem "Depends is empty"
# The package names alone, one a line: "libc6 (>= 2.34), a | b" gives libc6, a, b.
depends_names=$(sed -E 's/ *\([^)]*\)//g; s/ *[|,] */\n/g' <<<"$depends")
dpkg-deb -x "$deb" "$work/extracted"
for program in "$work"/extracted/usr/bin/*; do
  needed=$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
  for library in $(ldd "$program" | awk -v needed="$needed" '
      BEGIN { n = split(needed, names, "\n"); for (i = 1; i <= n; i++) direct[names[i]] = 1 }
      $3 ~ /^\// && ($1 in direct) {print $3}'); do
    package=$(owner "$library") || { problem "$(basename "$program"): no package owns $library"; continue; }
    grep -qxF "$package" <<<"$depends_names" ||
      problem "$(basename "$program") needs $library of $package, which Depends ($depends) leaves out"
  done
done

# libarchive, which reads disc images, is loaded when first needed, not
# linked: its package is named all the same.
# awk reads to the end: leaving early could end ldconfig by SIGPIPE, which
# pipefail and set -e would take for this script's failure, silently.
archive=$(ldconfig -p | awk '$1 ~ /^libarchive\.so\.[0-9]+$/ && !found {print $NF; found = 1}')
if [ -z "$archive" ]; then
  problem "no libarchive.so.N known to the dynamic loader"
else
  package=$(owner "$archive") || problem "no package owns $archive"
  [ -z "$package" ] || grep -qxF "$package" <<<"$depends_names" ||
    problem "Depends ($depends) leaves out $package, which reads disc images"
fi

# lintian: no error (warnings and notes are shown, not failed).
if ! lintian --fail-on error --allow-root --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  problem "lintian: $(grep -E '^E:' "$work/lintian.log" || cat "$work/lintian.log")"
fi

# A throwaway root: dpkg's own install, without the system's packages.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1; then
  line=$("$root/usr/bin/quennet" --version) || true
  [ "$line" = "quennet (Quennet) $version" ] || problem "the package's quennet --version: '$line'"
  dpkg --root="$root" -r quennet >>"$work/dpkg.log" 2>&1 || problem "dpkg -r in the throwaway root: $(cat "$work/dpkg.log")"
  left=$(find "$root" -not -path "$root/var/*" -type f)
  [ -z "$left" ] || problem "left after removal: $left"
else
  problem "dpkg -i in the throwaway root: $(cat "$work/dpkg.log")"
fi

# This machine, as a user installs it: apt-get resolves the dependencies.
if [ "$(id -u)" = 0 ]; then
  # One test run at a time installs and removes the package.
  exec 9>/var/lock/quennet-package-test.lock
  flock 9
  if dpkg-query -W -f='${Status}' quennet 2>/dev/null | grep -q "install ok installed"; then
    echo "note: quennet is installed on this machine already; it is left alone"
  elif DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1; then
    line=$(/usr/bin/quennet --version) || true
    [ "$line" = "quennet (Quennet) $version" ] || problem "installed /usr/bin/quennet --version: '$line'"
    man -w quenfind >/dev/null 2>&1 || problem "man finds no quenfind page after the install"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=300 quennet >>"$work/apt.log" 2>&1 ||
      problem "apt-get remove: $(tail -n 5 "$work/apt.log")"
    [ ! -e /usr/bin/quennet ] || problem "/usr/bin/quennet is still there after the removal"
  else
    problem "apt-get install: $(tail -n 20 "$work/apt.log")"
  fi
else
  # Without root: apt-get only works out whether the dependencies can be met.
  apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || problem "apt-get --simulate: $(tail -n 20 "$work/apt.log")"
fi
exit $fail
