#!/usr/bin/env bash
# The systemd units as a system gets them: installed under /usr in a
# throwaway root beside systemd's own units, then checked by
# "systemd-analyze verify" for an instance that names a data directory. The
# verification also finds the program the service starts and the manual pages
# it names, in that root.
# Usage: units.sh BUILD_DIR
set -euo pipefail
build=$1
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: scripts/setup.sh installs systemd"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
units="$root/usr/lib/systemd/system"
# systemd's own units (timers.target, sysinit.target ...) that ours depend on.
cp -a --no-clobber /usr/lib/systemd/system/. "$units/"

fail=0
problem() { echo "$*"; fail=1; }
instance=$(systemd-escape --path /srv/tamsel)
[ "$instance" = "srv-tamsel" ] || { echo "systemd-escape --path gave '$instance'"; fail=1; }
for unit in "quennet-check@$instance.service" "quennet-check@$instance.timer"; do
  if ! out=$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" "$unit" 2>&1); then
    echo "$unit: $out"
    fail=1
  elif [ -n "$out" ]; then
    echo "$unit: verified with messages: $out"
    fail=1
  fi
done

# What the check depends on, read back from the unit files.
service="$units/quennet-check@.service"
timer="$units/quennet-check@.timer"
for setting in "WorkingDirectory=%f" "ExecStart=/usr/bin/quennet /C" "StandardInput=null" \
               "StandardOutput=journal" "Type=oneshot"; do
  grep -qx "$setting" "$service" || { echo "service: no line $setting"; fail=1; }
done
for setting in "OnCalendar=daily" "WantedBy=timers.target"; do
  grep -qx "$setting" "$timer" || { echo "timer: no line $setting"; fail=1; }
done

# The service's run, as systemd makes it: the escaped instance names the
# data directory, which becomes the working directory; no terminal, no
# input, an empty environment but for the drive; output to a pipe (the
# journal). The check writes plain lines and catalogues the disc.
mkdir -p "$work/tamsel data" "$work/disc/DOCS"
echo "read me" > "$work/disc/DOCS/README.TXT"
"$root/usr/bin/korvett" --drive E "$work/tamsel data" >/dev/null
instance=$(systemd-escape --path "$work/tamsel data")
directory=$(systemd-escape --unescape --path "$instance")
[ "$directory" = "$work/tamsel data" ] || problem "instance $instance names $directory"
exec_start=$(sed -n 's/^ExecStart=//p' "$service")
# shellcheck disable=SC2086
journal=$(cd "$directory" && env -i QUENNET_DRIVE_E="$work/disc" "$root"$exec_start </dev/null 2>&1 | cat)
want=$'\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DOCS\\'
[ "$journal" = "$want" ] || problem "the service's transcript:
$(echo "$journal" | cat -A)"
[ -f "$directory/DISKINFO/CD000000.DBF" ] || problem "the service's check made no catalogue"
exit $fail
