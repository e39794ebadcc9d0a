#!/usr/bin/env bash
# The real program under a virtual X server with Orca, the screen reader, in a session bus of
# the test's own; what Orca says is read from a stand-in speech server. The Find Files prompt's
# selected default is read whole. A Find Files run of 100,000 results chosen on the menu bar by
# keyboard: its end is spoken once with no key pressed (the list and the summary); each key
# then speaks the row it reaches and its place ("1 of 100000", position speaking on), Shift and
# Ctrl+A how many rows are selected, Ctrl+Space whether the row is selected now, the Menu key
# the context menu's first item.
# Usage: screen_reader_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$(realpath "$1")
if ! command -v orca >/dev/null || ! command -v dbus-run-session >/dev/null; then
    echo "orca or dbus is not installed (tools/install-deps installs them): skipped"
    exit 77
fi
# Orca and the accessibility bus it starts end with the session bus. An empty DISPLAY is no
# display: handed to the session bus as it is, the test waited until its time ran out.
if [ -z "${DISPLAY:-}" ]; then unset DISPLAY; fi
if [ -z "${HALVORY_OWN_SESSION_BUS:-}" ]; then
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    exec env HALVORY_OWN_SESSION_BUS=1 dbus-run-session -- "$0" "$@"
fi
source "$(dirname "$0")/../support/x_session.sh"
start_x_session

home=$(mktemp -d /tmp/halvory-orca-XXXXXX)
trap 'rm -rf "$home"; end_x_session' EXIT
# Enough rows that a screen reader asking anything of each one in turn would not keep up.
rows=100000
/usr/bin/python3 - "$home/many" "$rows" <<'MAKE'
import os, sys
root, rows = sys.argv[1], int(sys.argv[2])
for folder in range(0, rows, 10000):
    path = os.path.join(root, "d%02d" % (folder // 10000))
    os.makedirs(path)
    for i in range(folder, min(rows, folder + 10000)):
        open(os.path.join(path, "f%06d.txt" % i), "w").close()
MAKE
mkdir -p "$home/orca"
printf 'import orca.settings\norca.settings.enablePositionSpeaking = True\n' \
    >"$home/orca/orca-customizations.py"
export HOME=$home QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Orca speaks through a stand-in speech server that writes each utterance to a file as it
# comes; its own debug log is kept for a failure.
speech=$session_dir/speech.txt
touch "$speech"
/usr/bin/python3 "$(dirname "$0")/speech_recorder.py" "$session_dir/speech.sock" "$speech" &
session_pids+=($!)
poll 10 test -S "$session_dir/speech.sock" || { echo "the speech recorder did not start"; exit 1; }
SPEECHD_ADDRESS=unix_socket:$session_dir/speech.sock orca --replace -u "$home/orca" \
    --debug-file="$session_dir/orca.log" >"$session_dir/orca.out" 2>&1 &
orca_pid=$!
session_pids+=("$orca_pid")

# What Orca has said, one utterance a line, in order.
spoken() { cat "$speech"; }
said() { grep -qF -- "$1" "$speech"; }
said_after() { sed -n "$(($1 + 1)),\$p" "$speech" | grep -qF -- "$2"; }
heard() { wc -l <"$speech"; }
fail() { echo "$1"; echo "Orca said:"; sed 's/^/  /' "$speech"; exit 1; }

poll 30 said 'Screen reader on' || fail "Orca did not start"
start_program "$program"
poll 20 said 'Halvory frame' || fail "Orca did not see the window"

# The prompt's selected default is read whole, once no key typed into it cuts its reading short.
xdotool key --clearmodifiers F10
xdotool key --clearmodifiers Return
focus_window "$(wait_for_window '^Find File\(s\)$')"
poll 20 said '*.exe selected' || fail "the prompt's default was not read whole"
xdotool key --clearmodifiers Escape
wait_for_no_window '^Find File\(s\)$' || fail "the prompt did not close on Escape"
focus_window "$window"

summary="Find File(s): $rows items found matching \"~/many/*.txt\""
folder='C:'${home//\//\\}'\many\d'
# find_from_menu_bar: chooses Find Files with F10 and answers its prompt; fails when the run's
# end was not spoken. Now and then, with the screen reader running, keys typed into the prompt
# are lost (Orca tells of the main window meanwhile; about one run in four here, never without
# it): such a run ends with another summary, and the command is given again.
find_from_menu_bar() {
    if ! menu_command 0 'Find File\(s\)' '~/many/*.txt'; then
        focus_window "$(wait_for_window '^Find File\(s\)$')"
        xdotool key Escape
    fi
    poll 60 said "$summary"
}
for attempt in 1 2 3; do
    find_from_menu_bar && break
    [ "$attempt" -lt 3 ] || fail "the run's end was not spoken"
    echo "attempt $attempt: the answer was not typed whole; again"
done
# Spoken once: the announcement and the focus's arrival in the list are one utterance.
sleep 1
[ "$(grep -cF -- "$summary" "$speech")" -eq 1 ] || fail "the summary was spoken more than once"

# press KEY TEXT...: each text is spoken after the key.
press() {
    local key=$1 before text
    shift
    before=$(heard)
    xdotool key --clearmodifiers "$key"
    for text in "$@"; do
        poll 10 said_after "$before" "$text" || fail "$key did not speak '$text'"
    done
}
# After a run the keys start from the ends of the list, not where it followed the run to.
press Down "$folder" "1 of $rows"
press shift+Down "2 of $rows" "2 items selected"
press ctrl+Down "3 of $rows"
press ctrl+space 'selected'
press ctrl+a "All $rows items selected"
press End "$folder" "$rows of $rows"
press Up "$((rows - 1)) of $rows"
press Home "1 of $rows"
press Menu 'Open'
xdotool key --clearmodifiers Escape

echo "Orca said, from the run's end on:"
sed -n "/^Results/,\$p" "$speech" | sed 's/^/  /'
# Qt's bridge writes keyEventError when the screen reader is slow to answer for a key it was
# shown: the bridge's matter, not the program's, which must otherwise write nothing.
# Orca is ended first: the bridge holds each key until the screen reader has answered for it,
# and a slow answer would hold the close's key as long.
kill "$orca_pid"
wait "$orca_pid" 2>/dev/null || true
close_window "$window"
status=0
wait_for_exit "$pid" 15 || status=$?
[ "$status" -eq 0 ] || { echo "exit code $status"; cat "$session_dir/stderr"; exit 1; }
if grep -v 'QSpiApplication::keyEventError' "$session_dir/stderr" | grep -q .; then
    echo "output on stderr:"; cat "$session_dir/stderr"; exit 1
fi
