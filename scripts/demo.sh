#!/usr/bin/env bash
# The demo: installs what is missing, builds, makes a fresh data directory in
# demo/work with two sample drives (E, a plain drive, and F, a changer of two
# slots whose changer command is demo/changer.sh), runs the unattended check
# "quennet /C" there, shows the tables it wrote with dbfdump, and finds a file
# across the catalogues with quenfind.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh quennet korvett dbfdump quenfind

data="$root/demo/work"
bash demo/make-data-dir.sh "$data" build/tools/korvett/korvett
cd "$data"
dump="$root/build/tools/dbfdump/dbfdump"

echo "== The drives, as CTL/DRIVES records where each finds its disc"
grep -v '^#' CTL/DRIVES
echo
echo "== quennet /C in $data"
"$root/build/src/app/quennet" /C
echo
echo "== The changer table: the catalogue found in each drive and slot"
"$dump" CTL/_MDC.DBF
echo
echo "== The catalogued discs, each with its root listing"
"$dump" CTL/_CDNDX.DBF
for catalogue in DISKINFO/CD*.DBF; do
  echo
  echo "== $catalogue in the order of the scan"
  "$dump" "$catalogue"
done
echo
echo "== DISKINFO/CD000000.DBF in the order of its FILENAME tag"
"$dump" --tag FILENAME DISKINFO/CD000000.DBF
echo
echo "== quenfind 'readme*': where each README is, on which disc and in which drive"
"$root/build/tools/qfind/quenfind" 'readme*'
echo
echo "Run it again to see every disc verified:  (cd demo/work && ../../build/src/app/quennet /C)"
