#!/usr/bin/env bash
# Paging and the locator over a few hundred vendors: PgDn, Ctrl-PgDn and
# Ctrl-PgUp show the pages in code order with the marks of more vendors above
# and below; typed letters (small ones taken as capitals) move the bar to the
# first vendor at or after them.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_paging

zeph_data init --heading "Acme Supply"
{
  echo "CODE,NAME"
  for i in $(seq 1 300); do printf 'V%04d,Vendor number %d\n' "$i" "$i"; done
} >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"

# Rows of the list on the screen: window row 7 (screen row 9) and on.
line() { local r; r=$(screen_row $((8 + $1))); r=${r:14:8}; echo "${r// /}"; }   # columns 15-22
marks() { local r; r=$(screen_row "$1"); echo "${r:11:1}"; }                     # column 12

zeph_start
wait_for "Enter To Select"
press Enter
wait_for "Vendor Maintenance Table"
wait_for "Vendor number 1 "
[ "$(line 1)" = V0001 ] && [ "$(line 10)" = V0010 ] || fail "first page: $(line 1) .. $(line 10)"
[ "$(marks 9)" = "│" ] && [ "$(marks 17)" = "↓" ] || fail "marks on the first page: $(marks 9) $(marks 17)"

press PageDown
wait_for "Vendor number 11 "
[ "$(line 1)" = V0011 ] || fail "second page starts with $(line 1)"
[ "$(marks 9)" = "↑" ] || fail "no mark above on the second page"

press C-PageDown
wait_for "Vendor number 300"
[ "$(line 10)" = V0300 ] && [ "$(line 1)" = V0291 ] || fail "last page: $(line 1) .. $(line 10)"
[ "$(marks 17)" = "│" ] || fail "a mark below on the last page"
press Down                                # on the last vendor: nothing changes
wait_stable
[ "$(line 10)" = V0300 ] || fail "Down moved past the last vendor"

type_text "V015"                          # the locator
wait_for "Vendor number 150"
wait_row 5 "V015"
[ "$(line 4)" = V0150 ] && [ "$(line 1)" = V0147 ] || fail "located page: $(line 1) .. $(line 4)"

press C-PageUp
wait_for "Vendor number 1 "
[ "$(line 1)" = V0001 ] || fail "Ctrl-PgUp: $(line 1)"
type_text "X"                             # past the last code: the last vendor
wait_for "Vendor number 300"
press C-PageUp
wait_for "Vendor number 1 "
type_text "v002"                          # small letters find the codes, stored in capitals
wait_row 5 "V002"
wait_for "Vendor number 20 "
[ "$(line 4)" = V0020 ] || fail "located by small letters: $(line 1) .. $(line 4)"

esc
wait_for "Enter To Select"
press End Enter
expect_exit 0
e2e_pass
