#!/usr/bin/env bash
# A new payment abandoned on its form leaves no record behind, and its receipt
# number goes to the next payment: main menu "Statements/Payments", "Payments",
# Ins (receipt 3 after 1 and 2), a vendor typed, Esc and "N" to "Save Changes?";
# Ins again shows receipt 3, and a cash payment of 30.00 is saved under it.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_abandon

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,100.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,TOTAL,AMTPAID,AMTDUE' '1001,501,ACME,100.00,0,100.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"
printf '%s\n' 'CUS_CODE,RECIEPTNUM,INVOICENUM,ORDER,AMTDUE,METHOD' \
  'ACME,1,501,1001,5.00,Cash' 'ACME,2,501,1001,6.00,Cash' >"$E2E_DIR/payments.csv"
zeph_data import PAYMENTP "$E2E_DIR/payments.csv"

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "Payment History"
wait_for "INS - Make a Payment"
press IC
wait_for "Vendor Payments"
wait_row 5 'Reciept #: +3 '
type_text "ACME"
press Enter
wait_for "Acme Tools"
esc
wait_for "Save Changes?"
type_text "N"
wait_gone "Vendor Payments"

press IC
wait_for "Vendor Payments"
wait_row 5 'Reciept #: +3 '
type_text "ACME"; press Enter
wait_for "Acme Tools"
type_text "1001"; press Enter
wait_row 14 '\$100\.00'
press Enter                     # the payment date: today
type_text "30"; press Enter
wait_row 20 'New Amount Due: +\$70\.00'
press Enter                     # Cash: saved at once
wait_gone "Vendor Payments"
wait_row 10 'ACME +. +3 . +501 .'
esc
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0

zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2,5,7,10 | sort -t, -k2n)
expected=$'ACME,1,1001,5.00,Cash\nACME,2,1001,6.00,Cash\nACME,3,1001,30.00,Cash'
[ "$out" = "$expected" ] || fail "payments stored: $out"
# The cash payment of 30.00 is posted with it: the invoice due 100.00 keeps 70.00
# due, and the vendor's balance is its invoices' sum again.
# A CSV column by its header name, in the row whose first column is $2.
column_of() {  # file key name
  awk -F, -v key="$2" -v name="$3" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
    $1 == key { print $c }' "$1"
}
zeph_data export ORDERAP --output "$E2E_DIR/invoices_after.csv"
paid="$(column_of "$E2E_DIR/invoices_after.csv" 1001 AMTPAID),$(column_of "$E2E_DIR/invoices_after.csv" 1001 AMTDUE)"
[ "$paid" = "30.00,70.00" ] || fail "invoice 1001 paid,due after posting: $paid"
zeph_data export VENDORS --output "$E2E_DIR/vendors_after.csv"
due=$(column_of "$E2E_DIR/vendors_after.csv" ACME DUE)
[ "$due" = "70.00" ] || fail "vendor ACME's balance after posting: $due"
zeph_data check
grep -q "placeholders: none left by stopped stations" "$E2E_DIR/.zeph-data.out" || fail "check: $(cat "$E2E_DIR/.zeph-data.out")"
e2e_pass
