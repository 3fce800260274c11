#!/usr/bin/env bash
# The tagged vendor list and mailing labels end to end: three vendors tagged
# on the vendor print module's cards (two of them of one name, one with a ZIP
# that starts with 0), F5, "Print Tagged Items Only?" Y, then from the report
# choices the vendor list and the labels, each to a Disk file through the
# destination dialog; both files compared with their fixtures byte for byte.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_list_tagged
FIXTURES="$(dirname "$0")/fixtures"

zeph_data init --heading "Acme Supply"
cat >"$E2E_DIR/vendors.csv" <<'CSV'
CODE,NAME,ADDRESS,CITY,STATE,ZIP,PHONE1,CONTACT1
A001,Acme Supply,1 Main St,Boston,MA,21340000,6175551234,Jo Smith
A002,Best Parts,22 Elm Ave,Newark,NJ,71021234,9735550100,Al Berg
A003,Cobalt Works,5 Mill Rd,Hanover,,37550000,6035550199,Cy Dunn
A004,Best Parts,7 Oak St,Trenton,NJ,86080000,6095550123,Bo Lind
A005,Zenith Tools,9 Pine St,Chicago,IL,606011234,3125550100,Max Ott
CSV
zeph_data import VENDORS "$E2E_DIR/vendors.csv"

# print_to NAME: the destination dialog answered with Disk and NAME; waits until
# the report is done (its progress gone) and the file is there.
print_to() {
  wait_for "Please choose a destination"
  press D
  type_text "$1"
  press Enter Enter
  wait_gone "Please choose a destination"
  wait_gone "Processed"
  [ -f "$E2E_DIR/$1" ] || fail "no report file $1"
}
# same_as FILE FIXTURE: byte for byte, or the difference shown.
same_as() {
  cmp -s "$E2E_DIR/$1" "$FIXTURES/$2" && return 0
  diff <(iconv -f CP437 -t UTF-8 "$FIXTURES/$2" | od -c) <(iconv -f CP437 -t UTF-8 "$E2E_DIR/$1" | od -c) >&2
  fail "$1 differs from $2"
}

zeph_start
wait_for "Enter To Select"
press Down Down Enter
wait_for "Vendor Print Module"
# Tag A001 and A002 (the bar moves on by itself), skip A003, tag A004.
press C-t C-t Down C-t
wait_for "Trenton"

press F5
wait_for "Print Tagged Items Only?"
press Y
wait_for "Report Choices"
press V
print_to LIST.TXT
same_as LIST.TXT vendor_list_tagged.txt

wait_for "Report Choices"
press M
print_to LABELS.TXT
same_as LABELS.TXT labels_tagged.txt

esc
wait_gone "Report Choices"
wait_gone "Print Tagged Items Only?"
wait_for "Vendor Print Module"
esc
wait_gone "Vendor Print Module"
wait_for "Enter To Select"
press End Enter
expect_exit 0
e2e_pass
