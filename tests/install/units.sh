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
exit $fail
