#!/usr/bin/env bash
# The command line: --help and --version answer and end with 0; an unknown
# option or a missing --root directory is a usage error (exit code 2) that
# names the problem; a terminal smaller than 80x25 gets a clear message.
source "$(dirname "$0")/lib.sh"
e2e_begin cli

out=$("$ZEPH_BIN" --help) || fail "--help failed"
grep -q "usage: zeph \[--root DIR\] \[--db URL \[--schema NAME\]\] \[#Pnnnnnnnn\]" <<<"$out" || fail "--help: $out"
out=$("$ZEPH_BIN" --version) || fail "--version failed"
grep -qE '^zeph [0-9]+\.[0-9]+' <<<"$out" || fail "--version: $out"

out=$("$ZEPH_BIN" --colour 2>&1); status=$?
[ $status = 2 ] || fail "unknown option: exit code $status"
grep -q "unknown option --colour" <<<"$out" || fail "unknown option: $out"
out=$("$ZEPH_BIN" --root "$E2E_DIR/nowhere" 2>&1); status=$?
[ $status = 2 ] || fail "missing root: exit code $status"
grep -q "nowhere: no such directory" <<<"$out" || fail "missing root: $out"

# A pass-on key is accepted (logon is off as shipped).
zeph_data init --heading "Acme Supply"
zeph_start '#P12345678'
wait_for "Enter To Select"
esc
expect_exit 0

# Too small a terminal.
tmux_cmd kill-server
zeph_start
tmux_cmd resize-window -t zeph -x 70 -y 20
wait_for "ZEPH needs a terminal of at least 80x25"
# Each sentence on a line of its own: at 70 columns one line would break mid-word.
wait_row 2 "^Enlarge it to go on \\(keys are ignored until then\\)\\.$"
tmux_cmd resize-window -t zeph -x 80 -y 25
wait_for "Enter To Select"
esc
expect_exit 0
e2e_pass
