#!/usr/bin/env bash
# Two stations (the multi-user build on one data directory, one current
# directory) send the tax code listing to the Screen at once: each gets a
# temporary file of its own, both viewers show the listing, and each station's
# file goes when its viewer is left. Meanwhile a Disk report from one of them
# leaves the other's screen file alone.
source "$(dirname "$0")/lib.sh"
e2e_begin report_stations
multi_user_program

zeph_data init --heading "Acme Supply"
printf 'TAXCODE,DESCRIP,PERCENT\nTX,TEXAS,0.0625\nCA,CALIFORNIA,0.0825\n' >"$E2E_DIR/tax.csv"
zeph_data import TAXCODE "$E2E_DIR/tax.csv"
screen_files() { (cd "$E2E_DIR" && ls -- '$TR'*.TMP 2>/dev/null | sort); }

to_screen() {   # station 1 or 2: the tax table, F5, Screen, print
  local n=$1 p=press t=type_text w=wait_for
  [ "$n" = 2 ] && { p=press2; t=type2; w=wait_for2; }
  $w "Enter To Select"; $t "T"; $w "CALIFORNIA"
  $p F5; $w "Please choose a destination for the report"
  $t "S"; $p Enter                       # Screen, then the final stop
  $w "T a x c o d e s"
}
zeph_start
zeph_start2
to_screen 1
to_screen 2
files=$(screen_files)
[ "$(echo "$files" | grep -c .)" = 2 ] || fail "two viewers, screen files: [$files]"
screen_text | grep -q "TEXAS" || fail "station 1's viewer lacks the listing"
screen2 | grep -q "TEXAS" || fail "station 2's viewer lacks the listing"

# Station 2 leaves its viewer and prints the listing to Disk.
esc_station2() { tmux_cmd send-keys -t zeph2 Escape; sleep "$E2E_ESC_PAUSE"; }
esc_station2
wait_for2 "CALIFORNIA"
[ "$(screen_files | grep -c .)" = 1 ] || fail "after station 2 left its viewer: [$(screen_files)]"
echo "$files" | grep -qxF "$(screen_files)" || fail "a new screen file: $(screen_files)"
press2 F5; wait_for2 "Please choose a destination for the report"
type2 "D"; type2 "TAX.TXT"; press2 Enter; press2 Enter
wait_for2 "CALIFORNIA"
grep -q "TEXAS" "$E2E_DIR/TAX.TXT" || fail "no Disk listing"
screen_text | grep -q "TEXAS" || fail "station 1's viewer changed"
[ "$(screen_files | grep -c .)" = 1 ] || fail "station 2's Disk report touched station 1's file"

esc
wait_for "CALIFORNIA"
[ -z "$(screen_files)" ] || fail "screen files left: $(screen_files)"
e2e_pass
