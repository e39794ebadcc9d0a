# Sourced by the tests that drive the real program: a virtual X server on a free display with
# openbox as window manager, removed again when the test ends. Exits 77 (the test is skipped)
# when there is no Xvfb.
#
# After start_x_session: DISPLAY is set; wait_for_window, close_window, wait_for_exit help;
# require and require_python_gi skip a test whose tools are missing; menu_command drives the
# menu bar from the keyboard.

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "Xvfb or xdotool is not installed: skipped"
    exit 77
fi

session_dir=$(mktemp -d /tmp/halvory-x-session-XXXXXX)
session_pids=()

end_x_session() {
    local pid
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$session_dir"
}
trap end_x_session EXIT

start_x_session() {
    # Xvfb picks a free display itself and tells its number on a pipe. It does not reset when
    # its last client leaves: a client that connected during that reset (openbox, just after
    # the check below) failed on a loaded machine.
    mkfifo "$session_dir/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$session_dir/display" \
        >"$session_dir/xvfb.log" 2>&1 &
    session_pids+=($!)
    local number
    if ! read -r -t 60 number <"$session_dir/display"; then
        echo "Xvfb did not start:"; cat "$session_dir/xvfb.log"; exit 1
    fi
    export DISPLAY=":$number"
    # The number is told once the display is bound; wait until it also answers.
    local i answered=""
    for i in $(seq 600); do
        xprop -root >/dev/null 2>&1 && answered=1 && break
        sleep 0.1
    done
    if [ -z "$answered" ]; then
        echo "Xvfb does not answer on $DISPLAY:"; cat "$session_dir/xvfb.log"; exit 1
    fi
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    session_pids+=($!)
    # Qt warns on stderr when it has no runtime folder of its own; give it one.
    export XDG_RUNTIME_DIR="$session_dir/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb
    # Openbox is up once it has claimed the screen; a loaded machine may take many seconds.
    for i in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "openbox did not start:"; cat "$session_dir/openbox.log"; exit 1
}

# wait_for_window REGEX: prints the id of the visible window whose name matches.
wait_for_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1) || true
    if [ -z "$id" ]; then echo "no window named like '$1' appeared" >&2; return 1; fi
    echo "$id"
}

# start_program PROGRAM: starts Halvory, its stderr kept for close_and_expect_clean_exit, and
# waits for its window; sets pid and window, and leaves the window focused.
start_program() {
    "$1" 2>"$session_dir/stderr" &
    pid=$!
    session_pids+=("$pid")
    window=$(wait_for_window '^Halvory$')
    focus_window "$window"
}

# find_files PATTERN: chooses Find Files in the window with a click on the menu bar (the
# keyboard's ways are tested on their own) and answers its prompt with the pattern.
find_files() {
    xdotool mousemove --window "$window" 30 10 click 1
    local prompt
    prompt=$(wait_for_window '^Find File\(s\)$')
    focus_window "$prompt"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# wait_for_no_window REGEX: waits until no visible window's name matches; fails after 20 s.
wait_for_no_window() {
    local i
    for i in $(seq 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "a window named like '$1' is still shown" >&2
    return 1
}

# Activates the window and waits until it has the keyboard focus.
focus_window() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

# Closes the window as its close button does: the window manager asks the program.
close_window() {
    focus_window "$1"
    xdotool key --clearmodifiers alt+F4
}

# wait_for_exit PID SECONDS: the exit code, or 124 if the process is still running after then.
wait_for_exit() {
    local i
    for i in $(seq $(($2 * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            return $?
        fi
        sleep 0.1
    done
    return 124
}

# frame_geometry WINDOW: "X Y WIDTH HEIGHT" of the outer frame the window manager put around
# the window (its ancestor just below the root window).
frame_geometry() {
    local window=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }') &&
        [ "$((parent))" -ne "$((root))" ]; do
        window=$parent
    done
    xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# require TOOL...: skips the test (exit 77) unless every tool is on the PATH.
require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        echo "$tool is not installed (tools/install-deps installs it): skipped"
        exit 77
    done
}

# require_python_gi: skips the test unless the system's python3 has GIO's bindings.
require_python_gi() {
    /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null && return 0
    echo "python3-gi is not installed (tools/install-deps installs it): skipped"
    exit 77
}

# menu_command RIGHTS TITLE ANSWER: chooses the menu bar's command RIGHTS places from the first
# with F10 and the arrow keys, and answers its prompt; fails when the prompt is still shown
# after its Return.
menu_command() {
    xdotool key --clearmodifiers F10
    local i
    for i in $(seq "$1"); do xdotool key --clearmodifiers Right; done
    xdotool key --clearmodifiers Return
    local prompt
    prompt=$(wait_for_window "^$2\$") || exit 1
    focus_window "$prompt"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$3"
    xdotool key --clearmodifiers Return
    wait_for_no_window "^$2\$"
}

# poll SECONDS COMMAND...: runs the command every tenth of a second until it succeeds; fails
# when it has not after SECONDS.
poll() {
    local tenths=$(($1 * 10)) i
    shift
    for i in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The CPU time a process has used, in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# close_and_expect_clean_exit WINDOW PID: closes the program's window and fails the test unless
# the program ends with exit code 0 and nothing on stderr (its stderr goes to
# $session_dir/stderr).
close_and_expect_clean_exit() {
    close_window "$1"
    local status=0
    wait_for_exit "$2" 15 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "exit code $status (124: still running after the close)"; cat "$session_dir/stderr"
        exit 1
    fi
    if [ -s "$session_dir/stderr" ]; then
        echo "output on stderr:"
        cat "$session_dir/stderr"
        exit 1
    fi
}
