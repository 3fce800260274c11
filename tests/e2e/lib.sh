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

e2e_cleanup() {
  if [ -n "${E2E_SERVER:-}" ]; then
    # tmux leaves its socket behind when the server is killed: remove it too.
    local socket
    socket=$(tmux_cmd display-message -p '#{socket_path}' 2>/dev/null)
    tmux_cmd kill-server 2>/dev/null
    [ -n "$socket" ] && [ -S "$socket" ] && rm -f "$socket"
  fi
  [ -n "${E2E_DIR:-}" ] && [ -d "$E2E_DIR" ] && rm -rf "$E2E_DIR"
  [ -n "${E2E_BACKGROUND:-}" ] && { kill -- -"$E2E_BACKGROUND" || kill "$E2E_BACKGROUND"; } 2>/dev/null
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
  # The server backend's run of a test: the company's files on the test cluster
  # whose URL ZEPH_TEST_DB_FILE holds, in a schema of this run (zeph-data and
  # every station read the setting from the drive root).
  if [ -n "${ZEPH_TEST_DB_FILE:-}" ]; then
    local url
    url=$(cat "$ZEPH_TEST_DB_FILE" 2>/dev/null) || fail "no test cluster: $ZEPH_TEST_DB_FILE is missing"
    mkdir -p "$E2E_DIR/MENU"
    printf 'url=%s\nschema=e2e_%s_%s\n' "$url" "$1" "$$" >"$E2E_DIR/MENU/SERVER.CFG"
  fi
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
  cmd="cd $(printf %q "$E2E_DIR") &&"
  if [ -n "$E2E_FAKETIME" ]; then
    command -v faketime >/dev/null || fail "faketime is not installed"
    cmd+=" env FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f $(printf %q "@$E2E_FAKETIME")"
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
  cmd="cd $(printf %q "$E2E_DIR") && $(printf %q "$ZEPH_BIN") --root $(printf %q "$E2E_DIR")"
  for a in "$@"; do cmd+=" $(printf %q "$a")"; done
  cmd+="; echo \$? >$(printf %q "$E2E_EXIT_FILE2.tmp"); mv $(printf %q "$E2E_EXIT_FILE2.tmp") $(printf %q "$E2E_EXIT_FILE2")"
  tmux_cmd new-session -d -s zeph2 -x 80 -y 25 -e LANG=C.UTF-8 "sleep 600" || fail "could not start station 2"
  tmux_cmd pipe-pane -t zeph2 "cat >>$(printf %q "$E2E_OUTPUT2")"
  tmux_cmd respawn-pane -k -t zeph2 -e LANG=C.UTF-8 "$cmd" || fail "could not start zeph at station 2"
}
screen2() { tmux_cmd capture-pane -p -t zeph2; }
press2() { local k; for k in "$@"; do tmux_cmd send-keys -t zeph2 "$k"; done; }
type2() { tmux_cmd send-keys -t zeph2 -l -- "$1"; }
output2_has() { grep -qF -- "$1" "$E2E_OUTPUT2"; }
wait_for2() {
  local limit=${2:-$E2E_TIMEOUT} start=$SECONDS
  while ! screen2 | grep -qF -- "$1"; do
    [ $((SECONDS - start)) -ge "$limit" ] && { echo "--- station 2 ---" >&2; screen2 >&2; fail "station 2 timed out waiting for: $1"; }
    sleep 0.05
  done
}
# expect_exit2 CODE: station 2's program ends with this exit code.
expect_exit2() {
  local start=$SECONDS
  while [ ! -s "$E2E_EXIT_FILE2" ]; do
    [ $((SECONDS - start)) -ge "$E2E_TIMEOUT" ] && fail "the program at station 2 did not end"
    sleep 0.05
  done
  [ "$(cat "$E2E_EXIT_FILE2")" = "$1" ] || fail "station 2's exit code $(cat "$E2E_EXIT_FILE2"), expected $1"
}
