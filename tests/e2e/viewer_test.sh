#!/usr/bin/env bash
# `zeph view FILE` on a statement report: the first screen, frozen heading rows,
# a search for a vendor near the end, a range marked and printed to Disk (the
# report's own name refused), compared with a fixture; the key help; Esc ends
# the program. A file that cannot be viewed is refused before the terminal is
# touched.
source "$(dirname "$0")/lib.sh"
e2e_begin viewer

zeph_data init --heading "Acme Supply"   # the printers' file the print dialog opens
cp "$(dirname "$0")/fixtures/viewer_statement.txt" "$E2E_DIR/STATEMNT.TXT"
zeph_start view STATEMNT.TXT
wait_for "*** Start of Report ***"
expect_row 2 "VENDOR STATEMENTS"
expect_row 25 "Rows:1-23"
expect_row 25 "Marked:ALL"

# Three heading rows frozen (R, the bar two rows down, Enter).
press r Down Down Enter
wait_stable

# Search, in small letters, for a vendor near the end: its first line comes to
# the first scrolling row, under the frozen heading.
press s
wait_for " Search "
type_text "zenith"
press Enter
wait_for "*** Found ***"
expect_row 2 "VENDOR STATEMENTS"
expect_row 3 "Vendor   Name"
expect_row 5 "V00171   ZENITH OFFICE SUPPLY           IN002400"
expect_row 25 "Rows:148-160"   # the report ends at line 160

# Mark its four invoices and its total: T on row 5, B on row 9.
press t
wait_for "Mark Top Line"
press Down Down Down Enter
wait_for "*** Top Line Marked ***"
expect_row 25 "Marked:148-END"
press b
wait_for "Mark Bottom Line"
for _ in $(seq 15); do press Up; done
press Enter
wait_for "*** Bottom Line Marked ***"
expect_row 25 "Marked:148-152"

# Print the marked lines to Disk: the report's own name is refused, another
# name gets the five lines as clean text with CR LF line ends.
print_to_disk() {
  press p
  wait_for "Please choose a destination for the report"
  press D
  type_text "$1"
  press Enter Enter
}
print_to_disk STATEMNT.TXT
wait_for "Name is the report on screen"
press x
wait_gone "Name is the report on screen"
print_to_disk MARKED.TXT
wait_gone "Please choose a destination for the report"
wait_row 25 "Rows:"
cmp -s "$E2E_DIR/MARKED.TXT" "$(dirname "$0")/fixtures/viewer_printed.txt" \
  || fail "MARKED.TXT is not the marked lines: $(od -c "$E2E_DIR/MARKED.TXT" | head -5)"
cmp -s "$E2E_DIR/STATEMNT.TXT" "$(dirname "$0")/fixtures/viewer_statement.txt" || fail "the report was changed"

# Search again finds the vendor's next line; the end is the last line on row 24.
press a
wait_for "*** Found ***"
expect_row 5 "V00171   ZENITH OFFICE SUPPLY           IN002401"
press C-PageDown
wait_for "*** End of Report ***"
expect_row 24 "End of statements"
expect_row 25 "Rows:141-160"

press F1
wait_for "View Help"
press x
wait_gone "View Help"
esc
expect_exit 0

# Refused before the terminal is touched.
out=$("$ZEPH_BIN" view "$E2E_DIR/NOSUCH.TXT" 2>&1) && fail "a missing file was viewed"
case $out in *"NOSUCH.TXT"*"No such file"*) ;; *) fail "unexpected message: $out" ;; esac
e2e_pass
