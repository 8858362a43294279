#!/usr/bin/env bash
# "cmake --install" into a DESTDIR: every file lands where a Linux system
# looks for it, with its mode, and nothing else is installed. The service
# names the program at its installed path, whatever the prefix.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
for prefix in /usr/local /opt/quennet; do
  root="$work/root${prefix//\//-}"
  DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
  got=$(cd "$root$prefix" && find . -mindepth 1 \( -type f -o -type l \) -printf '%m %P\n' | sort -k2)
  want=$(sort -k2 <<'LIST'
755 bin/quennet
755 bin/korvett
755 bin/quenfind
755 bin/dbfdump
644 share/man/man1/quennet.1.gz
644 share/man/man1/korvett.1.gz
644 share/man/man1/quenfind.1.gz
644 share/man/man1/dbfdump.1.gz
644 share/man/man5/quennet-data.5.gz
644 share/bash-completion/completions/quennet
644 share/bash-completion/completions/korvett
644 share/bash-completion/completions/quenfind
644 share/bash-completion/completions/dbfdump
644 lib/systemd/system/quennet-check@.service
644 lib/systemd/system/quennet-check@.timer
644 share/doc/quennet/README.md
644 share/doc/quennet/copyright
644 share/doc/quennet/changelog.gz
LIST
)
  if [ "$got" != "$want" ]; then
    echo "under $prefix, installed (<) against expected (>):"
    diff <(echo "$got") <(echo "$want") || true
    fail=1
  fi
  # Nothing lands outside the prefix.
  outside=$(cd "$root" && find . -mindepth 1 -not -path ".${prefix}*" -not -type d)
  [ -z "$outside" ] || { echo "outside $prefix: $outside"; fail=1; }
  exec_start=$(grep '^ExecStart=' "$root$prefix/lib/systemd/system/quennet-check@.service" || true)
  [ "$exec_start" = "ExecStart=$prefix/bin/quennet /C" ] || { echo "under $prefix: $exec_start"; fail=1; }
  for page in "$root$prefix"/share/man/man*/*.gz; do
    gzip -t "$page" || { echo "$page is not a good gzip file"; fail=1; }
  done
  # man finds each page by name, and bash-completion loads each program's
  # completion on demand, from the installed share directory.
  for name in quennet korvett quenfind dbfdump quennet-data; do
    MANPATH="$root$prefix/share/man" man -w "$name" >/dev/null 2>&1 || { echo "man finds no $name page"; fail=1; }
  done
  for program in quennet korvett quenfind dbfdump; do
    loaded=$(XDG_DATA_DIRS="$root$prefix/share" bash -c '
      source /usr/share/bash-completion/bash_completion
      __load_completion "$1" && complete -p "$1"' bash "$program" 2>&1) || true
    [ "$loaded" = "complete -F _$program $program" ] ||
      { echo "bash-completion does not load the completion of $program: $loaded"; fail=1; }
  done
done
exit $fail
