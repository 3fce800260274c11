#!/usr/bin/env bash
# F7 on the payment form lists the vendor's checks (another vendor's absent) and
# reads those payments while it scrolls; F10 afterwards saves the payment being
# edited, not the one the list read last: receipt 1 changed from 30.00 to 40.00
# is stored with 40.00, the listed payments are as they were, and only receipt
# 1's invoice takes the difference.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_checks_save

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,105.00' \
  'BETA,Beta Parts,2 Elm St,Springfield,Il,2175554321,Active,65.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,TOTAL,AMTPAID,AMTDUE' \
  '1001,501,ACME,100.00,30.00,70.00' '1003,503,ACME,60.00,25.00,35.00' \
  '2001,601,BETA,75.00,10.00,65.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"
printf '%s\n' 'CUS_CODE,RECIEPTNUM,INVOICENUM,ORDER,AMTDUE,METHOD,CHKNUM' \
  'ACME,1,501,1001,30.00,Cash,' 'ACME,2,503,1003,20.00,Check,10077' \
  'ACME,3,503,1003,5.00,Check,10090' 'BETA,4,601,2001,10.00,Check,10050' >"$E2E_DIR/payments.csv"
zeph_data import PAYMENTP "$E2E_DIR/payments.csv"
zeph_data export PAYMENTP
before=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | sort)

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "INS - Make a Payment"
press Enter                         # receipt 1 (invoice 501) on the bar: change it
wait_for "Record will be Changed"
press Enter Enter Enter             # vendor, invoice, payment date
type_text "40"; press Enter
wait_row 20 'New Amount Due: +\$60\.00'
press F7
wait_for "Check Maintenance Table"
wait_for "10090"
rows=$(screen_text | sed -n 13,20p)
grep -qF 10077 <<<"$rows" || fail "check 10077 not listed: $rows"
grep -qF 10050 <<<"$rows" && fail "another vendor's check is listed: $rows"
press Down Down Down                # the bar on the last check: the list read it
wait_stable
esc
wait_gone "Check Maintenance Table"
wait_row 5 'Reciept #: +1 '
wait_row 14 '\$100\.00 +\$40\.00'   # Inv bal: due before this payment
press F10
wait_gone "Record will be Changed"
esc
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0

zeph_data export PAYMENTP
after=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | sort)
changed=$(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | cut -d, -f1,2,5,7)
[ "$changed" = $'< ACME,1,1001,30.00\n> ACME,1,1001,40.00' ] || fail "payments changed: $changed"
zeph_data export ORDERAP --output "$E2E_DIR/o.csv"
amounts=$(awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) c[$i] = i; next }
  { print $c["ORDER"] "," $c["AMTPAID"] "," $c["AMTDUE"] }' "$E2E_DIR/o.csv" | sort)
[ "$amounts" = $'1001,40.00,60.00\n1003,25.00,35.00\n2001,10.00,65.00' ] || fail "invoices (order,paid,due): $amounts"
e2e_pass
