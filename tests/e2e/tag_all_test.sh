#!/usr/bin/env bash
# The vendor print module from the main menu's "General Reports": the cards
# (a ZIP with a leading zero, an extension of 0000 dropped), Alt-T tagging all
# 300 vendors, then Alt-F flipping every tag off, the tag file checked with
# zeph-data while the program runs (a station's tags go when it ends), and
# Ctrl-T for one vendor.
source "$(dirname "$0")/lib.sh"
e2e_begin tag_all

zeph_data init --heading "Acme Supply"
{
  echo "CODE,NAME,CITY,STATE,ZIP"
  echo "V001,Acme Tools,Boston,MA,21340000"
  for i in $(seq 2 300); do printf 'V%03d,Vendor %d,Newark,NJ,71021234\n' "$i" "$i"; done
} >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"

# tags_stored: the number of tags in the tag file now.
tags_stored() {
  (cd "$E2E_DIR" && zeph_data export TAGFILE_ --output "$E2E_DIR/tags.csv") || exit 1
  echo $(($(wc -l <"$E2E_DIR/tags.csv") - 1))
}
# mark N: the tag column of card N (window row 7 + 5(N-1), screen column 6).
mark() { local r; r=$(screen_row $((9 + 5 * ($1 - 1)))); echo "${r:5:1}"; }

zeph_start
wait_for "Enter To Select"
press Down Down Enter
wait_for "Vendor Print Module"
wait_for "Boston,MA 02134 "
expect_row 15 "Newark,NJ 07102-1234"
[ "$(mark 1)" = " " ] || fail "a card is tagged on entry"

press M-t
wait_row 9 "√"
[ "$(mark 2)$(mark 3)" = "√√" ] || fail "tag all left cards untagged: '$(mark 2)$(mark 3)'"
wait_gone "Tagging All"
[ "$(tags_stored)" = 300 ] || fail "tag all stored $(tags_stored) tags"

press M-f
wait_row 9 "│   │"
wait_gone "Toggling Tags"
[ "$(tags_stored)" = 0 ] || fail "flip all left $(tags_stored) tags"
[ "$(mark 1)$(mark 2)$(mark 3)" = "   " ] || fail "flip all left marks"

press C-t
wait_row 9 "√"
[ "$(tags_stored)" = 1 ] || fail "Ctrl-T stored $(tags_stored) tags"

esc
wait_gone "Vendor Print Module"
wait_for "Enter To Select"
press End Enter
expect_exit 0
[ "$(tags_stored)" = 0 ] || fail "the station's tags stayed after it ended"
e2e_pass
