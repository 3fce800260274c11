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

# Installed, the program finds the help file next to itself, whatever the
# current directory.
cmake --install "$ZEPH_BUILD_DIR" --prefix "$E2E_DIR/installed" >"$E2E_DIR/.install.out" 2>&1 \
  || fail "install failed: $(cat "$E2E_DIR/.install.out")"
[ -f "$E2E_DIR/installed/bin/HELP.HLP" ] || fail "HELP.HLP is not installed next to the program"
tmux_cmd kill-server
ZEPH_BIN="$E2E_DIR/installed/bin/zeph" zeph_start
wait_for "Enter To Select"
press F1
wait_for "Vendor Update         the vendor table"
esc
wait_gone "Vendor Update         the vendor table"
esc
expect_exit 0
e2e_pass
