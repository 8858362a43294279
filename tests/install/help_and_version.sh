#!/usr/bin/env bash
# --help and --version of every program, run as a user would from a shell
# without a terminal: standard output only, exit status 0, no escape
# sequence, and the directory (empty, or a data directory) left exactly as it
# was.
# Usage: help_and_version.sh QUENNET KORVETT QUENFIND DBFDUMP
set -euo pipefail
declare -A program=([quennet]=$(realpath "$1") [korvett]=$(realpath "$2") [quenfind]=$(realpath "$3")
                    [dbfdump]=$(realpath "$4"))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
"${program[korvett]}" --drive E "$work/data" >/dev/null

snapshot() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

fail=0
# name, arguments, folder, first line wanted (VERSION stands for x.y.z)
while IFS='|' read -r name args folder want; do
  row="$name $args in $folder"
  before=$(snapshot "$work/$folder")
  status=0
  # shellcheck disable=SC2086
  (cd "$work/$folder" && "${program[$name]}" $args) </dev/null >"$work/out" 2>"$work/err" || status=$?
  first=$(head -n 1 "$work/out" | sed -E 's/[0-9]+\.[0-9]+\.[0-9]+$/VERSION/')
  problems=()
  [ "$status" = 0 ] || problems+=("exit status $status")
  [ ! -s "$work/err" ] || problems+=("standard error: $(head -c 200 "$work/err")")
  [ "$first" = "$want" ] || problems+=("first line '$first', want '$want'")
  ! grep -q $'\e' "$work/out" || problems+=("escape sequence in the output")
  [ "$(snapshot "$work/$folder")" = "$before" ] || problems+=("the directory changed")
  if [ ${#problems[@]} -gt 0 ]; then
    printf '%s: %s\n' "$row" "${problems[@]}"
    fail=1
  fi
done <<'CASES'
quennet|--help|empty|Usage: quennet [/C]
quennet|--version|data|quennet (Quennet) VERSION
quennet|--help|data|Usage: quennet [/C]
korvett|--help|empty|Usage: korvett [OPTION]... [DIR]
korvett|--version|empty|korvett (Quennet) VERSION
korvett|--drive E --help|empty|Usage: korvett [OPTION]... [DIR]
quenfind|--help|data|Usage: quenfind [OPTION]... PATTERN
quenfind|--version|data|quenfind (Quennet) VERSION
quenfind|-c --version|empty|quenfind (Quennet) VERSION
dbfdump|--help|data|Usage: dbfdump [--tag NAME] FILE.DBF
dbfdump|--version|data|dbfdump (Quennet) VERSION
dbfdump|CTL/_MDC.DBF --help|data|Usage: dbfdump [--tag NAME] FILE.DBF
CASES
exit $fail
