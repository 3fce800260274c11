#!/usr/bin/env bash
# Two stations on one data directory (two processes of the multi-user build,
# which opens the files shared, in two tmux sessions): both open the same
# vendor; the first saves a change; the second station's save then shows
# "Changed By Another Station!" with the first station's values, and saving
# again stores what it shows.
#
# The multi-user build lives in build-multi (make multi); multi_user_program
# brings it up to date first, taking turns with the other tests that use it.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_stations

multi_user_program

zeph_data init --heading "Acme Supply"
printf 'CODE\nUP\n' >"$E2E_DIR/ship.csv"; zeph_data import SHIP "$E2E_DIR/ship.csv"
printf 'CODE\n30\n' >"$E2E_DIR/terms.csv"; zeph_data import NETCODE "$E2E_DIR/terms.csv"
printf 'TAXCODE\nNY\n' >"$E2E_DIR/tax.csv"; zeph_data import TAXCODE "$E2E_DIR/tax.csv"
printf 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,SHIPMETHOD,NETCODE,TAXCODE\nACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,UP,30,NY\n' \
  >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"

# The second station: a session of its own on the same server and directory.
s2() { tmux_cmd "$@"; }
screen2() { tmux_cmd capture-pane -p -t zeph2; }
press2() { local k; for k in "$@"; do tmux_cmd send-keys -t zeph2 "$k"; done; }
type2() { tmux_cmd send-keys -t zeph2 -l -- "$1"; }
wait_for2() {
  local start=$SECONDS
  while ! screen2 | grep -qF -- "$1"; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && { echo "--- station 2 ---" >&2; screen2 >&2; fail "station 2 timed out waiting for: $1"; }
    sleep 0.05
  done
}

zeph_start
tmux_cmd new-session -d -s zeph2 -x 80 -y 25 -e LANG=C.UTF-8 \
  "cd $(printf %q "$E2E_DIR") && $(printf %q "$ZEPH_BIN") --root $(printf %q "$E2E_DIR"); sleep 600" \
  || fail "could not start the second station"

for station in 1 2; do
  if [ $station = 1 ]; then wait_for "Enter To Select"; press Enter; wait_for "Acme Tools"; press Enter
  else wait_for2 "Enter To Select"; press2 Enter; wait_for2 "Acme Tools"; press2 Enter; fi
done
wait_for "Record will be Changed"
wait_for2 "Record will be Changed"

# Station 1 changes the name and saves.
press Enter Enter                          # the code, the status
type_text "Acme Tools One"
press F10
wait_for "Vendor Maintenance Table"
wait_for "Acme Tools One"

# Station 2 changes the same vendor and saves: refused, with station 1's values.
press2 Enter Enter
type2 "Acme Tools Two"
press2 F10
wait_for2 "Changed By Another Station!"
wait_for2 "Acme Tools One"
screen2 | grep -qF "Acme Tools Two" && fail "station 2 still shows its own version"

# Saving again stores what station 2 now shows.
press2 F10
wait_for2 "Vendor Maintenance Table"

for k in Escape; do press "$k"; press2 "$k"; done
sleep "$E2E_ESC_PAUSE"
wait_for "Enter To Select"
wait_for2 "Enter To Select"
press End Enter
press2 End Enter
expect_exit 0

zeph_data export VENDORS
out=$(cat "$E2E_DIR/.zeph-data.out")
echo "$out" | grep -q '^ACME,Acme Tools One,' || fail "stored: $out"
e2e_pass
