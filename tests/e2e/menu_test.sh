#!/usr/bin/env bash
# The main menu in a real terminal: drawn with the company heading centred,
# the title and the choices in their places; Esc ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin menu

zeph_data init --heading "Acme Supply"
zeph_start
wait_for "Enter To Select"

# The window is centred: rows 6 to 19, columns 5 to 75.
expect_row 6 "╔═══"
expect_row 8 "╠═══"
expect_row 17 "╟───"
expect_row 19 "╚═══"
[ "$(column_of 7 "Vendor Maintenance")" = 31 ] || fail "title at column $(column_of 7 "Vendor Maintenance")"
# The heading centred in the 22 columns from window column 25 (screen column 29):
# 11 characters leave 5 blanks before them.
[ "$(column_of 9 "Acme Supply")" = 34 ] || fail "heading at column $(column_of 9 "Acme Supply")"
[ "$(column_of 11 " Vendor Update ")" = 10 ] || fail "first choice at $(column_of 11 " Vendor Update ")"
[ "$(column_of 11 "Statements/Payments")" = 30 ] || fail "second choice misplaced"
[ "$(column_of 13 "Shipping Update")" = 54 ] || fail "sixth choice misplaced"
[ "$(column_of 15 "Exit")" = 37 ] || fail "Exit misplaced"
[ "$(column_of 18 "←↑↓→")" = 15 ] || fail "arrows misplaced"

esc
expect_exit 0
e2e_pass
