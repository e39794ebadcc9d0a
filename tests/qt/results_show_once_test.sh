#!/usr/bin/env bash
# The real program under a virtual X server asking a stand-in file manager, on a session bus of
# the test's own, to show a result in its folder: one that answers only after 10 s has been
# asked once and the folder is not opened besides; the folder is opened instead (by a recording
# handler registered for folders) when the file manager answers with an error, when it ends
# without answering, and when there is none on the bus.
# Usage: results_show_once_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"
run_on_private_bus "$0" "$@"
source "$here/../support/x_session.sh"
python=/usr/bin/python3
require_python_gi
require update-mime-database update-desktop-database dbus-send
start_x_session
start_desktop

fixture=$(mktemp -d /tmp/halvory-show-XXXXXX)
trap 'rm -rf "$fixture"; end_x_session' EXIT
token="hv$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
echo content >"$fixture/$token.txt"
finish_types
make_recorder "$session_dir/record" "$session_dir/opened"
add_handler halvory-folders 'inode/directory;' "$session_dir/record %f"
set_default halvory-folders inode/directory

bus_has() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" ${2:+string:$2} 2>/dev/null
}
manager_pid=""
start_manager() {
    rm -f "$session_dir/shown" "$session_dir/shown.answered"
    "$python" "$here/fake_file_manager.py" "$session_dir/shown" "$@" &
    manager_pid=$!
    session_pids+=("$manager_pid")
    for i in $(seq 100); do
        bus_has NameHasOwner org.freedesktop.FileManager1 | grep -q true && return 0
        sleep 0.1
    done
    echo "the stand-in file manager did not start"; exit 1
}
stop_manager() {
    [ -n "$manager_pid" ] || return 0
    kill "$manager_pid" 2>/dev/null || true
    wait "$manager_pid" 2>/dev/null || true
    manager_pid=""
}
wait_for_file() {
    for i in $(seq $(($2 * 10))); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
recorded() { find "$session_dir/opened" -type f ! -name '*.part' | wc -l; }
show_in_folder() {
    focus_window "$window"
    xdotool key --clearmodifiers Home
    context_menu f
}
expect_folder_opened() {
    local want=$(($1 + 1)) i
    for i in $(seq 200); do
        [ "$(recorded)" -ge "$want" ] && break
        sleep 0.1
    done
    local last
    last=$(ls -t "$session_dir/opened" | grep -v part | head -1)
    if [ "$(recorded)" -ne "$want" ] || [ "$(tr -d '\0' <"$session_dir/opened/$last")" != "$fixture" ]; then
        echo "$2: the folder was not opened once instead ($(recorded) openings)"
        cat "$session_dir/stderr"; exit 1
    fi
}

start_program "$program"
find_files "$token.txt"
wait_until_idle "$pid"

# Slow: the call was delivered, so its answer is waited for, however late.
start_manager --delay 10
show_in_folder
wait_for_file "$session_dir/shown.answered" 20 || { echo "the file manager was never asked"; exit 1; }
wait_until_idle "$pid"
if [ "$(grep -c ShowItems "$session_dir/shown")" -ne 1 ] || [ "$(recorded)" -ne 0 ]; then
    echo "a slow file manager was asked $(grep -c ShowItems "$session_dir/shown") times" \
        "and the folder opened $(recorded) times besides"; exit 1
fi
stop_manager

# Answers with an error.
start_manager --fail
show_in_folder
expect_folder_opened 0 "a file manager that failed"
stop_manager

# Ends without answering.
start_manager --delay 60
show_in_folder
wait_for_file "$session_dir/shown" 20 || { echo "the file manager was never asked"; exit 1; }
stop_manager
expect_folder_opened 1 "a file manager that ended without answering"

# None on the bus (and none the bus could start).
if bus_has ListActivatableNames | grep -q '"org.freedesktop.FileManager1"'; then
    echo "a file manager of this machine can be started on the bus: no-file-manager case skipped"
else
    show_in_folder
    expect_folder_opened 2 "no file manager"
fi

close_and_expect_clean_exit "$window" "$pid"
echo "a slow file manager shown once; the folder opened for a failing, an ended and no file manager"
