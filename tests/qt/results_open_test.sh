#!/usr/bin/env bash
# The real program under a virtual X server opening results with the desktop's default
# application, a recording handler registered for a test file type: every hostile name (URL
# escapes, shell syntax, control characters, bytes that are not UTF-8, a desktop entry, a name
# of 255 bytes) reaches the handler as exactly its own bytes, one argument, and nothing in it is
# run; their Copy Linux Path pasted into bash names each of them; a file whose application cannot start and one of a type no application takes each give
# the message naming the file and why.
# Usage: results_open_test.sh PATH_TO_HALVORY
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/desktop_session.sh"
run_on_private_bus "$0" "$@"
source "$here/../support/x_session.sh"
require xclip update-mime-database update-desktop-database python3
start_x_session
start_desktop

fixture=$(mktemp -d /tmp/halvory-open-XXXXXX)
trap 'rm -rf "$fixture"; end_x_session' EXIT
# Anything a name could make a shell run would land here, the program's working folder.
mkdir "$session_dir/cwd"
random() { od -An -N6 -tx1 /dev/urandom | tr -d ' \n'; }
hostile="hv$(random)" failing="hv$(random)"

type=.halvory-test
long="$hostile"
while [ $((${#long} + ${#type})) -lt 255 ]; do long+=x; done
names=(
    "$hostile%$type" "${hostile}%20x$type" "$hostile#a$type" "$hostile?a$type"
    "$hostile"$'\n'"newline$type" "$hostile"$'\t'"tab$type" "-$hostile$type"
    "$hostile\$(touch x)$type" "$hostile\`touch y\`$type" "$hostile'$type" "$hostile\"$type"
    "$hostile;touch z$type" "$hostile echo \\c cut$type" "$hostile"$'\xff\xfe'"$type"
    "$hostile\\back$type" "$long$type"
)
# Not empty: GIO types an empty file as text, whatever its name.
for name in "${names[@]}"; do echo content >"$fixture/$name"; done
# A desktop entry is opened as a file of its type, never run.
cat >"$fixture/$hostile launcher.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=launcher
Exec=touch $session_dir/cwd/launched
DESKTOP
names+=("$hostile launcher.desktop")
if [ "$(printf '%s' "$long$type" | wc -c)" -ne 255 ]; then echo "the long name is not 255 bytes"; exit 1; fi

register_type application/x-halvory-test "*$type"
register_type application/x-halvory-broken '*.halvory-broken'
register_type application/x-halvory-unhandled '*.halvory-unhandled'
finish_types
make_recorder "$session_dir/record" "$session_dir/opened"
add_handler halvory-recorder 'application/x-halvory-test;application/x-desktop;' \
    "$session_dir/record %f"
set_default halvory-recorder application/x-halvory-test
set_default halvory-recorder application/x-desktop
# A handler that cannot start: it runs in a terminal, and the program finds none on its PATH
# (GIO's own launcher starts the others, so that an exec that fails is not seen).
add_handler halvory-broken 'application/x-halvory-broken;' "$session_dir/record %f"
printf 'Terminal=true\n' >>"$XDG_DATA_HOME/applications/halvory-broken.desktop"
mkdir "$session_dir/bin"
set_default halvory-broken application/x-halvory-broken
echo content >"$fixture/$failing broken.halvory-broken"
echo content >"$fixture/$failing none.halvory-unhandled"

shown() { local p=${1//\//\\}; echo "C:$p"; }

(cd "$session_dir/cwd" && PATH="$session_dir/bin" exec "$program") 2>"$session_dir/stderr" &
pid=$!
session_pids+=("$pid")
window=$(wait_for_window '^Halvory$')
focus_window "$window"

recorded() { find "$session_dir/opened" -type f ! -name '*.part' | wc -l; }

# Every row opened in turn, in the list's order, whatever it is.
find_files "*$hostile*"
wait_until_idle "$pid"
focus_window "$window"
xdotool key --clearmodifiers Home
for i in $(seq ${#names[@]}); do
    xdotool key --clearmodifiers Return
    for j in $(seq 200); do
        [ "$(recorded)" -ge "$i" ] && break
        sleep 0.1
    done
    if [ "$(recorded)" -lt "$i" ]; then
        echo "row $i was not opened; the program said: $(message_box_text 1)"
        cat "$session_dir/stderr"; exit 1
    fi
    xdotool key --clearmodifiers Down
done

# Each call had exactly one argument: one of the files, with its exact bytes; each file once.
python3 - "$fixture" "$session_dir/opened" "${names[@]}" <<'PY'
import os, sys
fixture, opened = os.fsencode(sys.argv[1]), sys.argv[2]
expected = sorted(fixture + b"/" + os.fsencode(name) for name in sys.argv[3:])
got = []
for record in sorted(os.listdir(opened)):
    with open(os.path.join(opened, record), "rb") as f:
        arguments = f.read().split(b"\0")[:-1]
    if len(arguments) != 1:
        sys.exit("a call had %d arguments: %r" % (len(arguments), arguments))
    got.append(arguments[0])
if sorted(got) != expected:
    print("opened but not listed:", sorted(set(got) - set(expected)))
    print("listed but not opened:", sorted(set(expected) - set(got)))
    sys.exit("the handler was not given exactly the files")
PY

# Copy Linux Path of all rows, each line pasted into bash, reaches its file; nothing runs.
printf '' | xclip -selection clipboard
xdotool key --clearmodifiers ctrl+a ctrl+shift+c
for i in $(seq 50); do
    pasted=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ -n "$pasted" ] && break
    sleep 0.1
done
reached=0
while IFS= read -r line; do
    if ! (cd "$session_dir/cwd" && bash -c "test -e $line && test \"\$(dirname $line)\" = '$fixture'"); then
        echo "pasted into bash, this line names no file of the fixture: $line"; exit 1
    fi
    reached=$((reached + 1))
done <<<"$pasted"
[ "$reached" -eq "${#names[@]}" ] || { echo "$reached lines pasted:"; echo "$pasted"; exit 1; }
if [ -n "$(ls -A "$session_dir/cwd")" ]; then
    echo "a name was run: $(ls -A "$session_dir/cwd")"; exit 1
fi

# An application that cannot start, and a type no application takes: a message each.
find_files "*$failing*"
wait_until_idle "$pid"
focus_window "$window"
xdotool key --clearmodifiers Home
messages=$(
    xdotool key --clearmodifiers Return
    message_box_text
    xdotool key --clearmodifiers Down Return
    message_box_text
)
broken=$(shown "$fixture/$failing broken.halvory-broken")
none=$(shown "$fixture/$failing none.halvory-unhandled")
told_none=0 told_broken=0
while IFS= read -r line; do
    [ "$line" = "Cannot open “$none”: no application is set to open it." ] && told_none=1
    # The reason is GIO's.
    [[ $line == "Cannot open “$broken”: "?* ]] && told_broken=1
done <<<"$messages"
if [ "$told_none$told_broken" != 11 ]; then
    echo "the messages were:"; echo "$messages"; exit 1
fi
[ "$(recorded)" -eq "${#names[@]}" ] || { echo "a failing file reached the recorder"; exit 1; }

close_and_expect_clean_exit "$window" "$pid"
echo "${#names[@]} hostile names opened as themselves and reached from bash; both failures told"
