#!/usr/bin/env bash
# "quennet /C" in a folder without tables, in a real terminal: the screen is
# left blank with the cursor at column 1 of row 2, the exit status is 0, and the
# terminal is back in its normal mode (same stty settings, normal screen,
# cursor visible).
set -euo pipefail
quennet=$(realpath "$1")
work=$(mktemp -d)
server="quennet-e2e-$$"
cleanup() { tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "stty -g > before; '$quennet' /C; echo \$? > status; stty -g > after; sleep 60"
for _ in $(seq 1 100); do [ -s "$work/after" ] && break; sleep 0.1; done
[ -s "$work/after" ] || { echo "the program did not end"; exit 1; }

fail=0
check() { if [ "$2" != "$3" ]; then echo "$1: got '$2', want '$3'"; fail=1; fi; }
check "exit status" "$(cat "$work/status")" 0
check "terminal settings" "$(cat "$work/after")" "$(cat "$work/before")"
check "cursor (x,y)" "$(tmux -L "$server" display -p '#{cursor_x},#{cursor_y}')" "0,1"
check "alternate screen" "$(tmux -L "$server" display -p '#{alternate_on}')" 0
check "cursor visible" "$(tmux -L "$server" display -p '#{cursor_flag}')" 1
screen=$(tmux -L "$server" capture-pane -p | tr -d ' \n')
check "screen text" "$screen" ""
exit $fail
