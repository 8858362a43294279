#!/usr/bin/env bash
# Makes a fresh demo data directory DIR for quennet:
#   DIR/CTL         the control tables, made by korvett: drive E (a plain
#                   drive) and drive F (a changer of two slots), with the
#                   changer command "sh changer.sh %DRIVE% %DISKNUM%", and
#                   the drive file CTL/DRIVES: E on discs/PLAIN, F on drives/F
#   DIR/discs       the sample discs, with fixed dates, a 150,000,000-byte
#                   file made sparse, a dot-file and a dot-directory
#   DIR/drives/F    the link that the changer switches between the slots
#   DIR/changer.sh  the changer
# usage: make-data-dir.sh DIR KORVETT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
korvett=$(realpath "$2")
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
cp -R "$here/discs" "$dir/discs"
cp "$here/changer.sh" "$dir/changer.sh"
# A file past eight digits of size, taking no room on the disc.
truncate -s 150000000 "$dir/discs/PLAIN/BIG.ISO"

# Fixed dates: files first, then directories from the deepest up (writing
# into a directory changes its own date).
stamp() { find "$1" -depth -exec touch -h -d "$2" {} +; }
stamp "$dir/discs/PLAIN" "1994-03-15 12:34:56"
touch -d "2001-01-02 09:05:00" "$dir/discs/PLAIN/DOCS" "$dir/discs/PLAIN/BIG.ISO"
stamp "$dir/discs/SLOT1" "1996-07-04 08:15:30"
stamp "$dir/discs/SLOT2" "1999-12-31 23:59:58"

mkdir -p "$dir/drives"
ln -s ../discs/SLOT1 "$dir/drives/F"
"$korvett" --command "sh changer.sh %DRIVE% %DISKNUM%" --drive "E=$dir/discs/PLAIN" --changer F:2 "$dir" >/dev/null
# The changer's drive is the link, a plain directory source: given after the
# tables exist, only its line of CTL/DRIVES is written (a changer's own
# =SOURCE would be a folder of images).
"$korvett" --drive "F=$dir/drives/F" "$dir" >/dev/null
