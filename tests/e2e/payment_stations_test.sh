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

stations_company

# Each station's payment form: receipts 1 and 2, both open on their stations.
zeph_start
open_payments 1 1
zeph_start2
open_payments 2 2
check_at 1 passes "placeholders: none left by stopped stations, 2 open on stations"

# Both pay cash, station 2 first.
fill_payment 2 BEST "Best Parts" 2001 50.00 20 30.00
save_payments 2
fill_payment 1 ACME "Acme Tools" 1001 100.00 30 70.00
save_payments 1

zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2,7 | sort -t, -k2n)
[ "$out" = $'ACME,1,30.00\nBEST,2,20.00' ] || fail "payments stored: $out"

# Station 2 starts a payment (receipt 3) and is killed with its form open.
press2 IC
expect_receipt 2 3
kill_station 2 KILL 137
check_at 1 fails "1 placeholder left by stopped stations (receipts 3); --remove-placeholders removes them"
check_at 1 passes "1 placeholder left by stopped stations (receipts 3): 1 removed" --remove-placeholders

# Station 1 starts a payment (receipt 3 again) and is ended by SIGTERM.
press IC
expect_receipt 1 3
kill_station 1 TERM 143
zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2 | sort -t, -k2n)
[ "$out" = $'ACME,1\nBEST,2' ] || fail "payments after SIGTERM: $out"
check_at 1 passes "placeholders: none left by stopped stations"
e2e_pass
