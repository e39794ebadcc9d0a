#!/usr/bin/env bash
# The real program under a virtual X server, driven with real key events, acting on the results
# of a Find Files run of a fixture folder (C: is "/", and the pattern names the folder):
# Shift+Down selects two rows and Ctrl+C puts exactly those two paths on the clipboard
# (with their file URLs); Enter opens the current row with the default application, a recording
# handler registered for a test file type in a private XDG data folder; Shift+F10 opens the
# context menu, its Copy Linux Path copies the rows' Linux paths, and its Open Containing Folder
# asks the desktop's file manager (a stand-in on a session bus of the test's own) to show the
# selected rows in their folder, in one call.
# Usage: results_actions_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
here=$(dirname "$0")
python=/usr/bin/python3
source "$here/desktop_session.sh"
run_on_private_bus "$0" "$@"
source "$here/../support/x_session.sh"
require_python_gi
require xclip xdg-mime xdg-open update-mime-database mimetype
start_x_session

fixture=$(mktemp -d /tmp/halvory-results-XXXXXX)
trap 'rm -rf "$fixture"; end_x_session' EXIT
# Not empty: GIO types an empty file as text, whatever its name.
for name in "alpha one.halvory-test" "beta two.halvory-test" other.txt; do
    echo content >"$fixture/$name"
done

# A file type of the test's own and a handler that records what it is asked to open, in data
# and configuration folders of the test's own; no desktop environment, so xdg-open uses them.
export XDG_DATA_HOME="$session_dir/data" XDG_CONFIG_HOME="$session_dir/config"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat >"$XDG_DATA_HOME/mime/packages/halvory-test.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-halvory-test">
    <comment>Halvory test file</comment>
    <glob pattern="*.halvory-test"/>
  </mime-type>
</mime-info>
XML
update-mime-database "$XDG_DATA_HOME/mime"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$session_dir" >"$session_dir/record"
chmod +x "$session_dir/record"
cat >"$XDG_DATA_HOME/applications/halvory-test-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Halvory test recorder
Exec=$session_dir/record %f
MimeType=application/x-halvory-test;
NoDisplay=true
DESKTOP
xdg-mime default halvory-test-recorder.desktop application/x-halvory-test
if [ "$(xdg-mime query filetype "$fixture/alpha one.halvory-test")" != application/x-halvory-test ] ||
    [ "$(xdg-mime query default application/x-halvory-test)" != halvory-test-recorder.desktop ]; then
    echo "the test's file type or its handler is not registered"; exit 1
fi

# The shown path of a Linux path, and back (the fixture's names hold no backslash).
shown() { local p=${1//\//\\}; echo "C:$p"; }
native() { local p=${1#C:}; echo "${p//\\//}"; }

# The desktop's file manager, as far as the program can tell.
"$python" "$here/fake_file_manager.py" "$session_dir/shown" &
session_pids+=($!)
for i in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.FileManager1 2>/dev/null |
        grep -q true && break
    sleep 0.1
done

expected_shown=$(printf '%s\n' "$(shown "$fixture/alpha one.halvory-test")" \
    "$(shown "$fixture/beta two.halvory-test")")
clipboard() { xclip -selection clipboard -o "$@" 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
copied_both() { [ "$(clipboard | sort)" = "$expected_shown" ]; }

start_program "$program"
find_files "$(shown "$fixture")\\*.halvory-test"
focus_window "$window"

# Two rows selected from the first; Ctrl+C copies exactly those, one a line. Until the run has
# listed both rows the gesture selects fewer, so it is tried again until the copy holds both.
for attempt in $(seq 20); do
    xdotool key --clearmodifiers Home shift+Down ctrl+c
    poll 1 copied_both && break
done
copied=$(clipboard)
if ! copied_both; then
    echo "Ctrl+C copied:"; echo "$copied"; echo "expected (in any order):"; echo "$expected_shown"
    cat "$session_dir/stderr"; exit 1
fi
uris=$(clipboard -t text/uri-list | tr -d '\r')
expected_uris=$(while read -r line; do
    printf 'file://%s\n' "$(native "$line" | sed 's/ /%20/g')"
done <<<"$copied")
if [ "$uris" != "$expected_uris" ]; then
    echo "text/uri-list on the clipboard:"; echo "$uris"; echo "expected:"; echo "$expected_uris"
    exit 1
fi

# Enter opens the current row, the second one selected, with the recording handler.
current=$(sed -n 2p <<<"$copied")
xdotool key --clearmodifiers Return
poll 20 test -s "$session_dir/opened" || true
opened=$(cat "$session_dir/opened" 2>/dev/null || true)
if [ "$opened" != "$(native "$current")" ]; then
    echo "Enter on '$current' opened '$opened', expected '$(native "$current")'"
    cat "$session_dir/stderr"; exit 1
fi

# Shift+F10 opens the context menu: a new popup window of the program's own.
popups() { xdotool search --onlyvisible --classname '^halvory$' 2>/dev/null | wc -l; }
more_popups_than() { [ "$(popups)" -gt "$1" ]; }
no_more_popups_than() { [ "$(popups)" -le "$1" ]; }
resting=$(popups)
context_menu() {
    # The menu chosen from before may still be on its way out.
    poll 10 no_more_popups_than "$resting" || true
    xdotool key --clearmodifiers shift+F10
    if ! poll 10 more_popups_than "$resting"; then
        echo "no context menu appeared on Shift+F10"; exit 1
    fi
}
context_menu
# Its Copy Linux Path (mnemonic L) copies the selected rows' Linux paths, quoted for a shell
# (the names hold a space).
xdotool key --clearmodifiers l
expected_native=$(while read -r line; do printf "'%s'\n" "$(native "$line")"; done <<<"$copied")
if ! poll 10 clipboard_is "$expected_native"; then
    echo "Copy Linux Path copied:"; clipboard; echo "expected:"; echo "$expected_native"; exit 1
fi

# Open Containing Folder (mnemonic F) has the file manager show the selected rows in their
# folder: one call with both.
context_menu
xdotool key --clearmodifiers f
poll 10 test -s "$session_dir/shown.calls" || true
expected_shown_items=$(while read -r line; do
    printf 'ShowItems file://%s\n' "$(native "$line" | sed 's/ /%20/g')"
done <<<"$copied")
if [ "$(cat "$session_dir/shown" 2>/dev/null)" != "$expected_shown_items" ] ||
    [ "$(cat "$session_dir/shown.calls")" != 2 ]; then
    echo "the file manager was asked:"; cat "$session_dir/shown" 2>/dev/null
    echo "in calls of:"; cat "$session_dir/shown.calls" 2>/dev/null
    echo "expected, in one call:"; echo "$expected_shown_items"; exit 1
fi

close_and_expect_clean_exit "$window" "$pid"
echo "two rows copied, '$opened' opened, Linux paths copied and both shown in their folder from the context menu"
