#!/usr/bin/env bash
# "Tax Code Update" from the main menu over an empty tax code file: the form for
# the first code opens at once. A rate left at 0 is refused (Enter and F10 keep
# the cursor on it, the status line says why) until 0 is typed; the code is
# stored in capitals with its rate of 0 (checked with zeph-data export).
# (F5, the listing, is codes_listing_test.sh.)
source "$(dirname "$0")/lib.sh"
e2e_begin codes_tax

cursor() { tmux_cmd display-message -p -t zeph '#{cursor_y},#{cursor_x}'; }   # 0-based row,col
rate_cursor="10,45"   # the rate: form row 6, column 34 of the window at 6,13

zeph_data init --heading "Acme Supply"
zeph_start
wait_for "Enter To Select"
type_text "T"                             # "Tax Code Update": the only choice starting with T
wait_for "Update Taxcode"
wait_for "Record will be Added"           # an empty file: straight into the form
type_text "tx"; press Enter               # the code, in capitals
wait_for "Taxcode:TX"
press Enter                               # the rate left at 0: refused
wait_for "A rate of 0 must be typed"
[ "$(cursor)" = "$rate_cursor" ] || fail "the cursor left the rate of 0: $(cursor)"
press F10                                 # the run types nothing: it stops on the rate again
wait_stable
[ "$(cursor)" = "$rate_cursor" ] || fail "F10 passed the rate of 0: $(cursor)"
screen_text | grep -q "Tax Code Table" && fail "the code was saved with an untyped rate"
type_text "0"; press Enter                # typed: taken
type_text "texas"; press Enter
wait_for "Press ENTER to Continue"
press Enter                               # the prompt saves
wait_for "Tax Code Table"
wait_for "TEXAS"
expect_row 12 "TX"

esc                                       # leave the table
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export TAXCODE
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep -qx 'TX,TEXAS,0\(\.0*\)\?' || fail "stored tax code: $out"
e2e_pass
