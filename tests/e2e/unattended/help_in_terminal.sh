#!/usr/bin/env bash
# "quennet --help" and "quennet --version" in a real terminal: the text comes
# out as printed lines from the top of the pane, the normal screen stays, the
# cursor stays visible, no key is waited for, and the terminal settings are
# those of before.
set -euo pipefail
quennet=$(realpath "$1")
work=$(mktemp -d)
server="quennet-e2e-help-$$"
cleanup() { tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "stty -g > before; '$quennet' --version; echo \$? > status; '$quennet' --help; echo \$? >> status; \
   stty -g > after; sleep 60"
for _ in $(seq 1 100); do [ -s "$work/after" ] && break; sleep 0.1; done
[ -s "$work/after" ] || { echo "the program did not end (waiting for a key?)"; exit 1; }

fail=0
check() { if [ "$2" != "$3" ]; then echo "$1: got '$2', want '$3'"; fail=1; fi; }
check "exit statuses" "$(tr '\n' ' ' < "$work/status")" "0 0 "
check "terminal settings" "$(cat "$work/after")" "$(cat "$work/before")"
check "alternate screen" "$(tmux -L "$server" display -p '#{alternate_on}')" 0
check "cursor visible" "$(tmux -L "$server" display -p '#{cursor_flag}')" 1
pane=$(tmux -L "$server" capture-pane -p)
check "first line" "$(sed -n 1p <<<"$pane" | sed -E 's/[0-9.]+$/VERSION/')" "quennet (Quennet) VERSION"
check "second line" "$(sed -n 2p <<<"$pane")" "Usage: quennet [/C]"
check "directory" "$(ls -A "$work" | tr '\n' ' ')" "after before status "
exit $fail
