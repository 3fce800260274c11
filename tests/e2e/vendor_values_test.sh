#!/usr/bin/env bash
# A typed value that is no value of its field (a zip of one digit) in the vendor
# form: Tab does not leave it, F10 does not save past it, and the status line
# says why each time; what is finally saved (zeph-data export) is what the
# screen showed.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_values

cursor() { tmux_cmd display-message -p -t zeph '#{cursor_y},#{cursor_x}'; }   # 0-based row,col
# on_zip: the cursor is in the zip (row 8, columns 55 to 64 on screen).
on_zip() {
  local at; at=$(cursor)
  [ "${at%%,*}" = 7 ] && [ "${at##*,}" -ge 54 ] && [ "${at##*,}" -le 63 ]
}

zeph_data init --heading "Acme Supply"
printf 'CODE\nUP\n' >"$E2E_DIR/ship.csv"; zeph_data import SHIP "$E2E_DIR/ship.csv"
printf 'CODE\n30\n' >"$E2E_DIR/terms.csv"; zeph_data import NETCODE "$E2E_DIR/terms.csv"
printf 'TAXCODE\nNY\n' >"$E2E_DIR/tax.csv"; zeph_data import TAXCODE "$E2E_DIR/tax.csv"
printf 'CODE,TYPEMUS,NAME,ADDRESS,CITY,STATE,ZIP,PHONE1,SHIPMETHOD,NETCODE,TAXCODE\nACME,Active,Acme Tools,1 Main St,Springfield,Il,627010000,2175551234,UP,30,NY\n' \
  >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
zeph_start
wait_for "Enter To Select"
press Enter
wait_for "Acme Tools"
press Enter
wait_for "Record will be Changed"
press Enter Enter Enter Enter Enter Enter   # code, status, name, address, city, state: on the zip
wait_stable
on_zip || fail "not on the zip: the cursor is at $(cursor)"
press C-End; type_text "6"
wait_for "Zip: 6    -"
press Tab
wait_row 25 "Zip Code takes 5 or 9 digits"
wait_stable
on_zip || fail "Tab left the zip: the cursor is at $(cursor)"
type_text "2"                               # the next key takes the notice away
wait_gone "Zip Code takes 5 or 9 digits"
press F10                                   # the run through the form stops on the zip
wait_row 25 "Zip Code takes 5 or 9 digits"
expect_row 1 "Record will be Changed"
wait_stable
on_zip || fail "F10 did not stop on the zip: the cursor is at $(cursor)"

send_hex 1b 62                              # Alt-B, the field-by-field Esc: the stored zip back
wait_for "Zip: 62701-0000"
type_text "62702"
press F10
wait_for "Vendor Maintenance Table"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export VENDORS
grep -q '^ACME,Acme Tools,1 Main St,Springfield,Il,627020000,' "$E2E_DIR/.zeph-data.out" \
  || fail "stored: $(cat "$E2E_DIR/.zeph-data.out")"
e2e_pass
