#!/usr/bin/env bash
# What a big copy costs: the real program under a virtual X server lists every match of PATTERN
# on the machine, then Ctrl+A and Ctrl+C (or Ctrl+Shift+C with --linux-paths); prints its
# memory (VmRSS, and the peak VmHWM, from /proc/PID/status) before the copy, after it and after
# a paste of each clipboard format (read by xclip from another process), and how long the
# window took to answer a paste's first question (TARGETS) after the copy's keys.
# Usage: bench/clipboard_memory.sh PATH_TO_HALVORY PATTERN [--linux-paths]
set -euo pipefail
program=$1 pattern=$2 mode=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/support/x_session.sh"
start_x_session

memory() {
    awk -v at="$1" '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 }
        END { printf "%-34s VmRSS %5d MB   VmHWM %5d MB\n", at, rss / 1024, hwm / 1024 }' \
        "/proc/$pid/status"
}
idle() {
    local quiet=0 before after
    while [ "$quiet" -lt 3 ]; do
        before=$(cpu_ticks "$pid"); sleep 0.5; after=$(cpu_ticks "$pid")
        if [ "$after" -eq "$before" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    done
}
now_ms() { date +%s%3N; }

start_program "$program"
find_files "$pattern"
idle
focus_window "$window"
if [ "$mode" = --linux-paths ]; then keys=ctrl+shift+c; formats=(UTF8_STRING)
else keys=ctrl+c; formats=(UTF8_STRING text/plain text/uri-list x-special/gnome-copied-files); fi

# copy_and_answer: the copy's keys, then a paste's first question, which the window's event
# loop answers once the copy has let it go; prints the milliseconds from the keys to the answer.
copy_and_answer() {
    printf '' | xclip -selection clipboard
    local start
    start=$(now_ms)
    xdotool key --clearmodifiers "$keys"
    until xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q UTF8_STRING; do :; done
    echo $(($(now_ms) - start))
}
# The same for one row: what the keys and xclip cost themselves.
xdotool key --clearmodifiers Home
idle
one=$(copy_and_answer)
xdotool key --clearmodifiers ctrl+a
idle
memory "before the copy"
all=$(copy_and_answer)
memory "after the copy ($keys)"
echo "window answered TARGETS $all ms after the keys ($one ms for a copy of one row)"
for format in "${formats[@]}"; do
    start=$(now_ms)
    bytes=$(xclip -selection clipboard -o -t "$format" | wc -c)
    took=$(($(now_ms) - start))
    memory "after a paste of $format"
    echo "    $bytes bytes in $took ms"
done
echo "list: $(xclip -selection clipboard -o -t UTF8_STRING | wc -l) lines copied"
close_window "$window"
wait_for_exit "$pid" 30 || true
