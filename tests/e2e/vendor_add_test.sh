#!/usr/bin/env bash
# The vendor table from the main menu over an empty vendor file: the form for
# the first vendor opens at once; a required field keeps the cursor; the name
# is capitalised as it is stored (checked with zeph-data export); a second
# vendor with the same code is refused with "Creates Duplicate Entry!". Saving
# opens the shipping table on the blank shipping code (no code is on file
# blank); leaving it keeps the cursor on the code until one is given.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_add

cursor() { tmux_cmd display-message -p -t zeph '#{cursor_y},#{cursor_x}'; }   # 0-based row,col

zeph_data init --heading "Acme Supply"
printf 'CODE,SHIPPER\nUP,Parcels\n' >"$E2E_DIR/ship.csv"; zeph_data import SHIP "$E2E_DIR/ship.csv"
printf 'CODE,TERMS\n30,Net 30\n' >"$E2E_DIR/terms.csv"; zeph_data import NETCODE "$E2E_DIR/terms.csv"
printf 'TAXCODE,DESCRIP\nNY,New York\n' >"$E2E_DIR/tax.csv"; zeph_data import TAXCODE "$E2E_DIR/tax.csv"
zeph_start
wait_for "Enter To Select"
press Enter                               # " Vendor Update "
wait_for "Record will be Added"           # an empty file: straight into the form
type_text "acme"; press Enter             # code (capitals), on past the date
press Enter                               # status: Active
press Enter                               # the name is required: the cursor stays
wait_stable
[ "$(cursor)" = "5,22" ] || fail "the cursor left the empty name: $(cursor)"
type_text "mcdonald farms"; press Enter
type_text "12 main st"; press Enter
type_text "springfield"; press Enter
type_text "il"; press Enter
type_text "62701"; press Enter
type_text "2175551234"; press Enter
press F10                                 # save: the blank shipping code opens its table
wait_for "Ship Via Table"
esc                                       # left without a choice
wait_gone "Ship Via Table"
[ "$(cursor)" = "16,28" ] || fail "the cursor is not on the shipping code: $(cursor)"
type_text "up"; press Enter
type_text "30"; press Enter
type_text "ny"; press Enter
press F10                                 # save
wait_for "Vendor Maintenance Table"
wait_for "McDonald Farms"
expect_row 9 "ACME"

# The same code again: refused on the code field.
press IC                                  # Ins
wait_for "Record will be Added"
type_text "acme"; press Enter
wait_for "Creates Duplicate Entry!"
[ "$(cursor)" = "1,16" ] || fail "the cursor is not on the code: $(cursor)"
esc                                       # Save Changes?
wait_for "Save Changes?"
type_text "N"                             # a letter answers at once
wait_for "Vendor Maintenance Table"
esc                                       # leave the table
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export VENDORS
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep -q '^ACME,McDonald Farms,12 Main St,Springfield,Il,627010000,' \
  || fail "stored vendor: $out"
echo "$out" | grep '^ACME,' | grep -q ',30,NY,UP,' || fail "stored codes: $out"
[ "$(echo "$out" | grep -c '^ACME,')" = 1 ] || fail "the duplicate was stored: $out"
e2e_pass
