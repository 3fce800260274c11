#!/usr/bin/env bash
# The free-memory display at the top right ("...K Free", white on magenta) is
# kept up to date while the program waits: when memory use on the machine
# changes, the figure on screen follows within a few seconds. It stays within
# columns 68 to 80 (in M or G on a machine with gigabytes).
source "$(dirname "$0")/lib.sh"
e2e_begin clock

figure() { screen_row 1 | grep -oE '[0-9]+[KMG] Free' | grep -oE '^[0-9]+[KMG]'; }

zeph_data init --heading "Acme Supply"
zeph_start
wait_for "Enter To Select"
wait_row 1 '[0-9]+[KMG] Free *$'
# The display (a blank, the figure, the suffix, a blank) starts at column 68 at the earliest.
at=$(column_of 1 "$(screen_row 1 | grep -oE '[0-9]+[KMG] Free')")
[ "$at" -ge 69 ] || fail "the memory figure starts at column $at: $(screen_row 1)"
# White (bright) on magenta.
screen_attrs | sed -n 1p | grep -qE $'\e\\[97m\e\\[45m +[0-9]+[KMG] Free' \
  || fail "the display is not white on magenta: $(screen_attrs | sed -n 1p | cat -v)"
first=$(figure)
[ -n "$first" ] || fail "no figure on row 1"

# Take 400 MB for a while (1.5 GB when the figure is in G); the display must move
# off the first figure. (In a process group of its own, so that cleanup ends all of it.)
hog=400000000
case $first in *G) hog=1500000000 ;; esac
setsid bash -c 'echo $$ >"$1"; { head -c "$2" /dev/zero; exec sleep 30; } | tail -c "$2"' \
  hog "$E2E_DIR/.hog" "$hog" </dev/null >/dev/null 2>&1 &
while [ ! -s "$E2E_DIR/.hog" ]; do sleep 0.05; done
E2E_BACKGROUND=$(cat "$E2E_DIR/.hog")
start=$SECONDS
while [ "$(figure)" = "$first" ]; do
  [ $((SECONDS - start)) -ge 15 ] && fail "the figure stayed at $first"
  sleep 0.2
done
kill -- -$E2E_BACKGROUND 2>/dev/null; E2E_BACKGROUND=""

esc
expect_exit 0
e2e_pass
