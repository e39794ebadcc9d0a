#!/usr/bin/env bash
# The real program under a virtual X server, Open With… from the context menu of a result whose
# name holds a newline, a byte that is not UTF-8, a quote and "%20": with a stand-in desktop
# portal on a session bus of the test's own, the portal is asked to let the user choose
# (ask) and is handed a file descriptor that names exactly that file, and its answer that it
# could not open it is told, where opened or dismissed is not; a portal that never answers
# or answers late is taken as absent within seconds (one call, one chooser, no late word); with no portal, the
# program's own chooser lists the application registered for the type and opens the file with
# it as exactly its own bytes; a file of a type no application takes gives the message.
# Usage: results_open_with_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"
run_on_private_bus "$0" "$@"
source "$here/../support/x_session.sh"
python=/usr/bin/python3
require_python_gi
require xclip update-mime-database update-desktop-database dbus-send
start_x_session
start_desktop

fixture=$(mktemp -d /tmp/halvory-open-with-XXXXXX)
trap 'rm -rf "$fixture"; end_x_session' EXIT
random() { od -An -N6 -tx1 /dev/urandom | tr -d ' \n'; }
token="hv$(random)" untyped="hv$(random)"
name="$token"$'\n\xff'" it's %20.halvory-test"
echo content >"$fixture/$name"
echo content >"$fixture/$untyped.halvory-unhandled"
register_type application/x-halvory-test '*.halvory-test'
register_type application/x-halvory-unhandled '*.halvory-unhandled'
finish_types
make_recorder "$session_dir/record" "$session_dir/opened"
add_handler halvory-recorder 'application/x-halvory-test;' "$session_dir/record %f"

