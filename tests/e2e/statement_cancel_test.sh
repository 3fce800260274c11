#!/usr/bin/env bash
# Esc during a long statement run (a demo company of 100,000 invoices) to
# Disk: a key typed ahead pauses it at its first look at the keyboard ("<Esc>
# to abort..."), Esc then ends it; the file ends with the footer of the
# statement under way and the cancel banner, and the transactions menu is back.
source "$(dirname "$0")/lib.sh"
e2e_begin statement_cancel
E2E_FAKETIME="2026-03-15 10:30:00"

zeph_data demo --vendors 3000 --invoices 100000 --today 2026-03-15

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
type_text "F"
wait_for "Please choose a destination"
type_text "D"
type_text "LONG.TXT"
press Enter Enter
type_text "x"
wait_for "<Esc> to abort.  Any other key to continue."
esc
wait_gone "Processed" 30
wait_for "Vendor Transaction Menu"
f="$E2E_DIR/LONG.TXT"
[ -f "$f" ] || fail "no LONG.TXT"
# The end: the banner after the page's form feed, its own form feed last.
tail -n 4 "$f" | tr -d '\r' >"$E2E_DIR/tail.txt"
printf '%s\n' $'\f**********************' '*  REPORT CANCELLED  *' '**********************' >"$E2E_DIR/banner.txt"
printf '\f' >>"$E2E_DIR/banner.txt"
cmp -s "$E2E_DIR/tail.txt" "$E2E_DIR/banner.txt" || fail "the file does not end with the banner: $(tail -n 6 "$f" | cat -A)"
# Before it, the last line of the footer of the statement under way (its boxes' bottom).
tail -n 5 "$f" | head -n 1 | LC_ALL=C grep -q $'^ \xC8\xCD*\xBC  *\xC8\xCD*\xBC\r$' || fail "no footer before the banner: $(tail -n 8 "$f" | cat -A)"
# Stopped: not every vendor got a statement.
n=$(grep -ac 'Total Amount Due' "$f")
[ "$n" -lt 3000 ] || fail "$n statements: the run was not stopped"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0
e2e_pass
