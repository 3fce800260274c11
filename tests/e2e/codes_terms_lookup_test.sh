#!/usr/bin/env bash
# The vendor form's terms code opens the payment terms table as a lookup when
# the code is blank; a terms code of 30 days is added from inside the lookup,
# chosen with Enter and saved with the vendor (checked with zeph-data export).
# A code typed that is not on file opens the lookup too, and Esc there keeps the
# cursor on the code.
source "$(dirname "$0")/lib.sh"
e2e_begin codes_terms_lookup

cursor() { tmux_cmd display-message -p -t zeph '#{cursor_y},#{cursor_x}'; }   # 0-based row,col
terms_cursor="16,44"   # the vendor form's terms code: row 17, column 45

zeph_data init --heading "Acme Supply"
printf 'CODE,SHIPPER\nUP,Parcels\n' >"$E2E_DIR/ship.csv"; zeph_data import SHIP "$E2E_DIR/ship.csv"
printf 'CODE,TERMS,DAYS\n10,NET 10,10\n' >"$E2E_DIR/terms.csv"; zeph_data import NETCODE "$E2E_DIR/terms.csv"
printf 'TAXCODE,DESCRIP\nNY,New York\n' >"$E2E_DIR/tax.csv"; zeph_data import TAXCODE "$E2E_DIR/tax.csv"
printf 'CODE,NAME,ADDRESS,CITY,PHONE1,TYPEMUS,SHIPMETHOD,TAXCODE\nACME,Acme Tools,1 Main St,Springfield,2175551234,Active,UP,NY\n' \
  >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
zeph_start
wait_for "Enter To Select"
press Enter                               # " Vendor Update "
wait_for "Vendor Maintenance Table"
press Enter                               # change ACME
wait_for "Record will be Changed"

# A code not on file opens the lookup; Esc there keeps the cursor on the code.
press F10                                 # the run reaches the blank terms code
wait_for "Payment Terms Table"
esc
wait_gone "Payment Terms Table"
[ "$(cursor)" = "$terms_cursor" ] || fail "the cursor is not on the terms code: $(cursor)"
type_text "zz"; press Enter
wait_for "Payment Terms Table"

# Inside the lookup: add 30 days, then choose it.
press IC                                  # Ins
wait_for "Update Payment Code"
type_text "30"                            # the second character moves on by itself
type_text "net 30"; press Enter
type_text "30"; press Enter
wait_for "Press ENTER to Continue"
press Enter
wait_for "Payment Terms Table"
wait_for "NET 30"
press Enter                               # chosen
wait_gone "Payment Terms Table"
wait_stable
[ "$(column_of 17 "Net Term  : 30 ")" = 33 ] || fail "the terms code is not filled: $(screen_row 17)"
press F10                                 # save the vendor
wait_for "Vendor Maintenance Table"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export VENDORS
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep '^ACME,' | grep -q ',30,NY,UP,' || fail "stored vendor codes: $out"
zeph_data export NETCODE
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep -q '^30,NET 30,30,' || fail "stored terms codes: $out"
e2e_pass
