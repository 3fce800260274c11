#!/usr/bin/env bash
# The program and its terminal, in a vendor form with an edit typed: a character
# code page 437 cannot hold beeps and the rest is kept; Alt-B is the field-by-field
# Esc (the fallback for keypad "*"); a terminal shrunk below 80x25 ignores keys and
# says to enlarge it, and enlarging brings the form back with the edit; after the
# form closes the cursor is on the table's locator at once; at the end the
# terminal gets the user's own keyboard settings back, not switched off.
source "$(dirname "$0")/lib.sh"
e2e_begin terminal

cursor() { tmux_cmd display-message -p -t zeph '#{cursor_y},#{cursor_x}'; }   # 0-based row,col
beeps() { tr -cd '\a' <"$E2E_OUTPUT" | wc -c; }

zeph_data init --heading "Acme Supply"
printf 'CODE,NAME,ADDRESS,CITY,STATE,ZIP,PHONE1\nACME,Acme Tools,1 Main St,Springfield,Il,627010000,2175551234\n' \
  >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
zeph_start
wait_for "Enter To Select"
output_has $'\e[?1036s\e[?1036h' || fail "metaSendsEscape was not saved before it was switched on"
press Enter
wait_for "Acme Tools"
wait_stable
locator=$(cursor)

press Enter
wait_for "Record will be Changed"
press Enter Enter Enter                   # code, status, name: on to the address
wait_stable
before=$(beeps)
type_text "Łódź"                          # Ł and ź are not in the code page
wait_for "Address: ódMain St"
[ "$(beeps)" -ge $((before + 2)) ] || fail "no beep for the characters that cannot be stored"

send_hex 1b 62                            # Alt-B: the field-by-field Esc puts the address back
wait_for "Address: 1 Main St"
type_text "9"
wait_for "Address: 9 Main St"

tmux_cmd resize-window -t zeph -x 70 -y 20
wait_for "ZEPH needs a terminal of at least 80x25; this one is 70x20."
wait_row 2 "^Enlarge it to go on \\(keys are ignored until then\\)\\.$"
press q Enter Escape F10
sleep 0.3
[ -s "$E2E_EXIT_FILE" ] && fail "the program ended on a key while the terminal was too small"
tmux_cmd resize-window -t zeph -x 80 -y 25
wait_for "Address: 9 Main St"             # the edit is still there, the keys did nothing
expect_row 1 "Record will be Changed"

esc                                       # abandon: Save Changes? No
wait_for "Save Changes?"
type_text "N"
wait_for "Vendor Maintenance Table"
wait_stable
[ "$(cursor)" = "$locator" ] || fail "the cursor is not on the locator ($locator) but at $(cursor)"

esc
wait_for "Enter To Select"
press End Enter
expect_exit 0
output_has $'\e[>4m\e[?1036r' || fail "modifyOtherKeys and metaSendsEscape were not given back"
output_has $'\e[?1036l' && fail "metaSendsEscape was switched off instead of given back"
output_has $'\e[>4;0m' && fail "modifyOtherKeys was switched off instead of given back"

zeph_data export VENDORS
grep -q '^ACME,Acme Tools,1 Main St,' "$E2E_DIR/.zeph-data.out" || fail "stored: $(cat "$E2E_DIR/.zeph-data.out")"
e2e_pass
