#!/usr/bin/env bash
# A Disk name that would overwrite a data file, a data file's companion or start
# with "+" is refused in the destination dialog with the reason, the cursor
# stays on the name and nothing is written; a plain name then gets the report.
source "$(dirname "$0")/lib.sh"
e2e_begin report_names

zeph_data init --heading "Acme Supply"
printf 'TAXCODE,DESCRIP,PERCENT\nTX,TEXAS,0.0625\n' >"$E2E_DIR/tax.csv"
zeph_data import TAXCODE "$E2E_DIR/tax.csv"
zeph_start
wait_for "Enter To Select"
type_text "T"                             # "Tax Code Update"
wait_for "TEXAS"
press F5
wait_for "Please choose a destination for the report"
type_text "D"                             # Disk
names() { (cd "$E2E_DIR" && find . -type f ! -name '.terminal-output' | sort); }
before=$(names)
for name in "taxcode.dat" "MENU/DATA/TAXCODE.DAT-wal" "+x"; do
  case $name in
    *.dat) why='Name cannot end with ".DAT"' ;;
    *-wal) why='Name belongs to a data file' ;;
    +*) why='Name cannot start with "+"' ;;
  esac
  press C-End                             # the field keeps the last name: clear it
  type_text "$name"; press Enter
  wait_for "$why"
done
[ "$before" = "$(names)" ] || fail "a refused name made a file: $(names)"

press C-End
type_text "TAXES.TXT"; press Enter        # the name
press Enter                               # the final stop: write it
wait_gone "Please choose a destination for the report"
wait_for "TEXAS"
grep -q "T a x c o d e s" "$E2E_DIR/TAXES.TXT" || fail "no listing in TAXES.TXT"
grep -q "TX *TEXAS *0.0625" "$E2E_DIR/TAXES.TXT" || fail "the code is not in TAXES.TXT"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0
zeph_data export TAXCODE
grep -qx "TX,TEXAS,0.0625" "$E2E_DIR/.zeph-data.out" || fail "the tax codes changed: $(cat "$E2E_DIR/.zeph-data.out")"
e2e_pass
