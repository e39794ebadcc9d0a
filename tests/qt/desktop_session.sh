# Sourced by the tests that have the real program open files: a desktop of the test's own, in
# data and configuration folders under the X session's folder, with no desktop environment
# named, so that GIO and xdg-open see only what the test registers.
#
#   run_on_private_bus "$0" "$@"    first: the test runs again on a session bus of its own
#   start_desktop                   after start_x_session (tests/support/x_session.sh)
#   register_type TYPE GLOB         a MIME type of the test's, told by its name's ending
#   make_recorder FILE FOLDER       a handler script writing each call's arguments to a file
#                                   of its own in FOLDER, each ended by a NUL byte (it needs
#                                   no PATH)
#   add_handler ID TYPES EXEC       a desktop entry ID.desktop taking TYPES ("a/b;c/d;")
#   set_default ID TYPE             the entry the type opens with
#   finish_types                    builds the MIME database; call after the last register_type
#   wait_until_idle PID             until the program has used no CPU time for 1.5 s
#   message_box_text                the text of the message box over the window, closed then
#   context_menu KEY                opens the context menu of the current row, then its KEY

run_on_private_bus() {
    [ -n "${HALVORY_TEST_SESSION_BUS:-}" ] && return 0
    if ! command -v dbus-run-session >/dev/null; then
        echo "dbus is not installed (tools/install-deps installs it): skipped"; exit 77
    fi
    unset DBUS_SESSION_BUS_ADDRESS
    HALVORY_TEST_SESSION_BUS=1 exec dbus-run-session -- "$@" 2> >(grep -v '^dbus-daemon' >&2)
}

start_desktop() {
    export XDG_DATA_HOME="$session_dir/data" XDG_CONFIG_HOME="$session_dir/config"
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
    mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
    printf '[Default Applications]\n' >"$XDG_CONFIG_HOME/mimeapps.list"
}

register_type() {
    local name=${1//\//-}
    cat >"$XDG_DATA_HOME/mime/packages/$name.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="$1">
    <comment>Halvory test file</comment>
    <glob pattern="$2"/>
  </mime-type>
</mime-info>
XML
}

finish_types() {
    update-mime-database "$XDG_DATA_HOME/mime"
}

make_recorder() {
    mkdir -p "$2"
    cat >"$1" <<SCRIPT
#!/bin/sh
out="$2/\$\$"
printf '%s\\0' "\$@" >"\$out.part" && /bin/mv "\$out.part" "\$out"
SCRIPT
    chmod +x "$1"
}

add_handler() {
    cat >"$XDG_DATA_HOME/applications/$1.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=$1
Exec=$3
MimeType=$2
DESKTOP
    # GIO finds the entries of a type through the folder's index, as a desktop's installer
    # leaves it.
    update-desktop-database "$XDG_DATA_HOME/applications"
}

set_default() {
    printf '%s=%s.desktop\n' "$2" "$1" >>"$XDG_CONFIG_HOME/mimeapps.list"
}

wait_until_idle() {
    local idle=0 i before after
    for i in $(seq 600); do
        before=$(cpu_ticks "$1")
        sleep 0.5
        after=$(cpu_ticks "$1")
        if [ "$after" -eq "$before" ] && grep -q '^[0-9]* (.*) S' "/proc/$1/stat"; then
            idle=$((idle + 1))
            [ "$idle" -ge 3 ] && return 0
        else
            idle=0
        fi
    done
}

# The message box is the program's other window named as it is.
message_box() {
    xdotool search --onlyvisible --name '^Halvory$' 2>/dev/null | grep -vx "$window" | head -1
}

# message_box_text [SECONDS]: waits for the message box (20 s unless told), prints the line of
# its text that Ctrl+C copies, and closes the box; prints nothing when none appeared.
message_box_text() {
    local box="" i
    for i in $(seq $((${1:-20} * 10))); do
        box=$(message_box)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || return 0
    focus_window "$box"
    printf '' | xclip -selection clipboard
    xdotool key --clearmodifiers ctrl+c
    local text=""
    for i in $(seq 50); do
        text=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r' | grep -v -e '^-*$' \
            -e '^Halvory *$' -e '^OK *$' || true)
        [ -n "$text" ] && break
        sleep 0.1
    done
    xdotool key --clearmodifiers Return
    for i in $(seq 100); do
        [ -z "$(message_box)" ] && break
        sleep 0.1
    done
    focus_window "$window"
    printf '%s\n' "$text"
}

# context_menu KEY: Shift+F10 opens the context menu, a new popup window of the program's own;
# once it is shown, KEY (a mnemonic) chooses from it.
context_menu() {
    popups() { xdotool search --onlyvisible --classname '^halvory$' 2>/dev/null | wc -l; }
    local before i
    before=$(popups)
    xdotool key --clearmodifiers shift+F10
    for i in $(seq 100); do
        [ "$(popups)" -gt "$before" ] && break
        sleep 0.1
    done
    if [ "$(popups)" -le "$before" ]; then echo "no context menu appeared on Shift+F10" >&2; exit 1; fi
    xdotool key --clearmodifiers "$1"
}
