# Shared helpers of the end-to-end tests: the real `zeph` in a tmux pane of 80x25.
#
# Each test gets a tmux server of its own (`tmux -L`, no user config), a scratch
# directory that is both the drive root and the current directory of the program,
# and cleanup on exit. The pane runs with LANG=C.UTF-8, escape-time 0 and
# remain-on-exit on, so the exit code and the last screen can be read after the
# program ends. Waits poll the screen for a text; nothing sleeps a fixed time
# except the pause after a lone Esc, which must outlast the decoder's Esc timeout.
#
# Usage in a test:
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin menu                # scratch dir in $E2E_DIR, server name
#   zeph_data init --heading "Acme"
#   zeph_start                    # or: zeph_start --root other '#P12345678'
#   wait_for "Vendor Maintenance"
#   press Right; press Enter
#   esc                           # lone Esc, then a pause
#   wait_exit; [ "$E2E_STATUS" = 0 ] || fail "exit code $E2E_STATUS"
#   e2e_pass

set -u
export LC_ALL=C.UTF-8   # so that ${#text} counts characters, not bytes

: "${ZEPH_BUILD_DIR:?ZEPH_BUILD_DIR must name the build directory}"
ZEPH_BIN="$ZEPH_BUILD_DIR/zeph"
ZEPH_DATA_BIN="${ZEPH_DATA_BIN:-$ZEPH_BUILD_DIR/zeph-data}"   # another build of the tool may be named
E2E_TIMEOUT=${E2E_TIMEOUT:-10}     # seconds any single wait may take
E2E_ESC_PAUSE=0.15                 # longer than the decoder's lone-Esc timeout (about 25 ms)
E2E_FAKETIME=""                    # e.g. "2026-03-15 10:30:00": the program's clock starts there

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${E2E_SERVER:-}" ] && tmux_cmd has-session 2>/dev/null; then
    echo "--- last screen ---" >&2
    tmux_cmd capture-pane -p -t zeph >&2 || true
    echo "-------------------" >&2
  fi
  exit 1
}

tmux_cmd() { tmux -L "$E2E_SERVER" -f /dev/null "$@"; }

# The test's own clean-up steps (e2e_on_exit), run last first once the stations have ended.
E2E_ON_EXIT=()
e2e_on_exit() { E2E_ON_EXIT+=("$*"); }

