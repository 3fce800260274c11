#!/usr/bin/env bash
# Two stations entering payments at once (two processes of the multi-user build
# on one data directory) get consecutive receipt numbers: each presses Ins on
# the payment table while the other's form is open; `zeph-data check` meanwhile
# sees both placeholders as open on their stations, not as left behind. Then a
# station killed with its form open leaves its placeholder, which check reports
# and --remove-placeholders removes; a station ended by SIGTERM with its form
# open removes its own on the way out.
source "$(dirname "$0")/lib.sh"
e2e_begin payment_stations
multi_user_program

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,DUE' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,100.00' \
  'BEST,Best Parts,2 Main St,Springfield,Il,2175551235,Active,50.00' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,TOTAL,AMTPAID,AMTDUE' \
  '1001,501,ACME,100.00,0,100.00' '2001,601,BEST,50.00,0,50.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

# The payment table's empty file starts a new payment at once.
zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
press Enter
wait_for "Vendor Payments"
wait_row 5 'Reciept #: +1 '

zeph_start2
wait_for2 "Enter To Select"
press2 Right Enter
wait_for2 "Vendor Transaction Menu"
press2 Enter
wait_for2 "Vendor Payments"
screen2 | sed -n 5p | grep -qE 'Reciept #: +2 ' || fail "station 2 got: $(screen2 | sed -n 5p)"

zeph_data check
grep -q "placeholders: none left by stopped stations, 2 open on stations" "$E2E_DIR/.zeph-data.out" \
  || fail "check while both forms are open: $(grep placeholders "$E2E_DIR/.zeph-data.out")"

# Both pay cash, station 2 first.
type2 "BEST"; press2 Enter; wait_for2 "Best Parts"
type2 "2001"; press2 Enter; wait_for2 '$50.00'
press2 Enter; type2 "20"; press2 Enter; wait_for2 '$30.00'
press2 Enter
wait_for2 "INS - Make a Payment"
type_text "ACME"; press Enter; wait_for "Acme Tools"
type_text "1001"; press Enter; wait_row 14 '\$100\.00'
press Enter; type_text "30"; press Enter; wait_row 20 '\$70\.00'
press Enter
wait_for "INS - Make a Payment"

zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2,7 | sort -t, -k2n)
[ "$out" = $'ACME,1,30.00\nBEST,2,20.00' ] || fail "payments stored: $out"

# Station 2 starts a payment (receipt 3) and is killed with its form open.
press2 IC
wait_for2 "Vendor Payments"
screen2 | sed -n 5p | grep -qE 'Reciept #: +3 ' || fail "station 2 got: $(screen2 | sed -n 5p)"
shell2=$(tmux_cmd display-message -p -t zeph2 '#{pane_pid}')
prog2=$(pgrep -P "$shell2" -x zeph) || fail "no program at station 2"
kill -KILL "$prog2"
expect_exit2 137
"$ZEPH_DATA_BIN" --root "$E2E_DIR" check >"$E2E_DIR/check.out" 2>&1 && fail "check passed with a placeholder left"
grep -q "1 placeholder left by stopped stations (receipts 3); --remove-placeholders removes them" "$E2E_DIR/check.out" \
  || fail "check after the kill: $(grep -A1 placeholders "$E2E_DIR/check.out")"
zeph_data check --remove-placeholders
grep -q "1 placeholder left by stopped stations (receipts 3): 1 removed" "$E2E_DIR/.zeph-data.out" \
  || fail "removal: $(grep placeholders "$E2E_DIR/.zeph-data.out")"

# Station 1 starts a payment (receipt 3 again) and is ended by SIGTERM.
press IC
wait_for "Vendor Payments"
wait_row 5 'Reciept #: +3 '
shell1=$(tmux_cmd display-message -p -t zeph '#{pane_pid}')
prog1=$(pgrep -P "$shell1" -x zeph) || fail "no program at station 1"
kill -TERM "$prog1"
expect_exit 143
zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2 | sort -t, -k2n)
[ "$out" = $'ACME,1\nBEST,2' ] || fail "payments after SIGTERM: $out"
zeph_data check
grep -q "placeholders: none left by stopped stations" "$E2E_DIR/.zeph-data.out" || fail "check: $(cat "$E2E_DIR/.zeph-data.out")"
e2e_pass
