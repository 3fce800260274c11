#!/usr/bin/env bash
# Deleting vendors: a vendor with a balance is refused with the blinking
# message on the status line and stays on file; one without is deleted after
# Enter on the form's confirmation.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_balance

zeph_data init --heading "Acme Supply"
printf 'CODE,NAME,DUE\nACME,Acme Tools,12.50\nBEST,Best Parts,0\n' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"

zeph_start
wait_for "Enter To Select"
press Enter
wait_for "Acme Tools"
press DC                                  # Del on ACME
wait_row 25 "VENDOR HAS BALANCE...HIT ANY KEY TO CONTINUE..."
screen_attrs | sed -n 25p | grep -q $'\e\\[5m' || fail "the balance message does not blink"
press Space
wait_for "Vendor Maintenance Table"
wait_for "Acme Tools"

press Down
wait_for "Best Parts"
press DC
wait_for "Press Enter to Delete"
press Enter
wait_for "Vendor Maintenance Table"
wait_gone "BEST"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export VENDORS
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep -q '^ACME,' || fail "ACME was deleted"
echo "$out" | grep -q '^BEST,' && fail "BEST was not deleted"
e2e_pass
