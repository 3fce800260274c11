#!/usr/bin/env bash
# The full statement run ("Full Statement Continous") of a small company set up
# with zeph-data, to a Disk file compared with the fixture statement_full.txt;
# then the same run to the printer, 3 copies, each pass one job of the spooler
# (a stand-in lp that keeps every job), the printer's bold codes byte for byte.
source "$(dirname "$0")/lib.sh"
e2e_begin statement_full
E2E_FAKETIME="2026-03-15 10:30:00"

zeph_data init --heading "Acme Supply"
zeph_data set-company MAIN --name "Zeph Supplies Inc" --address "12 Harbour Road" --city Springfield \
  --state IL --zip 627040000
zeph_data set-statement "Thank you for your business" "" "Questions? Call 555-0100"
printf '%s\n' 'CODE,NAME,ADDRESS,CITY,STATE,ZIP' \
  'ACME,Acme Tools,1 Main St,Dayton,OH,454020000' \
  'BOLT,Bolt & Nut Co,9 Side Ave,Erie,PA,165011234' >"$E2E_DIR/vendors.csv"
zeph_data import VENDORS "$E2E_DIR/vendors.csv"
printf '%s\n' 'ORDER,INVOICENUM,CUS_CODE,COMPCODE,DATE,TOTAL,AMTPAID,AMTDUE' \
  '1001,501,ACME,MAIN,2026-01-10,145.50,20.00,125.50' \
  '1002,502,BOLT,MAIN,2026-02-01,100000.00,0,100000.00' \
  '1003,503,ACME,MAIN,2026-03-01,75.00,75.00,0' \
  '1004,504,ACME,MAIN,2026-03-14,60.00,0,60.00' >"$E2E_DIR/invoices.csv"
zeph_data import ORDERAP "$E2E_DIR/invoices.csv"
# A printer whose bold codes are ESC E / ESC F (code page 437 shows ESC as ←).
printf '%s\n' 'NAME,PORT,BOLDON,BOLDOFF' 'LASER,None,←E,←F' >"$E2E_DIR/printers.csv"
zeph_data import PRNCTL_ "$E2E_DIR/printers.csv"
# The stand-in spooler: every job goes into one capture, and is kept as a
# file of its own too, to count the jobs.
mkdir -p "$E2E_DIR/bin" "$E2E_DIR/jobs"
printf '%s\n' '#!/bin/sh' "n=\$(ls '$E2E_DIR/jobs' | wc -l); tee '$E2E_DIR/jobs/job'\$n >>'$E2E_DIR/capture'" \
  >"$E2E_DIR/bin/lp"
chmod +x "$E2E_DIR/bin/lp"
export PATH="$E2E_DIR/bin:$PATH"

zeph_start
wait_for "Enter To Select"
press Right Enter
wait_for "Vendor Transaction Menu"
type_text "F"
wait_for "Please choose a destination"
type_text "D"
type_text "STMT.TXT"
press Enter Enter
wait_for "Vendor Transaction Menu"
wait_gone "Please choose a destination"
[ -f "$E2E_DIR/STMT.TXT" ] || fail "no STMT.TXT written"
cmp -s "$E2E_DIR/STMT.TXT" "$(dirname "$0")/statement_full.txt" \
  || fail "STMT.TXT differs from statement_full.txt: $(diff <(cat -A "$E2E_DIR/STMT.TXT") <(cat -A "$(dirname "$0")/statement_full.txt") | head -20)"

# Printer, 3 copies: three jobs, each the whole run, bold codes as stored.
type_text "F"
wait_for "Please choose a destination"
type_text "P"
press Enter           # past the name: the last printer chosen, or type it
type_text "LASER"
press Enter
type_text "3"
press Enter Enter
wait_for "Vendor Transaction Menu"
wait_gone "Please choose a destination"
for i in 1 2 3; do
  n=$(ls "$E2E_DIR/jobs" | wc -l)
  [ "$n" -ge 3 ] && break
  sleep 1
done
[ "$(ls "$E2E_DIR/jobs" | wc -l)" = 3 ] || fail "spooler jobs: $(ls "$E2E_DIR/jobs")"
for j in "$E2E_DIR"/jobs/*; do
  [ "$(grep -c 'Total Amount Due' "$j")" = 2 ] || fail "$j: not the two statements"
  # Bold on and off around the boxed title and the footer's boxes, the codes
  # padded with NULs as the printer takes them.
  [ "$(tr -d '\000' <"$j" | grep -o $'\eE' | wc -l)" = 4 ] || fail "$j: bold on: $(head -c 300 "$j" | cat -A)"
  [ "$(tr -d '\000' <"$j" | grep -o $'\eF' | wc -l)" = 4 ] || fail "$j: bold off: $(head -c 300 "$j" | cat -A)"
  tr -d '\000' <"$j" | grep -qF $'               \eE\xDA' || fail "$j: bold on before the title's box"
  [ "$(tr -cd '\000' <"$j" | wc -c)" = $((8 * 28)) ] || fail "$j: the codes' NUL padding"
done
[ "$(grep -ac 'Total Amount Due' "$E2E_DIR/capture")" = 6 ] || fail "the capture does not hold 3 runs"
esc
wait_gone "Vendor Transaction Menu"
press End Enter
expect_exit 0
e2e_pass