# field FILE N: the Nth NUL-ended field of a record, as bytes in hex (names need not be text).
field() { "$python" -c 'import sys; print(open(sys.argv[1], "rb").read().split(b"\0")[int(sys.argv[2])].hex())' "$1" "$2"; }
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; echo; }
wait_for_files() {
    local i
    for i in $(seq 200); do
        [ "$(find "$1" -type f ! -name '*.part' 2>/dev/null | wc -l)" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
bus_has_portal() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Desktop 2>/dev/null |
        grep -q true
}
open_with() {
    focus_window "$window"
    xdotool key --clearmodifiers Home
    context_menu w
}

# start_portal NAME RESPONSE [SECONDS]: a stand-in portal recording to portal-NAME, answering
# RESPONSE, SECONDS late (-1: never).
start_portal() {
    "$python" "$here/fake_portal.py" "$session_dir/portal-$1" --response "$2" \
        --answer-after "${3:-0}" &
    portal=$!
    session_pids+=("$portal")
    for i in $(seq 100); do bus_has_portal && break; sleep 0.1; done
}
stop_portal() {
    kill "$portal"; wait "$portal" 2>/dev/null || true
    for i in $(seq 100); do bus_has_portal || break; sleep 0.1; done
}

start_program "$program"
find_files "*$token*"
wait_until_idle "$pid"

# The portal: handed the file itself, asked to let the user choose. Its answer: opened (0) and
# dismissed (1) need no word; the chooser that could not open it (2) is told.
shown_folder=$(p=${fixture//\//\\}; echo "C:$p")
for response in 0 1 2; do
    start_portal "$response" "$response"
    open_with
    if ! wait_for_files "$session_dir/portal-$response" 1; then
        echo "the portal was not asked; the program said: $(message_box_text 1)"; exit 1
    fi
    call="$session_dir/portal-$response/1"
    if [ "$(field "$call" 0)" != "$(hex "$fixture/$name")" ] ||
        [ "$(field "$call" 1)" != "$(hex o_path)" ] || [ "$(field "$call" 2)" != "$(hex ask)" ] ||
        [[ "$(field "$call" 3)" != "$(hex x11:)"* ]]; then
        echo "the portal was handed:"; tr '\0' '\n' <"$call" | od -c | head; exit 1
    fi
    if [ "$response" -lt 2 ]; then
        told=$(message_box_text 1)
        [ -z "$told" ] || { echo "portal answer $response was followed by: $told"; exit 1; }
    else
        # The name holds a newline, so the message's text does too.
        told=$(message_box_text)
        if ! grep -qF "Cannot open “$shown_folder\\$token" <<<"$told" ||
            ! grep -qF "”: the desktop's application chooser could not open it" <<<"$told"; then
            echo "portal answer 2 was told as: $told"; exit 1
        fi
    fi
    stop_portal
done

# portal_calls NAME: how many calls the portal recorded.
portal_calls() { find "$session_dir/portal-$1" -type f ! -name '*.part' ! -name '*.closed' | wc -l; }
choosers() { xdotool search --onlyvisible --name '^Open With$' 2>/dev/null | wc -l; }
dismiss_chooser() {
    focus_window "$1"
    xdotool key --clearmodifiers Escape
    wait_for_no_window '^Open With$'
}

# A portal that never answers is taken as absent within seconds: the program's own chooser comes
# up, and the portal's request is withdrawn. A second Open With meanwhile asks no second time.
start_portal silent 0 -1
open_with
wait_for_files "$session_dir/portal-silent" 1 || { echo "the silent portal was not asked"; exit 1; }
open_with
chooser=$(wait_for_window '^Open With$') || { echo "no chooser after a portal that never answers"; exit 1; }
[ "$(portal_calls silent)" -eq 1 ] || { echo "the portal was asked $(portal_calls silent) times"; exit 1; }
[ "$(choosers)" -eq 1 ] || { echo "$(choosers) choosers are shown"; exit 1; }
poll 10 test -e "$session_dir/portal-silent/1.closed" || { echo "the portal's request was not withdrawn"; exit 1; }
dismiss_chooser "$chooser"
told=$(message_box_text 1)
[ -z "$told" ] || { echo "a dismissed chooser was followed by: $told"; exit 1; }
stop_portal

# A portal that answers late (that it failed, after 7 s) is not heard: one chooser, no word.
start_portal late 2 7
open_with
chooser=$(wait_for_window '^Open With$') || { echo "no chooser after a portal that answers late"; exit 1; }
sleep 4
[ "$(choosers)" -eq 1 ] || { echo "$(choosers) choosers are shown"; exit 1; }
told=$(message_box_text 1)
[ -z "$told" ] || { echo "the late answer was told: $told"; exit 1; }
dismiss_chooser "$chooser"
stop_portal

# No portal: the program's own chooser, its first entry the type's application.
open_with
chooser=$(wait_for_window '^Open With$') || { echo "no chooser; the program said: $(message_box_text 1)"; exit 1; }
focus_window "$chooser"
xdotool key --clearmodifiers Return
if ! wait_for_files "$session_dir/opened" 1; then
    echo "the chosen application was not started; the program said: $(message_box_text 1)"; exit 1
fi
opened=$(find "$session_dir/opened" -type f ! -name '*.part')
if [ "$(field "$opened" 0)" != "$(hex "$fixture/$name")" ] ||
    [ "$(tr -cd '\0' <"$opened" | wc -c)" -ne 1 ]; then
    echo "the chosen application was given:"; od -c "$opened" | head; exit 1
fi
wait_for_no_window '^Open With$'

# A type no application takes: no chooser, the message.
find_files "*$untyped*"
wait_until_idle "$pid"
open_with
told=$(message_box_text)
shown_path=$(p=${fixture//\//\\}; echo "C:$p\\$untyped.halvory-unhandled")
if [ "$told" != "Cannot open “$shown_path”: no application is set to open it." ]; then
    echo "the program said: $told"; exit 1
fi

close_and_expect_clean_exit "$window" "$pid"
echo "Open With: the portal handed the file, its failure told, the own chooser opened it, no application told"
