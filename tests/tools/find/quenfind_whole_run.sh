#!/usr/bin/env bash
# quenfind over catalogues that the program itself wrote: korvett makes the
# control tables, "quennet /C" catalogues two discs (drives E and F), and
# quenfind searches them: first through the library the check wrote (full
# names), then, with the library gone, through the catalogues (cut names):
# readable and CSV output, exit statuses, a broken catalogue skipped, a
# folder that is no data directory.
set -euo pipefail
quennet=$(realpath "$1")
korvett=$(realpath "$2")
quenfind=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

make_file() {  # path, content, date
  mkdir -p "$(dirname "$1")"
  printf '%s' "$2" > "$1"
  touch -d "$3 12:00:00" "$1"
}
make_file "$work/e/README.TXT" "1234567" 1994-03-15
make_file "$work/e/DOCS/readme.txt" "12" 1995-01-02
make_file "$work/e/DOCS/A,B.TXT" "1" 1996-02-03
make_file "$work/e/SAY \"HI\".TXT" "123" 1997-03-04
make_file "$work/e/VERYLONGFILENAME.DOC" "12345" 1998-04-05
make_file "$work/e/café.txt" "1234" 1999-05-06
make_file "$work/f/DATA/README.TXT" "123456789" 2000-06-07
make_file "$work/f/SETUP.EXE" "12" 2001-07-08

"$korvett" --drive E --drive F "$work/data" > /dev/null
(cd "$work/data" && QUENNET_DRIVE_E="$work/e" QUENNET_DRIVE_F="$work/f" "$quennet" /C < /dev/null > "$work/check.log")

fail=0
check() { if [ "$2" != "$3" ]; then printf '%s:\n got: %s\nwant: %s\n' "$1" "$2" "$3"; fail=1; fi; }
run() {  # directory, arguments...: sets out, err, status
  local dir=$1
  shift
  set +e
  (cd "$dir" && "$quenfind" "$@" > "$work/out" 2> "$work/err")
  status=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run "$work/data" readme.txt
check "readme.txt: status" "$status" 0
check "readme.txt: output" "$out" "Catalogue    Seen            Size Date       Path and name
CD000000.DBF E:                 7 1994-03-15 \\README.TXT
CD000000.DBF E:                 2 1995-01-02 \\DOCS\\readme.txt
CD000001.DBF F:                 9 2000-06-07 \\DATA\\README.TXT
3 matches on 2 discs"
check "readme.txt: errors" "$err" ""

run "$work/data" --csv --case 'S*'
check "CSV: status" "$status" 0
check "CSV: output" "$out" "$(printf 'catalogue,drive,disc,file,size,date,label\r\nCD000000.DBF,E,0,"\\SAY ""HI"".TXT",3,1997-03-04,\r\nCD000001.DBF,F,0,\\SETUP.EXE,2,2001-07-08,\r')"

run "$work/data" --csv '*,*'
check "CSV comma: output" "$out" "$(printf 'catalogue,drive,disc,file,size,date,label\r\nCD000000.DBF,E,0,"\\DOCS\\A,B.TXT",1,1996-02-03,\r')"

run "$work/data" VERYLONGFILENAME.DOC
check "full name: output" "$(sed -n 2p "$work/out")" "CD000000.DBF E:                 5 1998-04-05 \\VERYLONGFILENAME.DOC"
run "$work/data" '*FILENAME*'
check "words past the twelfth character: output" "$(sed -n 2p "$work/out")" \
  "CD000000.DBF E:                 5 1998-04-05 \\VERYLONGFILENAME.DOC"
run "$work/data" --disc CD000001.DBF
check "one disc's tree" "$(sed '1d;$d' "$work/out" | awk '{print $NF}')" "\\DATA\\
\\SETUP.EXE
\\DATA\\README.TXT"

run "$work/data" 'CAFÉ.*'
check "UTF-8: output" "$(sed -n 2p "$work/out")" "CD000000.DBF E:                 4 1999-05-06 \\café.txt"
LC_ALL=C run "$work/data" '*.txt'
check "ASCII look-alikes" "$(grep caf "$work/out")" "CD000000.DBF E:                 4 1999-05-06 \\cafe.txt"

run "$work/data" -p '/docs/*'
check "by path: status" "$status" 0
check "by path: lines" "$(grep -c DOCS "$work/out")" 2

run "$work/data" NOSUCH.TXT
check "no match: status" "$status" 1
check "no match: output" "$(tail -n 1 "$work/out")" "0 matches on 0 discs"

run "$work" README.TXT
check "no data directory: status" "$status" 2
check "no data directory: message" "$err" "quenfind: the control directory CTL is missing"

# The check leaves the name lists' mirror beside the library, of the
# library's state, and quenfind takes the names from it: a name changed in
# the mirror alone (as long as before, so that the file still holds
# together) is what it finds. Deleted, the mirror is written again by the
# next check, and meanwhile the library answers alone.
mirror_of() {  # prints whether LIBRARY.NAM records the library's names_version
  python3 - "$work/data" <<'EOF'
import sqlite3, struct, sys
folder = sys.argv[1]
version = sqlite3.connect(folder + '/LIBRARY.DB').execute(
    "SELECT value FROM meta WHERE key = 'names_version'").fetchone()[0]
data = open(folder + '/LIBRARY.NAM', 'rb').read()
print('the library' if data[:8] == b'QNMIRR02' and struct.unpack('<q', data[8:16])[0] == version else 'another')
EOF
}
check "mirror: written by the check" "$(mirror_of)" "the library"
python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); open(sys.argv[1] + '.x', 'wb').write(d.replace(b'SETUP.EXE', b'SETUP.EXX'))" \
  "$work/data/LIBRARY.NAM"
