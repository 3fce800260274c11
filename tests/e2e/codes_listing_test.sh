#!/usr/bin/env bash
# F5 on the tax code table prints the tax code listing on the printer chosen in
# the destination dialog. The standard printer is the system spooler ("lp");
# here a fake lp first in PATH keeps each job it is given as a file, so the
# test sees what the printer would get: one job, holding the title between the
# printer's own bold codes (stored as ESC E / ESC F, padded with NULs to their
# 30 bytes), the headings, the codes in code order and the page footer, byte
# for byte. After the listing the table is back.
source "$(dirname "$0")/lib.sh"
e2e_begin codes_listing

# The fake spooler: each job (its standard input) becomes jobs/N, its arguments jobs/N.args.
mkdir -p "$E2E_DIR/bin" "$E2E_DIR/jobs"
cat >"$E2E_DIR/bin/lp" <<EOF
#!/bin/sh
n=\$(ls "$E2E_DIR/jobs" | grep -c -v args)
echo "\$@" >"$E2E_DIR/jobs/\$((n + 1)).args"
cat >"$E2E_DIR/jobs/\$((n + 1)).tmp" && mv "$E2E_DIR/jobs/\$((n + 1)).tmp" "$E2E_DIR/jobs/\$((n + 1))"
EOF
chmod +x "$E2E_DIR/bin/lp"
export PATH="$E2E_DIR/bin:$PATH"   # the program's tmux server, and so the program, inherit it

zeph_data init --heading "Acme Supply"
printf 'TAXCODE,DESCRIP,PERCENT\nTX,TEXAS,0.0625\nCA,CALIFORNIA SALES TAX RATE,0.0825\n' >"$E2E_DIR/tax.csv"
zeph_data import TAXCODE "$E2E_DIR/tax.csv"
# ESC is stored as its code-page-437 glyph in the data tool's CSV.
printf 'NAME,PORT,BOLDON,BOLDOFF\nOFFICE,LPT1,\xe2\x86\x90E,\xe2\x86\x90F\n' >"$E2E_DIR/printers.csv"
zeph_data import PRNCTL_ "$E2E_DIR/printers.csv"

zeph_start
wait_for "Enter To Select"
type_text "T"                             # "Tax Code Update"
wait_for "Tax Code Table"
wait_for "CALIFORNIA SALES TAX RATE"
press F5
wait_for "Please choose a destination for the report"
type_text "P"                             # Printer
type_text "OFFICE"; press Enter           # the printer by its name (port LPT1)
press Enter                               # one copy
press Enter                               # the final stop: print
wait_gone "Please choose a destination for the report"
wait_for "Tax Code Table"
expect_row 12 "CA"

limit=$((SECONDS + E2E_TIMEOUT))
while [ ! -f "$E2E_DIR/jobs/1" ]; do
  [ $SECONDS -ge $limit ] && fail "no print job reached the spooler"
  sleep 0.05
done

# What the printer should get, byte for byte.
nul28() { head -c 28 /dev/zero; }
rule() { local i; for ((i = 0; i < $1; i++)); do printf '\xc4'; done; }
{
  printf '%30s\033E' ''; nul28; printf '   T a x c o d e s\033F'; nul28; printf '\r\n\r\n'
  printf '%16s%-11s%-29s%s\r\n' '' Code Description Rate
  printf '%14s' ''; rule 9; printf '%4s' ''; rule 24; printf '%4s' ''; rule 7; printf '\r\n\r\n'
  printf '%17s%-10s%-29s%s\r\n' '' CA 'CALIFORNIA SALES TAX RATE' 0.0825
  printf '%17s%-10s%-29s%s\r\n' '' TX TEXAS 0.0625
  printf '\r\n\r\n\f'
} >"$E2E_DIR/expected.prn"
cmp "$E2E_DIR/expected.prn" "$E2E_DIR/jobs/1" \
  || fail "the printed listing differs: $(od -c "$E2E_DIR/jobs/1" | head -20)"

esc                                       # leave the table
wait_for "Enter To Select"
press End Enter
expect_exit 0
[ "$(ls "$E2E_DIR/jobs" | grep -c -v args)" = 1 ] || fail "more than one print job: $(ls "$E2E_DIR/jobs")"
e2e_pass
