#!/usr/bin/env bash
# "quennet /C" killed with SIGKILL at random moments of a large scan, several
# times. After every kill the control tables still read cleanly and no
# catalogue stands under its own name unless it is complete; the next check
# that runs to its end completes the catalogue, under the name the disc was
# registered with.
# usage: killed_scan.sh QUENNET KORVETT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/killed_prelude.sh"
make_data_folder "D%03d" "F%05d.DAT"

tables_read_cleanly() {
  /usr/bin/python3 - "$files" <<'PY'
import dbfread, os, sys
for name in ("CTL/_GSET.DBF", "CTL/_MDC.DBF", "CTL/_CDNDX.DBF"):
    list(dbfread.DBF(name))
discs = list(dbfread.DBF("CTL/_CDNDX.DBF"))
assert len(discs) <= 1, discs
for d in discs:
    assert d["NDXFILE"] == "CD000000.DBF" and len(d["ROOTDIR"]) > 0, d
if os.path.exists("DISKINFO/CD000000.DBF"):
    assert len(dbfread.DBF("DISKINFO/CD000000.DBF")) == int(sys.argv[1]), "an incomplete catalogue under its own name"
PY
}

# One whole run first, to learn how long a scan takes; the kills are spread
# over that time with a random offset.
start=$(date +%s%N)
"$quennet" /C > "$work/timing.txt" 2>&1 < /dev/null
scan_ms=$(( ($(date +%s%N) - start) / 1000000 ))

fail=0
cut_short=0
for round in 1 2 3 4 5 6; do
  rm -f DISKINFO/CD000000.DBF DISKINFO/CD000000.CDX
  "$quennet" /C > "$work/run$round.txt" 2>&1 < /dev/null &
  pid=$!
  delay_ms=$(( scan_ms * round / 7 + RANDOM % (scan_ms / 7 + 1) ))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -e DISKINFO/~CD000000.DBF ] && cut_short=$((cut_short + 1))
  if ! tables_read_cleanly; then echo "round $round: the tables do not read cleanly"; fail=1; fi
done
echo "a scan takes ${scan_ms} ms; $cut_short of 6 kills met an unfinished catalogue"
[ "$cut_short" -gt 0 ] || { echo "no kill landed inside a scan"; fail=1; }

status=0
"$quennet" /C > "$work/final.txt" 2>&1 < /dev/null || status=$?
[ "$status" = 0 ] || { echo "final run: exit status $status"; fail=1; }
tables_read_cleanly || { echo "final run: the tables do not read cleanly"; fail=1; }
count=$(perl -MXBase -e '$t = XBase->new("DISKINFO/CD000000.DBF") or die;
  $c = $t->prepare_select_with_index(["DISKINFO/CD000000.CDX", "FILENAME"]) or die;
  $n = 0; $n++ while $c->fetch; print $n')
[ "$count" = "$files" ] || { echo "final catalogue: $count keys in its tag, want $files"; fail=1; }
leftovers=$(ls DISKINFO | grep -v '^CD000000\.\(DBF\|CDX\)$' || true)
[ -z "$leftovers" ] || { echo "left in DISKINFO: $leftovers"; fail=1; }
highndx=$(/usr/bin/python3 -c "import dbfread; print(list(dbfread.DBF('CTL/_GSET.DBF'))[0]['HIGHNDX'])")
[ "$highndx" = 1 ] || { echo "HIGHNDX $highndx, want 1"; fail=1; }
exit $fail
