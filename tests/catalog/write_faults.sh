#!/usr/bin/env bash
# "quennet /C" writing a catalogue that does not fit: on a small file system
# (a size-limited tmpfs, as root) and under a file size limit (ulimit -f,
# where SIGXFSZ must not kill the run). Each run ends with its reason in words
# and exit status 0, leaves no catalogue and no unfinished file behind, and
# the next check, with room again, catalogues the disc whole (read back with
# an independent reader).
# usage: write_faults.sh QUENNET KORVETT SOURCE_DIR
set -euo pipefail
quennet=$(realpath "$1")
korvett=$(realpath "$2")
work=$(mktemp -d)
mounted=""
cleanup() {
  cd /
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A disc of 4000 files in one directory below a small root (the root listing,
# kept in the control tables, stays small): its catalogue needs about 270 KB.
files=4000
mkdir -p "$work/disc/FILES"
(cd "$work/disc/FILES" && for i in $(seq 1 $((files - 1))); do : > "F$i.TXT"; done && : > ../README.TXT)
export QUENNET_DRIVE_E="$work/disc"

fail=0
check() { if [ "$2" != "$3" ]; then echo "$1: got '$2', want '$3'"; fail=1; fi; }

# run_check NAME [LIMIT]: one check in the current data directory, standard
# output a file, under a file size limit of LIMIT KB when given.
run_check() {
  local status=0
  if [ -n "${2:-}" ]; then
    bash -c "ulimit -f $2; exec '$quennet' /C" > "$work/$1.log" 2>&1 < /dev/null || status=$?
  else
    "$quennet" /C > "$work/$1.log" 2>&1 < /dev/null || status=$?
  fi
  check "$1: exit status" "$status" 0
}

# expect_unfinished NAME REASON: the check ended on REASON and left nothing.
expect_unfinished() {
  check "$1: last line" "$(tail -n 1 "$work/$1.log")" "Aborting: cannot write DISKINFO\\CD000000.DBF: $2"
  if grep -q '~CD' "$work/$1.log"; then echo "$1: the temporary name reached the log"; fail=1; fi
  check "$1: files left in DISKINFO" "$(ls -A DISKINFO)" ""
}

# expect_whole NAME: the check catalogued the disc, every file in it.
expect_whole() {
  if grep -q 'Aborting\|verified' "$work/$1.log"; then echo "$1: not catalogued anew:"; cat "$work/$1.log"; fail=1; fi
  check "$1: records" "$(/usr/bin/python3 -c "
import dbfread
print(len(list(dbfread.DBF('DISKINFO/CD000000.DBF'))), len(list(dbfread.DBF('CTL/_CDNDX.DBF'))))")" "$files 1"
}

# A small file system as the data directory (root only).
if [ "$(id -u)" = 0 ] && mkdir -p "$work/small" && mount -t tmpfs -o size=128k tmpfs "$work/small" 2>/dev/null; then
  mounted="$work/small"
  "$korvett" --drive E "$work/small" > /dev/null
  cd "$work/small"
  run_check full
  expect_unfinished full "No space left on device"
  mount -o remount,size=16m "$work/small"
  run_check roomy
  expect_whole roomy
  cd /
else
  echo "note: the small file system part needs root and tmpfs; skipped"
fi

# A file size limit of 64 KB: the catalogue's write fails with EFBIG.
"$korvett" --drive E "$work/limited" > /dev/null
cd "$work/limited"
run_check limited 64
expect_unfinished limited "File too large"
run_check unlimited
expect_whole unlimited
exit $fail
