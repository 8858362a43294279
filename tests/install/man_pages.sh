#!/usr/bin/env bash
# Every manual page renders without a single warning, both through groff with
# every warning turned on and through man as a user reads it.
# Usage: man_pages.sh MANDIR (the built pages, uncompressed)
set -euo pipefail
dir=$1
pages=(quennet.1 korvett.1 quenfind.1 dbfdump.1 quennet-data.5)
fail=0
for page in "${pages[@]}"; do
  file="$dir/$page"
  if [ ! -s "$file" ]; then
    echo "$page: missing"
    fail=1
    continue
  fi
  for renderer in "groff -man -ww -z" "man --warnings -E UTF-8 -l -Tutf8"; do
    # shellcheck disable=SC2086
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 $renderer "$file" 2>&1 >/dev/null) || warnings+=" (exit status $?)"
    if [ -n "$warnings" ]; then
      echo "$page through ${renderer%% *}: $warnings"
      fail=1
    fi
  done
  # Each page carries the sections a reader looks for.
  rendered=$(MANWIDTH=80 man -l "$file" 2>/dev/null | col -b)
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -qx "$section" <<<"$rendered" || { echo "$page: no $section section"; fail=1; }
  done
  grep -q '@[A-Z_]*@' "$file" && { echo "$page: a placeholder was not filled in"; fail=1; }
done
exit $fail
