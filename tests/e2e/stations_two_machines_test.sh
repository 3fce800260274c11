#!/usr/bin/env bash
# Stations on two machines, one company on a server: station 1 runs in a network
# namespace of its own, station 2 in another (scripts/netns-stations.sh), and
# both reach a cluster of the test's own over a bridge of the root namespace,
# the server listening on the bridge's address alone and taking the role's
# password (scram) from a pgpass file. There, as with local files:
#   - the stale-record check: station 2's save of a vendor that station 1
#     changed meanwhile shows station 1's version (stations_change_vendor);
#   - holds: the placeholder station 1's payment form holds is seen held from
#     station 2's machine (zeph-data check there counts it open on a station);
#   - posting: both stations pay the same invoice at once; the invoice and the
#     vendor's balance take both payments;
#   - station 1 killed with a form open: its server sessions end with it, and
#     from station 2's machine the placeholder it left is found and removed.
# The stations' server sessions are checked to come from their own machines.
# Needs root for the namespaces: without it the test fails, saying so.
source "$(dirname "$0")/lib.sh"
e2e_begin stations_two_machines
[ "$(id -u)" -eq 0 ] || fail "the two machines are network namespaces, which need root (running as $(id -un))"
multi_user_program

# The two machines, then the server on the bridge; removed again however the test ends.
netns_state="$E2E_DIR/.netns"
e2e_on_exit "$(printf %q "$ZEPH_SOURCE_DIR/scripts/netns-stations.sh") down $(printf %q "$netns_state")"
"$ZEPH_SOURCE_DIR/scripts/netns-stations.sh" up "$netns_state" $$ >"$E2E_DIR/.netns.out" 2>&1 \
  || fail "no network namespaces: $(cat "$E2E_DIR/.netns.out")"
source "$netns_state"
cluster="$E2E_DIR/.cluster"
e2e_on_exit "$(printf %q "$ZEPH_SOURCE_DIR/scripts/pg-cluster.sh") stop $(printf %q "$cluster")"
"$ZEPH_SOURCE_DIR/scripts/pg-cluster.sh" start "$cluster" --listen "$NETNS_SERVER" --allow "$NETNS_SUBNET" \
  >"$E2E_DIR/.cluster.out" 2>&1 || fail "no cluster on $NETNS_SERVER: $(cat "$E2E_DIR/.cluster.out")"
export PGPASSFILE="$cluster/pgpass"
e2e_use_server "$cluster/pg-url"
E2E_NETNS1=$NETNS_A
E2E_NETNS2=$NETNS_B

# sessions_from: the addresses the stations' server sessions come from, sorted, on one line.
sessions_from() {
  psql "$(cat "$cluster/pg-url")" -X -qAt -c "SELECT host(client_addr) FROM pg_stat_activity
      WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()" | sort -u | tr '\n' ' '
}
# wait_sessions_from WANT: until the stations' sessions come from the addresses WANT (sorted, each followed by a space).
wait_sessions_from() {
  local start=$SECONDS
  until [ "$(sessions_from)" = "$1" ]; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && fail "server sessions from: $(sessions_from), expected: $1"
    sleep 0.05
  done
}

stations_company
zeph_start
zeph_start2
stations_change_vendor

# Station 1's payment form holds its placeholder; station 2's machine sees it held.
open_payments 1 1
check_at 2 passes "placeholders: none left by stopped stations, 1 open on a station"
open_payments 2 2
wait_sessions_from "$(printf '%s\n' "$NETNS_ADDR_A" "$NETNS_ADDR_B" | sort | tr '\n' ' ')"

# Both pay invoice 1001 (100.00 owed) and save at once: 30.00 and 20.00.
fill_payment 1 ACME "Acme Tools" 1001 100.00 30 70.00
fill_payment 2 ACME "Acme Tools" 1001 100.00 20 80.00
save_payments 1 2
zeph_data export PAYMENTP
out=$(tail -n +2 "$E2E_DIR/.zeph-data.out" | grep -v '^Exported' | cut -d, -f1,2,7 | sort -t, -k2n)
[ "$out" = $'ACME,1,30.00\nACME,2,20.00' ] || fail "payments stored: $out"
balances() {
  company_sql ORDERAP "SELECT \"ORDER\", \"AMTPAID\", \"AMTDUE\" FROM \"ORDERAP\" ORDER BY \"ORDER\";"
  company_sql VENDORS "SELECT \"CODE\", \"DUE\" FROM \"VENDORS\" ORDER BY \"CODE\";"
}
want=$'1001|5000|5000\n2001|0|5000\nACME|5000\nBEST|5000'   # cents
[ "$(balances)" = "$want" ] || fail "invoices and vendors after both payments: $(balances | tr '\n' ' ')"

# Station 1 starts another payment (receipt 3) and is killed with its form open:
# its sessions end, and station 2's machine finds its placeholder left and removes it.
press IC
expect_receipt 1 3
kill_station 1 KILL 137
wait_sessions_from "$NETNS_ADDR_B "
check_at 2 fails "1 placeholder left by stopped stations (receipts 3); --remove-placeholders removes them"
check_at 2 passes "1 placeholder left by stopped stations (receipts 3): 1 removed" --remove-placeholders

# Station 2 leaves the program; the balances are as both payments left them.
press2 Escape
wait_for2 "Vendor Transaction Menu"
press2 Escape
wait_for2 "Enter To Select"
press2 End Enter
expect_exit2 0
[ "$(balances)" = "$want" ] || fail "invoices and vendors at the end: $(balances | tr '\n' ' ')"
e2e_pass
