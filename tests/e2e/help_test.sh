#!/usr/bin/env bash
# F1 on the main menu shows its help topic from HELP.HLP; F1 in the help window
# shows the keys of each kind of terminal; Esc closes the window and gives the
# menu back; Esc then ends the program.
source "$(dirname "$0")/lib.sh"
e2e_begin help

zeph_data init --heading "Acme Supply"
zeph_start
wait_for "Enter To Select"
press F1
wait_for "Main Menu"
wait_for "Vendor Update         the vendor table"
press F1
wait_for "Keys in your terminal"
wait_for "Ctrl-Enter (accept)      F10, or Alt-Enter"
esc
wait_gone "Keys in your terminal"
wait_for "Acme Supply"
expect_row 11 " Vendor Update "
esc
expect_exit 0
e2e_pass
