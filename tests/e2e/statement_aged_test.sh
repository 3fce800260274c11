#!/usr/bin/env bash
# The aged statements from the transactions menu, today being 15 March 2026:
# "Statement By NET Days" with terms code 30 (picked from the terms table that
# the proposed code XX opens) prints only the invoices dated 30
# or more days ago (14 February or before), of every vendor; "Vendor (Net
# Days)" prints one vendor's statement by that vendor's own terms (60 days).
source "$(dirname "$0")/lib.sh"
e2e_begin statement_aged
E2E_FAKETIME="2026-03-15 10:30:00"

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,TERMS,DAYS' '30,Net 30 days,30' '60,Net 60 days,60' >"$E2E_DIR/terms.csv"
zeph_data import NETCODE "$E2E_DIR/terms.csv"
printf '%s\n' 'CODE,NAME,NETCODE' 'ACME,Acme Tools,30' 'BOLT,Bolt & Nut Co,60' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
# Invoice numbers tell the age: 910 is 10 days old, 929 29 days, and so on.
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,DATE,TOTAL,AMTDUE' \
  '1,910,ACME,2026-03-05,10.00,10.00' \
  '2,929,ACME,2026-02-14,29.00,29.00' \
  '3,930,ACME,2026-02-13,30.00,30.00' \
  '4,945,ACME,2026-01-29,45.00,45.00' \
  '5,931,BOLT,2026-02-12,31.00,31.00' \
  '6,959,BOLT,2026-01-15,59.00,59.00' \
  '7,960,BOLT,2026-01-14,60.00,60.00' \
  '8,990,BOLT,2025-12-15,90.00,90.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

# The invoice numbers a statement file lists, in order.
listed() { grep -aoE '^ +[0-9]+ +9[0-9]{2} ' "$E2E_DIR/$1" | awk '{print $2}' | tr '\n' ' '; }

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
type_text "S"
wait_for "Vendor Due NetTerms Code"
wait_for "XX"
# XX is no terms code: Enter opens the terms table, where 30 is picked.
press Enter
wait_for "Payment Terms Table"
press Home
wait_stable
press Enter
wait_gone "Payment Terms Table"
wait_for "Net 30 days"
press Enter
wait_for "Please choose a destination"
type_text "D"
type_text "AGED.TXT"
press Enter Enter
wait_gone "Please choose a destination"
wait_gone "Vendor Due NetTerms Code"
wait_for "Vendor Transaction Menu"
[ "$(listed AGED.TXT)" = "930 945 931 959 960 990 " ] || fail "by terms 30: $(listed AGED.TXT)"
[ "$(grep -ac 'Total Amount Due' "$E2E_DIR/AGED.TXT")" = 2 ] || fail "not two statements"
grep -aq '\$75\.00' "$E2E_DIR/AGED.TXT" || fail "ACME's total is not 75.00"

type_text "V"
wait_for "Pick Vendor"
type_text "BOLT"
press Enter
wait_for "Net 60 days"
press Enter
wait_for "Please choose a destination"
type_text "D"
type_text "VENDOR.TXT"
press Enter Enter
wait_gone "Please choose a destination"
wait_gone "Pick Vendor"
wait_for "Vendor Transaction Menu"
[ "$(listed VENDOR.TXT)" = "960 990 " ] || fail "BOLT by its 60 days: $(listed VENDOR.TXT)"
[ "$(grep -ac 'Total Amount Due' "$E2E_DIR/VENDOR.TXT")" = 1 ] || fail "not one statement"
grep -aq '\$150\.00' "$E2E_DIR/VENDOR.TXT" || fail "BOLT's total is not 150.00"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0
e2e_pass
