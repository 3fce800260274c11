#!/usr/bin/env bash
# The logon with the checks on: the administrator adds a user with zeph-data
# (the password typed twice with echo off, in a terminal), grants a level and
# switches security on; the user logs on in the logon window and reaches the
# main menu; three wrong passwords end the program with "Access denied!" and
# exit code 1; a pass-on key logs on once without asking and a second time
# brings up the window. The password is never seen: not on the terminal of
# either program, in a process's arguments, or in any file of the company.
source "$(dirname "$0")/lib.sh"
e2e_begin logon

password='Pa55-word'
zeph_data init --heading "Acme Supply"

# zeph-data user add in a terminal of its own.
tmux_cmd new-session -d -s admin -x 80 -y 25 -e LANG=C.UTF-8 \
  "cd $(printf %q "$E2E_DIR") && $(printf %q "$ZEPH_DATA_BIN") --root . user add 'Ann Smith'; sleep 600" \
  || fail "could not start tmux"
admin_has() { tmux_cmd capture-pane -p -t admin | grep -qF -- "$1"; }
wait_admin() {
  local start=$SECONDS
  until admin_has "$1"; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && fail "zeph-data never showed: $1 ($(tmux_cmd capture-pane -p -t admin))"
    sleep 0.05
  done
}
wait_admin "New password:"
tmux_cmd send-keys -t admin -l -- "$password"
tmux_cmd send-keys -t admin Enter
wait_admin "Again:"
pid=$(pgrep -f -n -- "$ZEPH_DATA_BIN --root . user add") || fail "zeph-data is not running"
tr '\0' ' ' </proc/"$pid"/cmdline | grep -qiF -- "$password" && fail "the password is in zeph-data's arguments"
tmux_cmd send-keys -t admin -l -- "$password"
tmux_cmd send-keys -t admin Enter
wait_admin "Added user 1, Ann Smith, with a password"
admin_has "$password" && fail "zeph-data echoed the password"
zeph_data user grant "Ann Smith" 2
zeph_data security on

# A logon in the window: the mask, never the password, then the main menu.
zeph_start
wait_for "Logon"
type_text "Ann Smith"
press Enter
type_text "$password"
wait_for "Password│........ "   # 9 typed, the area's 8 columns of dots
press Enter
wait_for "Enter To Select"
esc
expect_exit 0

# Three wrong passwords: Access denied! and exit code 1.
tmux_cmd kill-session -t zeph
zeph_start
wait_for "Logon"
type_text "Ann Smith"
press Enter
for wrong in nope no-no Pa55-wor; do
  type_text "$wrong"
  press Enter
done
wait_for "Access denied!"
press Space
expect_exit 1

# A pass-on key, as a calling program of the package leaves it in PASS_: the
# next run logs on with it at once and uses it up.
printf 'KEYNO,USERNO\n48151623,1\n' >"$E2E_DIR/keys.csv"
zeph_data import PASS_ "$E2E_DIR/keys.csv"
tmux_cmd kill-session -t zeph
zeph_start '#P48151623'
wait_for "Enter To Select"
screen_text | grep -qF "Logon" && fail "the window came up although the key was good"
esc
expect_exit 0
[ "$("$ZEPH_DATA_BIN" --root "$E2E_DIR" export PASS_ 2>/dev/null)" = "KEYNO,USERNO" ] \
  || fail "the key was not used up"
tmux_cmd kill-session -t zeph
zeph_start '#P48151623'
wait_for "Logon"
esc
expect_exit 0

# Nowhere in the clear: the company's files, the logon files' export, and all
# that the program wrote to its terminal.
upper=$(tr a-z A-Z <<<"$password")
grep -rqaiF --exclude=.terminal-output -- "$password" "$E2E_DIR" && fail "the password is in a file"
grep -qaiF -- "$upper" "$E2E_OUTPUT" && fail "the password was written to the terminal"
"$ZEPH_DATA_BIN" --root "$E2E_DIR" export USER_ 2>&1 | grep -qiF -- "$password" && fail "export shows the password"
e2e_pass
