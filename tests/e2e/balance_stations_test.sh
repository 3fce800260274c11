#!/usr/bin/env bash
# Two stations of the multi-user build press F8 on the same vendor, again and
# again, while another program of the package adds that vendor's invoices with
# plain SQL (sqlite3, or psql when the company is on a server); after its last
# invoice both press F8 at once. The stored balance is then the sum of every
# amount due on the vendor's invoices, and neither station was refused an update.
source "$(dirname "$0")/lib.sh"
e2e_begin balance_stations
multi_user_program

zeph_data init --heading "Acme Supply"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS' \
  'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active' \
  'BEST,Best Parts,2 Main St,Springfield,Il,2175551235,Active' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf 'ORDER,CUS_CODE,AMTDUE\n1001,ACME,100.00\n1002,ACME,-20.00\n1003,BEST,5.00\n' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"

# The other program: one invoice per transaction, ACME's with credits among
# them, now and then one of BEST's. Amounts in cents, as the files keep money.
amount() { echo $(( ($1 * 7919) % 50000 - 10000 )); }
expected=8000
for i in $(seq 1 40); do expected=$((expected + $(amount "$i"))); done
other_program() {
  local i
  for i in $(seq 1 40); do
    company_sql ORDERAP "INSERT INTO \"ORDERAP\" (\"ORDER\", \"CUS_CODE\", \"AMTDUE\") VALUES ($((2000 + i)), 'ACME', $(amount "$i"));" \
      || exit 1
    if [ $((i % 8)) = 0 ]; then
      company_sql ORDERAP "INSERT INTO \"ORDERAP\" (\"ORDER\", \"CUS_CODE\", \"AMTDUE\") VALUES ($((3000 + i)), 'BEST', 1);" || exit 1
    fi
    sleep 0.05
  done
}

zeph_start
zeph_start2
wait_for "Enter To Select"; press Enter; wait_for "Acme Tools"
wait_for2 "Enter To Select"; press2 Enter; wait_for2 "Acme Tools"

other_program &
E2E_BACKGROUND=$!
presses=0
while kill -0 "$E2E_BACKGROUND" 2>/dev/null; do
  press F8
  press2 F8
  presses=$((presses + 1))
  sleep 0.1
done
wait "$E2E_BACKGROUND" || fail "the other program's inserts failed"
E2E_BACKGROUND=""
[ $presses -ge 5 ] || fail "only $presses rounds of F8 while the invoices came in"
press F8
press2 F8

# Leaving the table and the program at each station: keys are taken in order,
# so every F8 has been carried out when the menu shows again.
tmux_cmd send-keys -t zeph Escape
tmux_cmd send-keys -t zeph2 Escape
sleep "$E2E_ESC_PAUSE"
wait_for "Enter To Select"
wait_for2 "Enter To Select"
press End Enter
press2 End Enter
expect_exit 0
expect_exit2 0
output_has "not updated" && fail "station 1 was refused an update"
output2_has "not updated" && fail "station 2 was refused an update"

due=$(company_sql VENDORS "SELECT \"DUE\" FROM \"VENDORS\" WHERE \"CODE\" = 'ACME';")
sum=$(company_sql ORDERAP "SELECT SUM(\"AMTDUE\") FROM \"ORDERAP\" WHERE \"CUS_CODE\" = 'ACME';")
[ "$sum" = "$expected" ] || fail "the invoices add up to $sum cents, expected $expected"
[ "$due" = "$expected" ] || fail "ACME's stored balance is $due cents, its invoices add up to $expected"
e2e_pass
