#!/usr/bin/env bash
# Moving the bar and running a choice: a choice whose procedure this build does
# not have yet says so on the status line and comes back with the bar on it
# (a choice that has one comes back to the bar as well);
# Ctrl-Enter (sent as the exact bytes of xterm's modifyOtherKeys form) and its
# fallback Alt-Enter run the choice under the bar; Exit ends with code 0.
# (When the reports are built, pick choices that are still missing, or check
# their screens instead.)
source "$(dirname "$0")/lib.sh"
e2e_begin choices

# The bar's colour as tmux reports it: black on light grey.
bar_on() {  # bar_on ROW TEXT: TEXT is drawn in the bar colour on row ROW
  screen_attrs | sed -n "${1}p" | grep -qE $'\e\\[30m\e\\[47m'"$2|"$'\e\\[30;47m'"$2" \
    || fail "the bar is not on \"$2\": $(screen_attrs | sed -n "${1}p" | cat -v)"
}

zeph_data init --heading "Acme Supply"
zeph_start
wait_for "Enter To Select"
bar_on 11 " Vendor Update "

# Down moves to the next choice; two downs reach "General Reports", whose
# vendor cards say that this company has no vendors and come back.
press Down Down
wait_stable
bar_on 11 "General Reports"
press Enter
wait_row 25 "There are no records available"
press Enter
wait_gone "There are no records available"
bar_on 11 "General Reports"
# A single Enter runs it again.
press Enter
wait_row 25 "There are no records available"
press Space
wait_gone "There are no records available"

# Left to "Statements/Payments"; Ctrl-Enter as xterm sends it with modifyOtherKeys.
press Left
wait_stable
bar_on 11 "Statements/Payments"
send_hex 1b 5b 32 37 3b 35 3b 31 33 7e
wait_for "Vendor Transaction Menu"
# A statement asks where it goes; cancelling that comes back to the menu.
press Down
wait_stable
press Enter
wait_for "Please choose a destination"
esc
wait_gone "Please choose a destination"
wait_for "Vendor Transaction Menu"
esc    # Esc (RejectKey) leaves the transactions menu, back to the main menu
wait_gone "Vendor Transaction Menu"
bar_on 11 "Statements/Payments"
# Alt-Enter, the fallback for terminals without the extended mode.
send_hex 1b 0d
wait_for "Vendor Transaction Menu"
esc
wait_gone "Vendor Transaction Menu"

# End goes to Exit, Enter leaves.
press End
wait_stable
press Enter
expect_exit 0
e2e_pass
