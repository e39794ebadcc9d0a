#!/usr/bin/env bash
# The real program under a virtual X server: closing the window in the middle of a Find Files
# run ends the program at once, with exit code 0 and nothing on stderr.
#
# The run is held where it is while the close is sent: the program is stopped (SIGSTOP) during
# the walk of a fixture of empty folders, and the folders' access times tell whether the walk
# had read them all by then. Only when it had not is the close sent, and once the window
# manager has passed it on, the program is let go on, to meet it at its next pump; a walk that was over already is tried again on a fixture
# twice as large. No step depends on how fast the machine walks.
# Usage: close_during_run_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/x_session.sh"
start_x_session

fixture=$(mktemp -d /tmp/halvory-close-XXXXXX)
trap 'kill -CONT "${pid:-0}" 2>/dev/null || true; rm -rf "$fixture"; end_x_session' EXIT
unread=946684800  # an access time no folder read now has
shown_fixture="C:${fixture//\//\\}"

# The fixture: GROUPS folders of 1000 empty folders each, all marked unread. Only the empty
# folders are looked at afterwards (stat reads no folder; listing one would mark it read).
make_fixture() {
    rm -rf "$fixture"/g*
    eval "mkdir -p \"\$fixture\"/g{1..$1}/{1..1000}"
    eval "leaves=(\"\$fixture\"/g{1..$1}/{1..1000})"
    touch -a -d "@$unread" "$fixture" "${leaves[@]}"
}
walk_began() { [ "$(stat -c %X "$fixture")" != "$unread" ]; }
# As soon as the fixture is read, so that the walk is stopped early in it.
wait_for_walk() {
    local end=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$end" ]; do walk_began && return 0; done
    return 1
}
# Returns once the window manager has handled the events sent before: it changes its count of
# desktops, asked for now, only after those, and the count shows on the root window.
desktops() { xprop -root _NET_NUMBER_OF_DESKTOPS | awk '{ print $3 }'; }
desktops_are() { [ "$(desktops)" = "$1" ]; }
window_manager_caught_up() {
    local count
    count=$(($(desktops) + 1))
    xdotool set_num_desktops "$count"
    poll 10 desktops_are "$count"
}
leaves_unread() { printf '%s\0' "${leaves[@]}" | xargs -0 stat -c %X | grep -c "^$unread\$" || true; }

# Whether this file system keeps access times at all.
make_fixture 1
ls "${leaves[0]}" >/dev/null
if [ "$(stat -c %X "${leaves[0]}")" = "$unread" ]; then
    echo "the file system of $fixture keeps no access times: skipped"; exit 77
fi

for groups in 2 4 8 16 32 64; do
    make_fixture "$groups"
    start_program "$program"
    find_files "$shown_fixture\\*"
    wait_for_walk || { echo "the walk of the fixture did not begin"; exit 1; }
    kill -STOP "$pid"
    # The window has the focus the prompt gave back; the window manager, not the stopped
    # program, gives it where it has not.
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || focus_window "$window"
    left=$(leaves_unread)
    if [ "$left" -gt 0 ]; then
        echo "stopped with $left of ${#leaves[@]} folders not yet read; closing"
        # The window manager asks the stopped program to close; it finds the request at its
        # next pump once it goes on.
        xdotool key --clearmodifiers alt+F4
        window_manager_caught_up || { echo "the window manager did not answer"; exit 1; }
        kill -CONT "$pid"
        close_status=0
        wait_for_exit "$pid" 15 || close_status=$?
        if [ "$close_status" -ne 0 ]; then
            echo "exit code $close_status (124: still running after the close)"
            cat "$session_dir/stderr"; exit 1
        fi
        if [ -s "$session_dir/stderr" ]; then
            echo "output on stderr:"; cat "$session_dir/stderr"; exit 1
        fi
        if [ "$(leaves_unread)" -eq 0 ]; then
            echo "the walk went on to its end after the close"; exit 1
        fi
        echo "closed during the run: exit code 0, stderr empty, the walk ended there"
        exit 0
    fi
    echo "the walk of ${#leaves[@]} folders was over before the stop; again, on twice as many"
    kill -CONT "$pid"
    close_and_expect_clean_exit "$window" "$pid"
done
echo "no walk was still running when the program was stopped"
exit 1
