#!/usr/bin/env bash
# A company without its CONTROL file: the program asks whether to create it.
# "Y" cannot help (CONTROL may not be created by the program): the error screen
# with NO CREATE ATTRIBUTE, a record in ERROR.LOG in the current directory, and
# exit code 1 after a key. "N" ends with "Exiting to DOS" and exit code 1.
source "$(dirname "$0")/lib.sh"
e2e_begin control

E2E_FAKETIME="2026-03-15 10:30:00"
zeph_start
wait_for "CONTROL File not found!  Do you want to create it?"
# The question has its help too; closing the help leaves the question up.
press F1
wait_for "needs a yes or a no"
esc
wait_gone "needs a yes or a no"
wait_for "CONTROL File not found!  Do you want to create it?"
type_text Y
press Enter
wait_for "An unexpected error has occurred."
wait_for "NO CREATE ATTRIBUTE"
# Single-user opens exclusively and fails at its create step; multi-user at its own.
if [ "${ZEPH_SHARE_MODE:-S}" = M ]; then location=OPEN_/63; else location=OPEN_/125; fi
wait_for "$location"
wait_for "Press any key to exit to DOS"
press Space
expect_exit 1

log="$E2E_DIR/ERROR.LOG"
[ -f "$log" ] || fail "no ERROR.LOG in the current directory"
[ "$(stat -c %s "$log")" = 70 ] || fail "ERROR.LOG is $(stat -c %s "$log") bytes, one record is 70"
record=$(od -An -c "$log" | tr -s ' ' | tr -d '\n')
[ "$(head -c 13 "$log")" = "03/15/2610:30" ] || fail "date and time: $(head -c 13 "$log")"
[ "$(od -An -tu2 -j13 -N2 "$log" | tr -d ' ')" = 54 ] || fail "code: $record"
[ "$(dd if="$log" bs=1 skip=15 count=40 2>/dev/null)" = "$(printf '%-40s' 'NO CREATE ATTRIBUTE')" ] \
  || fail "error text: $record"
[ "$(dd if="$log" bs=1 skip=55 count=15 2>/dev/null)" = "$(printf '%-15s' "$location")" ] \
  || fail "location: $record"

# Refusing the creation ends the program too.
tmux_cmd kill-server
zeph_start
wait_for "CONTROL File not found!  Do you want to create it?"
type_text N
press Enter
expect_exit 1
# The status line said so just before the end (the screen is given back since).
output_has "Exiting to DOS" || fail "no \"Exiting to DOS\" was shown"
[ "$(stat -c %s "$log")" = 70 ] || fail "a refusal is not an error to log"
e2e_pass
