#!/usr/bin/env bash
# The systemd units as a system gets them: installed under /usr in a
# throwaway root beside systemd's own units, then checked by
# "systemd-analyze verify" for an instance that names a data directory. The
# verification also finds the program the service starts and the manual pages
# it names, in that root. Then the service's command is run as systemd runs
# it, once alone and once while another check holds the data directory.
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
# input, an environment of systemd's PATH and the drive alone; output to a
# pipe (the journal). The check writes plain lines and catalogues the disc.
service_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin QUENNET_DRIVE_E="$work/disc")
mkdir -p "$work/tamsel data" "$work/disc/DOCS"
echo "read me" > "$work/disc/DOCS/README.TXT"
"$root/usr/bin/korvett" --drive E "$work/tamsel data" >/dev/null
instance=$(systemd-escape --path "$work/tamsel data")
directory=$(systemd-escape --unescape --path "$instance")
[ "$directory" = "$work/tamsel data" ] || problem "instance $instance names $directory"
read -ra exec_start <<<"$(sed -n 's/^ExecStart=//p' "$service")"
run_service=("${service_env[@]}" "$root${exec_start[0]}" "${exec_start[@]:1}")
journal=$(cd "$directory" && "${run_service[@]}" </dev/null 2>&1 | cat)
want=$'\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DOCS\\'
[ "$journal" = "$want" ] || problem "the service's transcript:
$(echo "$journal" | cat -A)"
[ -f "$directory/DISKINFO/CD000000.DBF" ] || problem "the service's check made no catalogue"

# A second start while a check runs (from cron, by hand, or the timer beside
# either) is refused by the data directory's lock, with one line for the
# journal. The first check is held in its changer command.
busy="$work/busy"
"$root/usr/bin/korvett" --command "sleep 3" --changer E:1 "$busy" >/dev/null
(cd "$busy" && exec "${run_service[@]}" </dev/null >"$work/first" 2>&1) &
first=$!
for _ in $(seq 1 100); do grep -q "Checking drive E: Disk 1" "$work/first" && break; sleep 0.05; done
grep -q "Checking drive E: Disk 1" "$work/first" || problem "the first check never reached its changer command"
second=$(cd "$busy" && "${run_service[@]}" </dev/null 2>&1 | cat)
want=$'\nNot started: another Quennet run (process '"$first"$') is using this data directory.'
[ "$second" = "$want" ] || problem "the second start wrote:
$(echo "$second" | cat -A)"
wait "$first" || problem "the first check ended with status $?"
grep -q "Checking drive E: Disk 1" "$work/first" || problem "the first check: $(cat "$work/first")"
exit $fail