mv "$work/data/LIBRARY.NAM.x" "$work/data/LIBRARY.NAM"
run "$work/data" SETUP.EXX
check "mirror: the names read from it" "$(sed -n 2p "$work/out")" "CD000001.DBF F:                 2 2001-07-08 \\SETUP.EXX"
rm "$work/data/LIBRARY.NAM"
run "$work/data" SETUP.EX?
check "mirror deleted: the library's names" "$(sed -n 2p "$work/out")" "CD000001.DBF F:                 2 2001-07-08 \\SETUP.EXE"
(cd "$work/data" && QUENNET_DRIVE_E="$work/e" QUENNET_DRIVE_F="$work/f" "$quennet" /C < /dev/null > "$work/check2.log")
check "mirror: written again by the next check" "$(mirror_of)" "the library"

# Without the library every disc is searched in its catalogue.
rm "$work/data/LIBRARY.DB"
run "$work/data" VERYLONGFILENAME.DOC
check "cut name: output" "$(sed -n 2p "$work/out")" "CD000000.DBF E:                 5 1998-04-05 \\VERYLONGFILE"
run "$work/data" 'CAFÉ.*'
check "UTF-8 by catalogue: output" "$(sed -n 2p "$work/out")" "CD000000.DBF E:                 4 1999-05-06 \\café.txt"

rm "$work/data/DISKINFO/CD000001.CDX"
run "$work/data" README.TXT
check "broken catalogue: status" "$status" 2
check "broken catalogue: matches" "$(tail -n 1 "$work/out")" "2 matches on 1 disc"
check "broken catalogue: message" "$err" \
  "quenfind: DISKINFO\\CD000001.DBF: its index is missing (No such file or directory); skipped"
run "$work/data" NOSUCH.TXT
check "broken catalogue, no match: status" "$status" 2
check "broken catalogue, no match: output" "$(tail -n 1 "$work/out")" "0 matches on 0 discs"

run "$work/data"
check "usage: status" "$status" 2
check "usage: first line" "$(head -n 1 "$work/err")" "quenfind: no PATTERN given"
exit $fail
