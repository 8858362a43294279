#!/usr/bin/env bash
# "quennet /C" killed with SIGKILL at random moments while it writes the
# library: while a disc is catalogued again (its rows replaced), and while
# catalogues are imported into a new library. After every kill the library
# opens, passes SQLite's integrity check, and holds each disc whole or not at
# all: a disc row's file count is the number of its file rows, no row
# belongs to a disc without a disc row (nor a name pack), the packs hold
# every row of their disc, every list of the name index belongs to a run,
# and a disc with full rows has every file of the disc. The run after the last kill completes the library.
# usage: killed_library.sh QUENNET KORVETT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/killed_prelude.sh"
make_data_folder "Folder with a longer name %03d" "File number %05d of the disc.dat"

library_whole() {
  [ -e LIBRARY.DB ] || return 0
  /usr/bin/python3 - "$files" <<'PY'
import sqlite3, sys
files = int(sys.argv[1])
db = sqlite3.connect("LIBRARY.DB")
assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
tables = {r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
if "disc" in tables:
    for catalogue, count, complete in db.execute("SELECT catalogue, files, complete FROM disc").fetchall():
        rows = db.execute("SELECT count(*) FROM file WHERE disc = ? AND is_dir = 0", (catalogue,)).fetchone()[0]
        assert rows == count == files, (catalogue, count, rows, complete)
        rows = db.execute("SELECT count(*) FROM file WHERE disc = ?", (catalogue,)).fetchone()[0]
        packed = db.execute("SELECT total(rows) FROM name_pack WHERE disc = ?", (catalogue,)).fetchone()[0]
        assert rows == packed, (catalogue, rows, packed)
    for table in ("file", "name_pack"):
        stray = db.execute("SELECT count(*) FROM %s WHERE disc NOT IN (SELECT catalogue FROM disc)" % table).fetchone()[0]
        assert stray == 0, (table, stray)
    stray = db.execute("SELECT count(*) FROM name_gram WHERE key >> 24 NOT IN (SELECT run FROM name_run)").fetchone()[0]
    assert stray == 0, ("name_gram", stray)
PY
}

# One whole run first, to learn how long a scan takes; the kills are spread
# over that time with a random offset.
start=$(date +%s%N)
"$quennet" /C > "$work/timing.txt" 2>&1 < /dev/null
scan_ms=$(( ($(date +%s%N) - start) / 1000000 ))
rm -f LIBRARY.DB LIBRARY.DB-wal LIBRARY.DB-shm
start=$(date +%s%N)
"$quennet" /C > "$work/timing.txt" 2>&1 < /dev/null
import_ms=$(( ($(date +%s%N) - start) / 1000000 ))

fail=0
for round in 1 2 3 4 5 6 7 8; do
  if [ $((round % 2)) = 1 ]; then
    rm -f DISKINFO/CD000000.DBF DISKINFO/CD000000.CDX  # catalogued again: rows replaced
    span=$scan_ms
  else
    rm -f LIBRARY.DB LIBRARY.DB-wal LIBRARY.DB-shm    # a new library: the catalogue imported
    span=$import_ms
  fi
  "$quennet" /C > "$work/run$round.txt" 2>&1 < /dev/null &
  pid=$!
  delay_ms=$(( span * ((round + 1) / 2) / 5 + RANDOM % (span / 5 + 1) ))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! library_whole; then echo "round $round: the library is not whole"; fail=1; fi
done
echo "a scan takes ${scan_ms} ms, an import ${import_ms} ms"

"$quennet" /C > "$work/final.txt" 2>&1 < /dev/null
library_whole || { echo "final run: the library is not whole"; fail=1; }
discs=$(/usr/bin/python3 -c "import sqlite3; print(sqlite3.connect('LIBRARY.DB').execute('SELECT count(*) FROM disc').fetchone()[0])")
[ "$discs" = 1 ] || { echo "final run: $discs discs in the library, want 1"; fail=1; }
exit $fail
