#!/usr/bin/env bash
# The real program under a virtual X server, used from the keyboard alone: each command chosen
# on the menu bar (F10) and answered with a Linux path, after which the keys reach the result
# list with no Tab and no click: Down goes to the first result and Ctrl+C copies it, Ctrl+A and
# Ctrl+C copy them all. The runs: Find Files "~/*.txt" and "/etc/*.conf", Folder Info "~" and
# "/usr", each against find.
# Usage: keyboard_runs_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x_session
require xclip

home=$(mktemp -d /tmp/halvory-keyboard-XXXXXX)
trap 'rm -rf "$home"; end_x_session' EXIT
mkdir -p "$home/notes/old" "$home/.hidden"
touch "$home/notes/today.txt" "$home/notes/old/2019.TXT" "$home/.hidden/secret.txt" \
    "$home/notes/list.md"
export HOME=$home

shown() { local p=${1//\\/\/}; p=${p//\//\\}; echo "C:$p"; }
clipboard() { xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# Empties the clipboard, so that a copy that did not happen cannot pass for one.
clear_clipboard() { printf '' | xclip -selection clipboard -i >/dev/null 2>&1; }

# What a run must list or count, from find with the program's rules: folders whose names
# begin with a full stop are passed over with what they hold; nothing is followed.
find_matches() {  # FOLDER PATTERN
    find "$1" -mindepth 1 \( -type d -name '.*' -prune \) -o -iname "$2" -print |
        while IFS= read -r path; do shown "$path"; done | LC_ALL=C sort
}
find_counts() {  # FOLDER
    local folders files
    folders=$(find "$1" -mindepth 1 \( -type d -name '.*' -prune \) -o -type d -print | wc -l)
    files=$(find "$1" -mindepth 1 \( -type d -name '.*' -prune \) -o ! -type d -print | wc -l)
    echo "$folders $files"
}

start_program "$program"

# copy_after KEYS WHAT: presses the keys in the window as it is (no focus is given to it) and
# prints what the program put on the clipboard. The run may still be ending when they are first
# pressed, so they are pressed again until a copy comes.
copy_after() {
    local attempt
    clear_clipboard
    for attempt in $(seq 20); do
        xdotool key --clearmodifiers $1
        if poll 1 clipboard_has_text; then clipboard; return 0; fi
    done
    echo "$2: nothing was copied" >&2
    cat "$session_dir/stderr" >&2
    return 1
}
clipboard_has_text() { [ -n "$(clipboard)" ]; }

# report_counts: "FOLDERS FILES" from the Folder Info report on screen, copied with Ctrl+C;
# closes the report with Return.
report_counts() {
    local report copy
    report=$(wait_for_window '^Folder Info for: ') || exit 1
    focus_window "$report"
    copy=$(copy_after ctrl+c "the report") || exit 1
    xdotool key --clearmodifiers Return
    wait_for_no_window '^Folder Info for: '
    echo "$(grep -o 'Total folders:[[:space:]]*[0-9]*' <<<"$copy" | grep -o '[0-9]*$')" \
        "$(grep -o 'Total files:[[:space:]]*[0-9]*' <<<"$copy" | grep -o '[0-9]*$')"
}

fail() { echo "$1"; shift; printf '%s\n' "$@"; exit 1; }

# Find Files from the menu bar for a pattern in the home folder.
menu_command 0 'Find File\(s\)' '~/*.txt'
expected=$(find_matches "$home" '*.txt')
[ "$(wc -l <<<"$expected")" -eq 2 ] || fail "the fixture's matches:" "$expected"
first=$(copy_after "Down ctrl+c" "Down and Ctrl+C after Find Files") || exit 1
all=$(copy_after "ctrl+a ctrl+c" "Ctrl+A and Ctrl+C after Find Files") || exit 1
[ "$(LC_ALL=C sort <<<"$all")" = "$expected" ] || fail "Ctrl+A copied:" "$all" "expected:" "$expected"
[ "$first" = "$(head -1 <<<"$all")" ] || fail "Down copied '$first', not the first row:" "$all"
echo "~/*.txt: Down and Ctrl+C copied the first result, Ctrl+A and Ctrl+C all, as find lists"

# Folder Info of "~" from the menu bar (the focus it leaves is read over AT-SPI in
# results_accessibility_test.sh: the list is empty then).
menu_command 1 'Folder Info' '~'
counts=$(report_counts)
[ "$counts" = "$(find_counts "$home")" ] || fail "~ counted $counts, find $(find_counts "$home")"
echo "~: counted as find counts ($counts)"

# A pattern from "/": Ctrl+A and Ctrl+C, pressed until the run has listed every match.
menu_command 0 'Find File\(s\)' '/etc/*.conf'
expected=$(find_matches /etc '*.conf')
listed_all() { [ "$(LC_ALL=C sort <<<"$(copy_after "ctrl+a ctrl+c" "/etc/*.conf")")" = "$expected" ]; }
if [ -n "$expected" ]; then
    poll 20 listed_all ||
        fail "/etc/*.conf listed:" "$(copy_after "ctrl+a ctrl+c" "/etc/*.conf")" "find lists:" "$expected"
    echo "/etc/*.conf: $(wc -l <<<"$expected") results, as find lists"
fi

menu_command 1 'Folder Info' '/usr'
counts=$(report_counts)
[ "$counts" = "$(find_counts /usr)" ] || fail "/usr counted $counts, find $(find_counts /usr)"
echo "/usr: counted as find counts ($counts)"

close_and_expect_clean_exit "$window" "$pid"
