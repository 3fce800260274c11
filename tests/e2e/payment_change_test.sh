#!/usr/bin/env bash
# A posted payment changed from 30.00 to 40.00 applies only the difference: the
# invoice due 100.00 ends with 40.00 paid and 60.00 due, and the vendor's balance
# follows; opening it again and saving it unchanged (F10) changes nothing.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_change

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,70.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,TOTAL,AMTPAID,AMTDUE' '1001,501,ACME,100.00,30.00,70.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"
printf '%s\n' 'CUS_CODE,RECIEPTNUM,INVOICENUM,ORDER,AMTDUE,METHOD' 'ACME,1,501,1001,30.00,Cash' >"$E2E_DIR/payments.csv"
zeph_data import PAYMENTP "$E2E_DIR/payments.csv"

# A CSV column by its header name, in the row whose first column is $2.
column_of() {  # file key name
  awk -F, -v key="$2" -v name="$3" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
    $1 == key { print $c }' "$1"
}
stored() {  # "paid,due of invoice 1001;balance of ACME"
  zeph_data export ORDERAP --output "$E2E_DIR/o.csv"
  zeph_data export VENDORS --output "$E2E_DIR/v.csv"
  echo "$(column_of "$E2E_DIR/o.csv" 1001 AMTPAID),$(column_of "$E2E_DIR/o.csv" 1001 AMTDUE);$(column_of "$E2E_DIR/v.csv" ACME DUE)"
}

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "INS - Make a Payment"
press Enter                     # the payment on the bar: change it
wait_for "Record will be Changed"
wait_row 14 '\$100\.00 +\$30\.00'   # Inv bal: what is due before this payment
press Enter Enter Enter         # vendor, invoice, payment date
type_text "40"; press Enter
wait_row 20 'New Amount Due: +\$60\.00'
press Enter                     # Cash: saved at once
wait_gone "Record will be Changed"
wait_row 8 'ACME +. +1 . +501 .* \$40\.00'
press Enter
wait_for "Record will be Changed"
wait_row 14 '\$100\.00 +\$40\.00'
press F10                       # saved unchanged
wait_gone "Record will be Changed"
esc
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0

got=$(stored)
[ "$got" = "40.00,60.00;60.00" ] || fail "after the change and the unchanged save (paid,due;balance): $got"
e2e_pass
