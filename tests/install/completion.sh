#!/usr/bin/env bash
# The bash completion of the four programs, through bash-completion itself as
# an interactive shell loads it: each case is a command line with the cursor
# at its end and the words that completion offers there.
# Usage: completion.sh COMPLETION_FILE QUENNET KORVETT QUENFIND DBFDUMP
set -euo pipefail
completion=$(realpath "$1")
shift
library=/usr/share/bash-completion/bash_completion
[ -r "$library" ] || { echo "bash-completion is missing: scripts/setup.sh installs it"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The programs under their own names, as an installed system has them.
mkdir "$work/bin"
for program in "$@"; do ln -s "$(realpath "$program")" "$work/bin/$(basename "$program")"; done

# A directory to complete in: subdirectories, tables and a data directory
# whose catalogues sit beside leftovers and index files.
here="$work/here"
mkdir -p "$here/sub" "$here/data/DISKINFO" "$here/data/CTL" "$here/other/DISKINFO"
touch "$here/TABLE.DBF" "$here/small.dbf" "$here/notes.txt" "$here/data/DISKINFO/CD000000.DBF" \
      "$here/data/DISKINFO/CD000041.DBF" "$here/data/DISKINFO/CD000041.CDX" \
      "$here/data/DISKINFO/~CD000042.DBF" "$here/data/DISKINFO/CDX.DBF" "$here/other/DISKINFO/CD000007.DBF"

# Prints the offered words, sorted, on one line. The line is split into
# words as bash splits it ("=" is a word of its own).
cat > "$work/complete.sh" <<'DRIVER'
source "$1"
source "$2"
line=$3
spaced=${line//=/ = }
read -ra COMP_WORDS <<<"$spaced"
[[ $line == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE=$line
COMP_POINT=${#line}
function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')
COMPREPLY=()
"$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
DRIVER

fail=0
while IFS='|' read -r line want; do
  got=$(cd "$here" && PATH="$work/bin:$PATH" bash "$work/complete.sh" "$library" "$completion" "$line" 2>&1)
  if [ "$got" != "$want" ]; then
    echo "'$line': got '$got', want '$want'"
    fail=1
  fi
done <<'CASES'
quennet |--help --version /C
quennet /|/C
quennet --v|--version
quennet /C |
korvett --|--changer --command --drive --help --load --version
korvett --c|--changer --command
korvett --command |
korvett --drive E |data other sub
korvett --drive E|
korvett --drive E=s|small.dbf sub
korvett --changer K:4=o|other
korvett --drive E=data/DISKINFO/CD00004|data/DISKINFO/CD000041.CDX data/DISKINFO/CD000041.DBF
korvett s|sub
quenfind --|--case --count --csv --dir --disc --help --path --version
quenfind --c|--case --count --csv
quenfind -d |data other sub
quenfind --dir=|data other sub
quenfind --dir=o|other
quenfind -c |
quenfind --disc |
quenfind -d data --disc |CD000000.DBF CD000041.DBF
quenfind --dir=other --disc |CD000007.DBF
quenfind -dother --disc C|CD000007.DBF
quenfind --dir data --disc CD00004|CD000041.DBF
quenfind -d data --disc=C|CD000000.DBF CD000041.DBF
dbfdump |TABLE.DBF data other small.dbf sub
dbfdump --|--help --tag --version
dbfdump --tag |
CASES
exit $fail
