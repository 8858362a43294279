#!/usr/bin/env bash
# "quennet /C" as a scheduled job (standard output a file) over the demo's
# data directory: a plain drive and a changer of two slots switched by the
# bundled changer. The transcript of the whole run is compared as text, twice:
# the first run catalogues the three discs, the second finds them verified.
# Exit status 0 both times; the catalogues are read back with an independent reader.
# Then a changer command that writes to its output and its error stream.
# usage: transcript_run.sh QUENNET KORVETT SOURCE_DIR
set -euo pipefail
quennet=$(realpath "$1")
korvett=$(realpath "$2")
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$source_dir/demo/make-data-dir.sh" "$work/data" "$korvett"
cd "$work/data"

# The "Indexing " lines of a disc in the order the directory search meets
# the directories (ls -U: the directory's own order), dot-directories left out.
indexing() {  # indexing HOST_DIR PROGRAM_PATH
  printf 'Indexing %s\n' "$2"
  local name
  while IFS= read -r name; do
    [[ "$name" == .* ]] && continue
    if [ -d "$1/$name" ]; then indexing "$1/$name" "$2$name\\"; fi
  done < <(ls -U -A "$1")
}

{
  printf '\n\nChecking disk changers...\n'
  printf 'Checking drive E:\n'
  indexing discs/PLAIN 'E:\'
  printf 'Checking drive F: Disk 1\n'
  indexing discs/SLOT1 'F:\'
  printf 'Checking drive F: Disk 2\n'
  indexing discs/SLOT2 'F:\'
} > "$work/want1"
printf '\n\nChecking disk changers...\nChecking drive E: - verified.\nChecking drive F: Disk 1 - verified.\nChecking drive F: Disk 2 - verified.\n' > "$work/want2"

fail=0
for run in 1 2; do
  status=0
  "$quennet" /C > "$work/got$run" 2>&1 < /dev/null || status=$?
  [ "$status" = 0 ] || { echo "run $run: exit status $status"; fail=1; }
  if ! diff -u "$work/want$run" "$work/got$run"; then echo "run $run: transcript differs"; fail=1; fi
done

# Each slot's catalogue holds its own disc; the changer left slot 2 in place.
got=$(/usr/bin/python3 -c "
import dbfread
for n in ('CD000000', 'CD000001', 'CD000002'):
    print(n, sorted(r['FILENAME'] for r in dbfread.DBF('DISKINFO/%s.DBF' % n)))
print([(r['DRIVELTR'], r['DISKNUM'], r['NDXFILE']) for r in dbfread.DBF('CTL/_MDC.DBF')])
print(list(dbfread.DBF('CTL/_GSET.DBF'))[0]['HIGHNDX'])")
want="CD000000 ['.notes', 'BIG.ISO', 'CHAPTER1.TXT', 'CHAPTER2.TXT', 'DEEP.TXT', 'INSTALL.BAT', 'MANUAL.TXT', 'README.TXT']
CD000001 ['IMG_0001.JPG', 'IMG_0002.JPG', 'README.TXT']
CD000002 ['README.TXT', 'TRACK01.WAV', 'TRACK02.WAV', 'TRACKS.TXT']
[('E', 0, 'CD000000.DBF'), ('F', 1, 'CD000001.DBF'), ('F', 2, 'CD000002.DBF')]
3"
if [ "$got" != "$want" ]; then printf 'tables:\n%s\nwant:\n%s\n' "$got" "$want"; fail=1; fi
[ "$(readlink drives/F)" = "../discs/SLOT2" ] || { echo "the changer did not run"; fail=1; }

# A changer command that talks: its output and messages stand on lines of
# their own in a log taken with 2>&1, and the progress line goes on after
# them; with its messages logged apart, the log is as for a quiet command.
"$korvett" --command 'echo switching to %DISKNUM% >&2; echo changer %DRIVE%' --changer J:2 "$work/talk" > /dev/null
mkdir -p "$work/talkdisc/DOCS"
echo x > "$work/talkdisc/DOCS/A.TXT"
cd "$work/talk"
export QUENNET_DRIVE_J="$work/talkdisc"
printf '\n\nChecking disk changers...\nChecking drive J: Disk 1\nchanger J\nswitching to 1\nChecking drive J: Disk 1\nIndexing J:\\\nIndexing J:\\DOCS\\\nChecking drive J: Disk 2\nchanger J\nswitching to 2\nChecking drive J: Disk 2 - verified.\n' > "$work/want-talk"
"$quennet" /C > "$work/got-talk" 2>&1 < /dev/null
if ! diff -u "$work/want-talk" "$work/got-talk"; then echo "talking changer, one log: transcript differs"; fail=1; fi
rm -rf DISKINFO CTL
"$korvett" --command 'echo switching to %DISKNUM% >&2 # %DRIVE%' --changer J:2 "$work/talk" > /dev/null
"$quennet" /C > "$work/got-apart" 2> "$work/err-apart" < /dev/null
printf '\n\nChecking disk changers...\nChecking drive J: Disk 1\nIndexing J:\\\nIndexing J:\\DOCS\\\nChecking drive J: Disk 2 - verified.\n' > "$work/want-apart"
if ! diff -u "$work/want-apart" "$work/got-apart"; then echo "talking changer, messages apart: transcript differs"; fail=1; fi
if [ "$(cat "$work/err-apart")" != "$(printf 'switching to 1\nswitching to 2')" ]; then
  echo "talking changer, messages apart: got $(cat "$work/err-apart")"; fail=1
fi
exit $fail
