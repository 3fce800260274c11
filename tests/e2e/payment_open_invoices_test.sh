#!/usr/bin/env bash
# An invoice number that is not on file, typed on the payment form, opens the
# vendor's open invoices: only ACME's invoices with an amount due are listed
# (ACME's paid invoice and BETA's open one are not), with their total; Down and
# Enter pick the second, which fills the form, and the payment saved on it
# carries that invoice.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_open_invoices

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,140.50' \
  'BETA,Beta Parts,2 Elm St,Springfield,Il,2175554321,Active,75.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,COMPCODE,CUS_CODE,DATE,TOTAL,AMTPAID,AMTDUE' \
  '1001,501,CO1,ACME,2026-02-01,100.00,0,100.00' \
  '1002,502,CO2,ACME,2026-02-02,80.00,80.00,0' \
  '1003,503,CO3,ACME,2026-02-03,60.00,19.50,40.50' \
  '2001,601,CO4,BETA,2026-02-04,75.00,0,75.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "Vendor Payments"          # an empty payment file starts a payment at once
type_text "ACME"; press Enter
wait_for "Acme Tools"
type_text "9999"; press Enter       # no such invoice
wait_for "Open Invoices"
wait_for "Total Open Invoices"
rows=$(screen_text | sed -n 8,19p)
grep -qE '^.  +1001 +501 +02/01/2026 +\$100\.00 +\$100\.00 +CO1' <<<"$rows" || fail "invoice 501 not listed: $rows"
grep -qE '^.  +1003 +503 +02/03/2026 +\$60\.00 +\$40\.50 +CO3' <<<"$rows" || fail "invoice 503 not listed: $rows"
grep -qE '502|601' <<<"$rows" && fail "a paid or another vendor's invoice is listed: $rows"
expect_row 20 'ACME'
expect_row 20 'Acme Tools'
wait_row 22 '\$140\.50'
press Down Enter
wait_gone "Open Invoices"
wait_row 14 '1003 +503 +02/03/2026 .* \$40\.50'
wait_row 10 'Company: CO3'
press Enter                         # the payment date: today
type_text "40.50"; press Enter
wait_row 20 'New Amount Due: +\$0\.00'
press Enter                         # Cash: saved at once
wait_gone "Vendor Payments"
esc
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0

zeph_data export PAYMENTP
row=$(sed -n 2p "$E2E_DIR/.zeph-data.out" | cut -d, -f1-5,7)
[ "$row" = "ACME,1,503,CO3,1003,40.50" ] || fail "payment stored: $row"
e2e_pass
