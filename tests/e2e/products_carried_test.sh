#!/usr/bin/env bash
# F5 on the vendor table: the products of the highlighted vendor imported with
# zeph-data, in key order with the details of the one under the bar (a
# shortage with its minus after the digits), paged, the keys that would change
# products doing nothing, Esc back to the table; a vendor without products
# says so and goes back at the next key.
source "$(dirname "$0")/lib.sh"
e2e_begin products_carried

zeph_data init --heading "Acme Supply"
printf 'CODE,NAME\nACME,Acme Tools\nACMEX,Acme Extra\nBEST,Best Parts\n' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
{
  echo "ITEM,DESC,PRICE,DISTRIBUTOR,QNTAV,TAXABLE"
  echo "HAM-16,Claw Hammer 16 oz,12.50,ACME,-12,N"
  for i in $(seq 1 11); do printf 'NAIL-%02d,Nails size %d,1.25,ACME,%d,Y\n' "$i" "$i" "$((i * 10))"; done
  echo "EXTRA-1,Not Acme's,9.99,ACMEX,5,Y"
} >"$E2E_DIR/products.csv"
zeph_data import PRODUCTS "$E2E_DIR/products.csv"

# The list: window row 7 on (screen row 9), product codes from column 6.
line() { local r; r=$(screen_row $((8 + $1))); r=${r:5:20}; echo "${r// /}"; }
units() { local r; r=$(screen_row 14); echo "${r:44:8}"; }   # columns 45-52

zeph_start
wait_for "Enter To Select"
press Enter
wait_for "Vendor Maintenance Table"
wait_for "Acme Tools"
press F5
wait_for "Vendor Products Carried"
wait_for "Claw Hammer 16 oz"
[ "$(line 1)" = HAM-16 ] && [ "$(line 10)" = NAIL-09 ] || fail "first page: $(line 1) .. $(line 10)"
expect_row 12 '$12.50'
[ "$(units)" = "     12-" ] || fail "units on hand shown as '$(units)'"
press Down
wait_for "Nails size 1 "
[ "$(units)" = "     10 " ] || fail "units of NAIL-01 shown as '$(units)'"

press PageDown
wait_for "NAIL-11"
[ "$(line 10)" = NAIL-11 ] || fail "last page ends with $(line 10)"
screen_text | grep -qF "EXTRA-1" && fail "another vendor's product is listed"
before=$(screen_text)
press IC DC C-c M-m                       # Ins, Del, Ctrl-C, Ctrl-M (Alt-M)
wait_stable
[ "$(screen_text)" = "$before" ] || fail "a key that would change products changed the screen"

esc
wait_gone "Vendor Products Carried"
wait_for "Vendor Maintenance Table"
press Down Down
wait_for "Best Parts"
press F5
wait_row 25 "There are no records available"
expect_row 3 "Vendor Products Carried"
press Space
wait_gone "Vendor Products Carried"
wait_for "Best Parts"
esc
wait_for "Enter To Select"
press End Enter
expect_exit 0
e2e_pass
