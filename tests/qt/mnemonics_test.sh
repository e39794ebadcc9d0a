#!/usr/bin/env bash
# The real program under a virtual X server, driven with real key events: on a fresh window and
# after one run of each command, Alt+I opens the Folder Info prompt and Alt+F the Find Files
# prompt, every time (the two commands never share a mnemonic).
# Usage: mnemonics_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x_session

folder=$(mktemp -d /tmp/halvory-mnemonics-XXXXXX)
trap 'rm -rf "$folder"; end_x_session' EXIT
touch "$folder/one.txt"
drive_path="C:${folder//\//\\}\\"

start_program "$program"

# prompt_for KEYS TITLE: presses the keys in the main window and waits for the prompt titled so.
prompt_for() {
    focus_window "$window"
    xdotool key --clearmodifiers "$1"
    local prompt
    if ! prompt=$(wait_for_window "^$2\$"); then
        echo "$1 opened no prompt titled '$2'"; exit 1
    fi
    echo "$prompt"
}

# Both mnemonics work from the start.
for pair in 'alt+f:Find File\(s\)' 'alt+i:Folder Info'; do
    keys=${pair%%:*} title=${pair#*:}
    prompt=$(prompt_for "$keys" "$title")
    focus_window "$prompt"
    xdotool key Escape
    wait_for_no_window "^$title\$"
done

# A Find Files run of the folder alone.
find_files "${drive_path}*.txt"
wait_for_no_window '^Find File\(s\)$'

# A Folder Info run of the folder.
prompt=$(prompt_for alt+i 'Folder Info')
focus_window "$prompt"
xdotool type --delay 20 "$drive_path"
xdotool key Return
report=$(wait_for_window '^Folder Info for: ')
focus_window "$report"
xdotool key Return
wait_for_no_window '^Folder Info for: '

# Now each key opens its own command's prompt, every time; Escape cancels it.
for round in 1 2 3 4 5; do
    for pair in 'alt+i:Folder Info' 'alt+f:Find File\(s\)'; do
        keys=${pair%%:*} title=${pair#*:}
        prompt=$(prompt_for "$keys" "$title")
        focus_window "$prompt"
        xdotool key Escape
        wait_for_no_window "^$title\$"
    done
done

close_and_expect_clean_exit "$window" "$pid"
echo "from the start and after a run of each command, Alt+I and Alt+F opened their own prompts"
