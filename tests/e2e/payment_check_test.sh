#!/usr/bin/env bash
# A check payment with its check fields: on a fixed today (03/15/2026) the form
# offers today as payment and check date; the method "Check" leads on to
# "Check Cashed", the check number and date, and the "Press Enter" pause, where
# another key beeps and stays and Enter saves. The payment is stored with every
# field as entered, the invoice's own numbers copied into it.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_check
E2E_FAKETIME="2026-03-15 10:30:00"

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,250.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,COMPCODE,CUS_CODE,DATE,TOTAL,AMTPAID,AMTDUE' \
  '1001,501,CO1,ACME,2026-02-01,250.00,0,250.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "Vendor Payments"          # an empty payment file starts a payment at once
wait_row 5 'Reciept #: +1 '
wait_row 14 '03/15/2026'
wait_row 18 'Check Date: 03/15/26'
type_text "ACME"; press Enter
wait_for "Acme Tools"
type_text "1001"; press Enter
wait_row 14 '1001 +501 +02/01/2026 +03/15/2026 +\$250\.00'
wait_row 10 'Company: CO1'
press Enter
type_text "100"; press Enter
wait_row 20 'New Amount Due: +\$150\.00'
type_text "C"; press Enter             # Check
type_text "N"; press Enter             # not cashed yet
type_text "10077"; press Enter
press Enter                            # the check date: today
wait_stable
type_text "x"                          # not a key of the pause: it stays
wait_stable
screen_text | grep -qF "Vendor Payments" || fail "a key other than Enter left the pause"
press Enter
wait_gone "Vendor Payments"
wait_row 8 'ACME +. +1 . +501 . 03/15/2026 +. +\$100\.00'
esc
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0

zeph_data export PAYMENTP
row=$(sed -n 2p "$E2E_DIR/.zeph-data.out")
[ "$row" = "ACME,1,501,CO1,1001,2026-03-15,100.00,10077,03/15/26,Check,No" ] || fail "payment stored: $row"
e2e_pass
