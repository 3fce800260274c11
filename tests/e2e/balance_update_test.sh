#!/usr/bin/env bash
# F8 on the vendor table after invoices were imported with zeph-data: the
# balance due becomes the sum of the vendor's amounts still due (a credit
# reduces it; an invoice of a neighbouring code does not count), a vendor
# without invoices gets 0, and a vendor F8 was not pressed on keeps its own.
source "$(dirname "$0")/lib.sh"
e2e_begin balance_update

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,0' \
  'BEST,Best Parts,2 Main St,Springfield,Il,2175551235,Active,99.99' \
  'CARL,Carl Supply,3 Main St,Springfield,Il,2175551236,Active,1.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,CUS_CODE,TOTAL,AMTPAID,AMTDUE' \
  '1001,ACME,100.00,0,100.00' \
  '1002,ACME,30.25,60.50,-30.25' \
  '1003,ACME,12.34,0,12.34' \
  '1004,ACMEX,1000.00,0,1000.00' \
  '1005,CARL,5.00,0,5.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

zeph_start
wait_for "Enter To Select"
press Enter
wait_for "Acme Tools"
press F8
press Enter                               # the form shows the stored balance
wait_for "Record will be Changed"
wait_row 18 'Balances Due: +\$82\.09 '
esc
wait_for "Vendor Maintenance Table"
press Down
wait_for "Best Parts"
press F8 Enter
wait_for "Record will be Changed"
wait_row 18 'Balances Due: +\$0\.00 '
esc
wait_for "Vendor Maintenance Table"
output_has "not updated" && fail "an update was refused"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0

zeph_data export VENDORS
out=$(cat "$E2E_DIR/.zeph-data.out")
due() { echo "$out" | awk -F, -v code="$1" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "DUE") c = i } $1 == code { print $c }'; }
[ "$(due ACME)" = "82.09" ] || fail "ACME's balance is $(due ACME), expected 82.09"
[ "$(due BEST)" = "0.00" ] || fail "BEST's balance is $(due BEST), expected 0.00"
[ "$(due CARL)" = "1.00" ] || fail "CARL's balance is $(due CARL), expected 1.00 (F8 was not pressed on it)"
e2e_pass
