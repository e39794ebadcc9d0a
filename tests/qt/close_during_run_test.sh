#!/usr/bin/env bash
# The real program under a virtual X server: a Find Files run for "*" walks the whole machine
# (C: is "/"); closing the window in the middle of it ends the program at once, with exit
# code 0 and nothing on stderr.
# Usage: close_during_run_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x_session

start_program "$program"
find_files '*'

# The walk keeps the program busy; an idle program would use no CPU time. The walk of a small
# machine takes a second or two, so the close comes soon after the start.
sleep 0.2
before=$(cpu_ticks "$pid")
sleep 0.3
after=$(cpu_ticks "$pid")
if [ "$after" -le "$before" ]; then
    echo "the program is not walking: CPU ticks $before then $after"
    exit 1
fi

close_and_expect_clean_exit "$window" "$pid"
echo "closed during the run: exit code 0, stderr empty"
