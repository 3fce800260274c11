#!/usr/bin/env bash
# Two stations on one data directory (two processes of the multi-user build,
# which opens the files shared, in two tmux sessions): both open the same
# vendor; the first saves a change; the second station's save then shows
# "Changed By Another Station!" with the first station's values, and saving
# again stores what it shows (stations_change_vendor in lib.sh).
#
# The multi-user build lives in build-multi (make multi); multi_user_program
# brings it up to date first, taking turns with the other tests that use it.
source "$(dirname "$0")/lib.sh"
e2e_begin vendor_stations
multi_user_program
stations_company

zeph_start
zeph_start2
stations_change_vendor

press End Enter
press2 End Enter
expect_exit 0
expect_exit2 0
e2e_pass