e2e_cleanup() {
  trap '' INT TERM HUP   # a second signal must not cut the clean-up short
  if [ -n "${E2E_SERVER:-}" ]; then
    # tmux leaves its socket behind when the server is killed: remove it too.
    local socket
    socket=$(tmux_cmd display-message -p '#{socket_path}' 2>/dev/null)
    tmux_cmd kill-server 2>/dev/null
    [ -n "$socket" ] && [ -S "$socket" ] && rm -f "$socket"
  fi
  [ -n "${E2E_BACKGROUND:-}" ] && { kill -- -"$E2E_BACKGROUND" || kill "$E2E_BACKGROUND"; } 2>/dev/null
  local i
  for ((i = ${#E2E_ON_EXIT[@]} - 1; i >= 0; i--)); do eval "${E2E_ON_EXIT[i]}" || true; done
  [ -n "${E2E_DIR:-}" ] && [ -d "$E2E_DIR" ] && rm -rf "$E2E_DIR"
  return 0
}

# e2e_begin NAME: a fresh scratch directory ($E2E_DIR) and tmux server name.
e2e_begin() {
  E2E_NAME=$1
  [ -x "$ZEPH_BIN" ] || fail "no program at $ZEPH_BIN"
  command -v tmux >/dev/null || fail "tmux is not installed"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zeph-e2e-$1.XXXXXX")
  E2E_SERVER="zeph-e2e-$1-$$"
  E2E_BACKGROUND=""
  trap e2e_cleanup EXIT
  # Killed or interrupted, the test still cleans up (the EXIT trap runs on exit).
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  # The server backend's run of a test: the company's files on the test cluster
  # whose URL ZEPH_TEST_DB_FILE holds.
  if [ -n "${ZEPH_TEST_DB_FILE:-}" ]; then e2e_use_server "$ZEPH_TEST_DB_FILE"; fi
}

# e2e_use_server URL_FILE: the company's files on the cluster whose URL the file
# holds, in a schema of this run (zeph-data and every station read the setting
# from the drive root).
e2e_use_server() {
  local url
  url=$(cat "$1" 2>/dev/null) || fail "no test cluster: $1 is missing"
  mkdir -p "$E2E_DIR/MENU"
  printf 'url=%s\nschema=e2e_%s_%s\n' "$url" "$E2E_NAME" "$$" >"$E2E_DIR/MENU/SERVER.CFG"
}

# Stations on machines of their own: E2E_NETNS1 and E2E_NETNS2 name the network
# namespaces station 1 and station 2 run in (zeph_start, zeph_start2, on_station);
# blank, a station runs where the test does.
E2E_NETNS1="" E2E_NETNS2=""
station_netns() { if [ "$1" = 1 ]; then echo "$E2E_NETNS1"; else echo "$E2E_NETNS2"; fi; }
# station_prefix N: the words, quoted for a shell, that put a command on station N's machine.
station_prefix() {
  local ns
  ns=$(station_netns "$1")
  [ -n "$ns" ] && printf '%q netns exec %q ' "$(command -v ip || echo /usr/sbin/ip)" "$ns"
  return 0
}
# on_station N CMD...: CMD on station N's machine.
on_station() {
  local ns
  ns=$(station_netns "$1"); shift
  if [ -n "$ns" ]; then "$(command -v ip || echo /usr/sbin/ip)" netns exec "$ns" "$@"; else "$@"; fi
}

e2e_pass() { echo "PASS: $E2E_NAME"; exit 0; }

# zeph_data ARGS...: the data tool on the scratch directory; fails the test when it fails.
zeph_data() {
  [ -x "$ZEPH_DATA_BIN" ] || fail "no data tool at $ZEPH_DATA_BIN"
  "$ZEPH_DATA_BIN" --root "$E2E_DIR" "$@" >"$E2E_DIR/.zeph-data.out" 2>&1 \
    || fail "zeph-data $* failed: $(cat "$E2E_DIR/.zeph-data.out")"
}

# zeph_start [ARGS...]: starts the program in a new 80x25 pane, from inside the
# scratch directory, with `--root $E2E_DIR` unless ARGS give a --root. The pane
# is set up (options) before the program starts, so even a program that ends at
# once leaves its exit code behind.
zeph_start() {
  local args=("$@") has_root=0 a
  for a in "${args[@]}"; do [ "$a" = "--root" ] && has_root=1; done
  [ $has_root = 1 ] || args=(--root "$E2E_DIR" "${args[@]}")
  # The shell around the program writes its exit code to a file: tmux's own
  # record of it is not dependable on a loaded machine.
  local cmd
  E2E_EXIT_FILE="$E2E_DIR/.exit-status"
  rm -f "$E2E_EXIT_FILE"
  cmd="cd $(printf %q "$E2E_DIR") && $(station_prefix 1)"
  if [ -n "$E2E_FAKETIME" ]; then
    # The library itself, not the faketime wrapper: the wrapper refuses to start
    # when a killed run of it left its semaphore behind under the same process number.
    local lib
    lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
    [ -n "$lib" ] || fail "libfaketime is not installed (package faketime)"
    cmd+=" env FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME=$(printf %q "@$E2E_FAKETIME") LD_PRELOAD=$(printf %q "$lib")"
  fi
  cmd+=" $(printf %q "$ZEPH_BIN")"
  for a in "${args[@]}"; do cmd+=" $(printf %q "$a")"; done
  cmd+="; echo \$? >$(printf %q "$E2E_EXIT_FILE.tmp"); mv $(printf %q "$E2E_EXIT_FILE.tmp") $(printf %q "$E2E_EXIT_FILE")"
  tmux_cmd new-session -d -s zeph -x 80 -y 25 -e LANG=C.UTF-8 "sleep 600" \
    || fail "could not start tmux"
  tmux_cmd set-option -s escape-time 0
  tmux_cmd set-option -g remain-on-exit on
  tmux_cmd set-option -g status off
  # Everything the program writes is kept in $E2E_OUTPUT as well (output_has):
  # what it drew just before it ended is gone from the screen once the terminal
  # is given back.
  E2E_OUTPUT="$E2E_DIR/.terminal-output"
  : >"$E2E_OUTPUT"
  tmux_cmd pipe-pane -t zeph "cat >>$(printf %q "$E2E_OUTPUT")"
  tmux_cmd respawn-pane -k -t zeph -e LANG=C.UTF-8 "$cmd" || fail "could not start zeph"
}

# output_has TEXT: the program wrote TEXT to the terminal at some point (text
# drawn in one piece; tmux delivers the bytes as the program sent them).
output_has() { grep -qF -- "$1" "$E2E_OUTPUT"; }

# screen_text: the 25 rows of the pane as plain text.
screen_text() { tmux_cmd capture-pane -p -t zeph; }
# screen_row N: row N (1-based) of the pane.
screen_row() { screen_text | sed -n "${1}p"; }
# screen_attrs: the pane with its colour escapes, for checks of highlighting.
screen_attrs() { tmux_cmd capture-pane -p -e -t zeph; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT (a fixed string).
wait_for() {
  local text=$1 limit=${2:-$E2E_TIMEOUT} start=$SECONDS
  while ! screen_text | grep -qF -- "$text"; do
    [ $((SECONDS - start)) -ge "$limit" ] && fail "timed out waiting for: $text"
    sleep 0.05
  done
}

# wait_gone TEXT [SECONDS]: until the screen no longer shows TEXT.
wait_gone() {
  local text=$1 limit=${2:-$E2E_TIMEOUT} start=$SECONDS
  while screen_text | grep -qF -- "$text"; do
    [ $((SECONDS - start)) -ge "$limit" ] && fail "timed out waiting for this to go: $text"
    sleep 0.05
  done
}

# wait_row N REGEX [SECONDS]: until row N matches the extended regular expression.
wait_row() {
  local row=$1 re=$2 limit=${3:-$E2E_TIMEOUT} start=$SECONDS
  while ! screen_row "$row" | grep -qE -- "$re"; do
    [ $((SECONDS - start)) -ge "$limit" ] && fail "timed out waiting for row $row to match: $re"
    sleep 0.05
  done
}

# wait_stable: until two captures 200 ms apart are the same (the program stopped drawing).
wait_stable() {
  local before after start=$SECONDS
  before=$(screen_attrs)
  while :; do
    sleep 0.2
    after=$(screen_attrs)
    [ "$before" = "$after" ] && return 0
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && fail "the screen never settled"
    before=$after
  done
}

# press KEY...: tmux key names (Enter, Right, F1, C-m ...), each sent on its own.
press() { local k; for k in "$@"; do tmux_cmd send-keys -t zeph "$k"; done; }
# type_text TEXT: literal characters.
type_text() { tmux_cmd send-keys -t zeph -l -- "$1"; }
# send_hex HEX...: exact bytes (for sequences tmux has no name for).
send_hex() { tmux_cmd send-keys -t zeph -H "$@"; }
# esc: a lone Esc, then a pause longer than the Esc timeout so it is not a prefix.
esc() { tmux_cmd send-keys -t zeph Escape; sleep "$E2E_ESC_PAUSE"; }

# wait_exit [SECONDS]: until the program ended; its exit code in $E2E_STATUS.
wait_exit() {
  local limit=${1:-$E2E_TIMEOUT} start=$SECONDS
  while [ ! -s "$E2E_EXIT_FILE" ]; do
    [ $((SECONDS - start)) -ge "$limit" ] && fail "the program did not end"
    sleep 0.05
  done
  E2E_STATUS=$(cat "$E2E_EXIT_FILE")
}

# expect_exit CODE: the program ends with this exit code.
expect_exit() {
  wait_exit
  [ "$E2E_STATUS" = "$1" ] || fail "exit code $E2E_STATUS, expected $1"
}

# expect_row N TEXT: row N contains TEXT (fixed string) now.
expect_row() {
  screen_row "$1" | grep -qF -- "$2" || fail "row $1 does not contain: $2 (it is: $(screen_row "$1"))"
}

# column_of ROW TEXT: the 1-based column where TEXT starts on row ROW (0 if absent).
# Counts characters, not bytes, so frame glyphs to the left do not shift it.
column_of() {
  local line prefix
  line=$(screen_row "$1")
  case $line in *"$2"*) ;; *) echo 0; return ;; esac
  prefix=${line%%"$2"*}
  echo $(( ${#prefix} + 1 ))
}

# multi_user_program: the multi-user build of the program (files shared between
# stations) becomes $ZEPH_BIN. It lives in build-multi (or $ZEPH_MULTI_BUILD_DIR)
# and is brought up to date first, only the program itself; tests that run side
# by side take turns at building it.
multi_user_program() {
  local dir=${ZEPH_MULTI_BUILD_DIR:-${ZEPH_SOURCE_DIR:?}/build-multi}
  mkdir -p "$dir" || fail "cannot make $dir"
  (
    flock 9
    if [ ! -f "$dir/CMakeCache.txt" ]; then
      cmake -S "$ZEPH_SOURCE_DIR" -B "$dir" -DZEPH_MULTI_USER=ON -DZEPH_BENCH=OFF >/dev/null || exit 1
    fi
    cmake --build "$dir" --target zeph -j 2
  ) 9>"$dir/.e2e-build.lock" >"$E2E_DIR/.multi-build.out" 2>&1 \
    || fail "could not build the multi-user program: $(tail -20 "$E2E_DIR/.multi-build.out")"
  ZEPH_BIN="$dir/zeph"
}

# A second station: the program in a session of its own ("zeph2") on the test's
# server and directory, started with `--root $E2E_DIR` and ARGS. Its exit code
# lands in $E2E_DIR/.exit-status2 and its output in $E2E_OUTPUT2, as for the first.
zeph_start2() {
  E2E_EXIT_FILE2="$E2E_DIR/.exit-status2"
  E2E_OUTPUT2="$E2E_DIR/.terminal-output2"
  rm -f "$E2E_EXIT_FILE2"
  : >"$E2E_OUTPUT2"
  local cmd a
  cmd="cd $(printf %q "$E2E_DIR") && $(station_prefix 2)$(printf %q "$ZEPH_BIN") --root $(printf %q "$E2E_DIR")"
  for a in "$@"; do cmd+=" $(printf %q "$a")"; done
  cmd+="; echo \$? >$(printf %q "$E2E_EXIT_FILE2.tmp"); mv $(printf %q "$E2E_EXIT_FILE2.tmp") $(printf %q "$E2E_EXIT_FILE2")"
  tmux_cmd new-session -d -s zeph2 -x 80 -y 25 -e LANG=C.UTF-8 "sleep 600" || fail "could not start station 2"
  tmux_cmd pipe-pane -t zeph2 "cat >>$(printf %q "$E2E_OUTPUT2")"
  tmux_cmd respawn-pane -k -t zeph2 -e LANG=C.UTF-8 "$cmd" || fail "could not start zeph at station 2"
}

# Either station by its number: 1 is the pane of zeph_start, 2 that of zeph_start2.
st_pane() { if [ "$1" = 1 ]; then echo zeph; else echo zeph2; fi; }
st_screen() { tmux_cmd capture-pane -p -t "$(st_pane "$1")"; }
st_row() { st_screen "$1" | sed -n "${2}p"; }
st_press() { local p k; p=$(st_pane "$1"); shift; for k in "$@"; do tmux_cmd send-keys -t "$p" "$k"; done; }
st_type() { tmux_cmd send-keys -t "$(st_pane "$1")" -l -- "$2"; }
# st_fail N MESSAGE: fails the test, showing station N's screen (fail shows station 1's).
st_fail() {
  [ "$1" = 1 ] || { echo "--- station $1 ---" >&2; st_screen "$1" >&2; }
  fail "station $1: $2"
}
# st_wait N TEXT [SECONDS]: until station N's screen shows TEXT.
st_wait() {
  local limit=${3:-$E2E_TIMEOUT} start=$SECONDS
  while ! st_screen "$1" | grep -qF -- "$2"; do
    [ $((SECONDS - start)) -ge "$limit" ] && st_fail "$1" "timed out waiting for: $2"
    sleep 0.05
  done
}
# st_wait_row N ROW REGEX: until row ROW of station N's screen matches REGEX (extended).
st_wait_row() {
  local start=$SECONDS
  while ! st_row "$1" "$2" | grep -qE -- "$3"; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && st_fail "$1" "timed out waiting for row $2 to match: $3"
    sleep 0.05
  done
}
# st_expect_exit N CODE: station N's program ends with this exit code.
st_expect_exit() {
  local file start=$SECONDS
  if [ "$1" = 1 ]; then file=$E2E_EXIT_FILE; else file=$E2E_EXIT_FILE2; fi
  while [ ! -s "$file" ]; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && st_fail "$1" "the program did not end"
    sleep 0.05
  done
  [ "$(cat "$file")" = "$2" ] || st_fail "$1" "exit code $(cat "$file"), expected $2"
}
screen2() { st_screen 2; }
press2() { st_press 2 "$@"; }
type2() { st_type 2 "$1"; }
output2_has() { grep -qF -- "$1" "$E2E_OUTPUT2"; }
wait_for2() { st_wait 2 "$1" "${2:-$E2E_TIMEOUT}"; }
expect_exit2() { st_expect_exit 2 "$1"; }

# kill_station N SIGNAL CODE: station N's program gets SIGNAL and ends with exit code CODE.
kill_station() {
  local shell prog
  shell=$(tmux_cmd display-message -p -t "$(st_pane "$1")" '#{pane_pid}')
  prog=$(pgrep -P "$shell" -x zeph) || st_fail "$1" "no program running"
  kill -"$2" "$prog"
  st_expect_exit "$1" "$3"
}

# check_at N passes|fails TEXT [OPTION...]: `zeph-data check` with OPTIONs, run
# on station N's machine, passes (or fails) and its report has TEXT.
check_at() {
  local n=$1 want=$2 text=$3 out="$E2E_DIR/.check.out" rc=0
  shift 3
  on_station "$n" "$ZEPH_DATA_BIN" --root "$E2E_DIR" check "$@" >"$out" 2>&1 || rc=$?
  if [ "$want" = passes ]; then
    [ $rc = 0 ] || fail "check on station $n's machine failed: $(cat "$out")"
  else
    [ $rc != 0 ] || fail "check on station $n's machine passed: $(cat "$out")"
  fi
  grep -qF -- "$text" "$out" || fail "check on station $n's machine has no \"$text\": $(cat "$out")"
}

# company_sql FILE SQL: plain SQL on the company's file FILE, as another program
# of the package runs it: sqlite3 on the local database, or psql in the
# company's schema on the server (the names quoted, as the server keeps them).
company_sql() {
  local cfg="$E2E_DIR/MENU/SERVER.CFG"
  if [ -f "$cfg" ]; then
    psql "$(sed -n 's/^url=//p' "$cfg")" -X -qAt -v ON_ERROR_STOP=1 \
      -c "SET search_path TO \"$(sed -n 's/^schema=//p' "$cfg")\"" -c "$2"
  else
    sqlite3 -cmd ".timeout 5000" "$E2E_DIR/MENU/DATA/$1.DAT" "$2"
  fi
}

# ---------------------------------------------------------------- the stations' steps
# Steps that two-station tests share, on one company, whichever storage it is on
# and wherever its stations run.

# stations_company: the codes the vendor form checks; vendors ACME "Acme Tools"
# and BEST "Best Parts" owing 100.00 and 50.00 on their invoices 1001 and 2001.
stations_company() {
  zeph_data init --heading "Acme Supply"
  printf 'CODE\nUP\n' >"$E2E_DIR/ship.csv"; zeph_data import SHIP "$E2E_DIR/ship.csv"
  printf 'CODE\n30\n' >"$E2E_DIR/terms.csv"; zeph_data import NETCODE "$E2E_DIR/terms.csv"
  printf 'TAXCODE\nNY\n' >"$E2E_DIR/tax.csv"; zeph_data import TAXCODE "$E2E_DIR/tax.csv"
  printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,PHONE1,TYPEMUS,SHIPMETHOD,NETCODE,TAXCODE,DUE' \
    'ACME,Acme Tools,1 Main St,Springfield,Il,2175551234,Active,UP,30,NY,100.00' \
    'BEST,Best Parts,2 Main St,Springfield,Il,2175551235,Active,UP,30,NY,50.00' >"$E2E_DIR/vendors.csv"
  zeph_data import VENDORS "$E2E_DIR/vendors.csv"
  printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,TOTAL,AMTPAID,AMTDUE' \
    '1001,501,ACME,100.00,0,100.00' '2001,601,BEST,50.00,0,50.00' >"$E2E_DIR/invoices.csv"
  zeph_data import ORDERAP "$E2E_DIR/invoices.csv"
}

# stations_change_vendor: both stations, at the main menu, open vendor ACME's
# form; station 1 saves the name "Acme Tools One"; station 2's save of its own
# change then meets the stale-record check: "Changed By Another Station!" and
# station 1's values, and saving again stores what it shows. Both end at the
# main menu, the vendor stored with station 1's name.
stations_change_vendor() {
  local n
  for n in 1 2; do
    st_wait $n "Enter To Select"; st_press $n Enter; st_wait $n "Acme Tools"; st_press $n Enter
  done
  st_wait 1 "Record will be Changed"
  st_wait 2 "Record will be Changed"
  st_press 1 Enter Enter                     # the code, the status
  st_type 1 "Acme Tools One"
  st_press 1 F10
  st_wait 1 "Vendor Maintenance Table"
  st_wait 1 "Acme Tools One"
  st_press 2 Enter Enter
  st_type 2 "Acme Tools Two"
  st_press 2 F10
  st_wait 2 "Changed By Another Station!"
  st_wait 2 "Acme Tools One"
  st_screen 2 | grep -qF "Acme Tools Two" && st_fail 2 "still shows its own version"
  st_press 2 F10
  st_wait 2 "Vendor Maintenance Table"
  st_press 1 Escape; st_press 2 Escape
  sleep "$E2E_ESC_PAUSE"
  st_wait 1 "Enter To Select"
  st_wait 2 "Enter To Select"
  zeph_data export VENDORS
  grep -q '^ACME,Acme Tools One,' "$E2E_DIR/.zeph-data.out" || fail "vendor stored: $(cat "$E2E_DIR/.zeph-data.out")"
}

# expect_receipt N RECEIPT: station N is on the payment form of receipt RECEIPT.
expect_receipt() {
  st_wait_row "$1" 5 'Reciept #: +[0-9]+ '
  st_row "$1" 5 | grep -qE "Reciept #: +$2 " || st_fail "$1" "receipt $(st_row "$1" 5), expected $2"
}
# open_payments N RECEIPT: station N, at the main menu, opens the payments; with
# no payment kept yet their table starts a new one at once, receipt RECEIPT.
open_payments() {
  st_wait "$1" "Enter To Select"; st_press "$1" Right Enter
  st_wait "$1" "Vendor Transaction Menu"; st_press "$1" Enter
  st_wait "$1" "Vendor Payments"
  expect_receipt "$1" "$2"
}
# fill_payment N VENDOR NAME INVOICE OWED AMOUNT LEFT: on its payment form,
# station N takes vendor VENDOR (the form shows its NAME) and its invoice
# INVOICE (owing OWED), pays AMOUNT in cash and is shown LEFT owing; the next
# Enter saves the payment (save_payments).
fill_payment() {
  local n=$1 owed=${5//./\\.} left=${7//./\\.}
  st_type $n "$2"; st_press $n Enter; st_wait $n "$3"
  st_type $n "$4"; st_press $n Enter; st_wait_row $n 14 "\\\$$owed"
  st_press $n Enter; st_type $n "$6"; st_press $n Enter; st_wait_row $n 20 "\\\$$left"
}
# save_payments N...: the filled forms of these stations saved, one right after
# the other, each station then back at its payment table.
save_payments() {
  local n
  for n in "$@"; do st_press "$n" Enter; done
  for n in "$@"; do st_wait "$n" "INS - Make a Payment"; done
}
