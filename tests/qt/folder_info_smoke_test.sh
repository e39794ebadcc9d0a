#!/usr/bin/env bash
# The real program under a virtual X server, driven with real key events: Folder Info (Alt+I)
# on a temporary folder, given as a drive path (C: is "/"), shows its report titled with that
# path; closing the report and then the window ends the program with exit code 0.
# Usage: folder_info_smoke_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x_session

folder=$(mktemp -d /tmp/halvory-smoke-XXXXXX)
trap 'rm -rf "$folder"; end_x_session' EXIT
touch "$folder/one.txt" "$folder/two.txt"
mkdir "$folder/sub"
touch "$folder/sub/three" "$folder/sub/four" "$folder/sub/five"
drive_path="C:${folder//\//\\}\\"

start_program "$program"
# Centred on the screen by its outer frame, title bar included.
read -r frame_x frame_y frame_w frame_h < <(frame_geometry "$window")
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
off_x=$((2 * frame_x + frame_w - screen_w))
off_y=$((2 * frame_y + frame_h - screen_h))
if [ "${off_x#-}" -gt 2 ] || [ "${off_y#-}" -gt 2 ]; then
    echo "frame ${frame_w}x${frame_h} at $frame_x,$frame_y is not centred on ${screen_w}x${screen_h}"
    exit 1
fi
xdotool key alt+i
prompt=$(wait_for_window '^Folder Info$')
focus_window "$prompt"
# The default answer is selected: typing replaces it.
xdotool type --delay 20 "$drive_path"
xdotool key Return

report=$(wait_for_window '^Folder Info for: ')
title=$(xdotool getwindowname "$report")
if [ "$title" != "Folder Info for: $drive_path" ]; then
    echo "report titled '$title', expected 'Folder Info for: $drive_path'"
    exit 1
fi
focus_window "$report"
xdotool key Return
for i in $(seq 50); do
    xdotool search --onlyvisible --name '^Folder Info for: ' >/dev/null 2>&1 || break
    sleep 0.1
done

close_and_expect_clean_exit "$window" "$pid"
echo "report '$title' shown; exit code 0"
