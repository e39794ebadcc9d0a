"""Drives the program with xdotool and reads it over AT-SPI; run by results_accessibility_test.sh
inside a session bus of its own, with DISPLAY set.

  results_accessibility.py PROGRAM FIXTURE TOKEN SESSION_DIR
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, fixture, token, session_dir = sys.argv[1:5]
# A Linux path scopes the run to the fixture.
pattern = os.path.join(fixture, "*%s*" % token)
summary = 'Find File(s): 2 items found matching "%s"' % pattern
expected = sorted("C:" + os.path.join(fixture, name).replace("/", "\\")
                  for name in ("one %s.txt" % token, "two %s.txt" % token))


def fail(message):
    print(message, flush=True)
    sys.exit(1)


def xdotool(*args):
    """Its output; a search that finds nothing gives none."""
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def pump():
    """Delivers the accessibility events that have arrived."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait(what, seconds, condition):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


# The status bar's announcements: each change of its name.
announced = []


def on_name_change(event):
    # The source's role is cached after its first reading: no call back into the program for each
    # event, which it would answer only between two steps of its walk.
    try:
        if event.source_role == pyatspi.ROLE_STATUS_BAR:
            announced.append(event.type)
    except GLib.GError as error:
        announced.append("unreadable event: %s" % error)


pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")

# The list items that gained the focus, by name.
focused = []


def on_focus(event):
    try:
        if event.detail1 == 1 and event.source_role == pyatspi.ROLE_TABLE_CELL:
            focused.append(event.source.name)
    except GLib.GError as error:
        focused.append("unreadable event: %s" % error)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")


def find(root, role):
    """The first object of the role below root, depth first."""
    def search(node, depth):
        if node is None or depth > 12:
            return None
        if node.getRole() == role:
            return node
        for i in range(node.childCount):
            found = search(node.getChildAtIndex(i), depth + 1)
            if found is not None:
                return found
        return None
    return search(root, 0)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == "halvory":
            return app
    return None


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
stderr = open(os.path.join(session_dir, "stderr"), "w")
proc = subprocess.Popen([program], env=env, stderr=stderr)
try:
    window = wait("the window", 30, lambda: xdotool("search", "--onlyvisible", "--name", "^Halvory$").split())[0]
    xdotool("windowactivate", "--sync", window)
    app = wait("the program on the accessibility bus", 30, application)

    xdotool("mousemove", "--window", window, "30", "10", "click", "1")
    prompt = wait("the prompt", 20, lambda: xdotool("search", "--onlyvisible", "--name", r"^Find File\(s\)$").split())[0]
    xdotool("windowactivate", "--sync", prompt)
    # The prompt's edit field is named by its prompt.
    field = wait("the prompt's edit field", 20, lambda: find(app, pyatspi.ROLE_TEXT))
    if not field.name:
        fail("the prompt's edit field has no name")
    # Its selected default reads whole, as a screen reader reads it: the selection's text, and
    # the text attributes' runs, which a screen reader joins to find the line it speaks.
    text = field.queryText()
    wait("the default to be selected", 10, lambda: text.getNSelections() == 1)
    start, end = text.getSelection(0)
    if text.getText(start, end) != "*.exe":
        fail("the selected default reads %r" % text.getText(start, end))
    runs_end = 0
    while runs_end < text.characterCount:
        _, run_start, run_end = text.getAttributeRun(runs_end, False)
        if run_end <= runs_end:
            fail("the text attributes' run at %d is (%d, %d)" % (runs_end, run_start, run_end))
        runs_end = run_end
    xdotool("type", "--delay", "20", pattern)
    xdotool("key", "Return")

    strip = wait("the status bar", 20, lambda: find(app, pyatspi.ROLE_STATUS_BAR))
    # Longer under the sanitizers.
    wait("the summary on the status bar", 120, lambda: strip.name.startswith("Find File(s): "))
    if strip.name != summary:
        fail("the status bar reads %r, expected %r" % (strip.name, summary))
    # The summary is announced once; the lines written during the run are not.
    wait("the summary's announcement", 10, lambda: announced)
    time.sleep(0.5)
    pump()
    if len(announced) != 1:
        fail("the status bar announced %d changes, expected one (the summary): %r"
             % (len(announced), announced[:5]))

    # A tree of one level, whose rows a screen reader reaches by their index.
    results = find(app, pyatspi.ROLE_TREE)
    if results is None:
        fail("no result tree in the window")
    names = sorted(results.getChildAtIndex(i).name for i in range(results.childCount))
    if names != expected:
        fail("the list's items are named %r, expected %r" % (names, expected))
    for i in range(results.childCount):
        if results.getChildAtIndex(i).getRole() != pyatspi.ROLE_TABLE_CELL:
            fail("item %d is a %s, not a tree's cell" % (i, results.getChildAtIndex(i).getRoleName()))

    # The run ended with the keyboard in the list, which describes itself with the summary, so
    # that a screen reader speaks it as the focus arrives.
    wait("the list to have the focus", 10,
         lambda: results.getState().contains(pyatspi.STATE_FOCUSED))
    if results.description != summary:
        fail("the list's description is %r, expected %r" % (results.description, summary))
    xdotool("key", "--clearmodifiers", "Down")
    first = results.getChildAtIndex(0)
    wait("the current row to be selected",
         10, lambda: first.getState().contains(pyatspi.STATE_SELECTED))
    wait("the current row to have the focus",
         10, lambda: first.getState().contains(pyatspi.STATE_FOCUSED))
    # Moving the current row tells a screen reader which row to speak.
    wait("the focus event of the current row", 10, lambda: focused)
    if focused != [first.name]:
        fail("focus events for %r, expected one for %r" % (focused, first.name))
    second = results.getChildAtIndex(1)
    if second.getState().contains(pyatspi.STATE_SELECTED):
        fail("a row that is not current is selected")
    table = results.queryTable()
    if table.nRows != 2 or list(table.getSelectedRows()) != [0]:
        fail("the table reads %d rows, %r selected" % (table.nRows, list(table.getSelectedRows())))
    print("list items %r, the first selected and focused; status bar %r" % (names, strip.name))

    # Folder Info chosen on the menu bar by keyboard: once its report is closed, the focus has
    # left the bar for the list.
    xdotool("key", "--clearmodifiers", "F10", "Right", "Return")
    prompt = wait("the Folder Info prompt", 20, lambda: xdotool("search", "--onlyvisible", "--name", "^Folder Info$").split())[0]
    xdotool("windowactivate", "--sync", prompt)
    xdotool("key", "--clearmodifiers", "ctrl+a")
    xdotool("type", "--delay", "20", fixture)
    xdotool("key", "Return")
    report = wait("the report", 20, lambda: xdotool("search", "--onlyvisible", "--name", "^Folder Info for: ").split())[0]
    xdotool("windowactivate", "--sync", report)
    xdotool("key", "--clearmodifiers", "Return")
    results = find(app, pyatspi.ROLE_TREE)
    wait("the list to have the focus after Folder Info", 10,
         lambda: results.getState().contains(pyatspi.STATE_FOCUSED))
    # The strip is blank: the list no longer says the summary of the run before.
    if results.description:
        fail("after Folder Info the list still describes itself as %r" % results.description)
    print("after Folder Info the list has the focus, and no description")

    xdotool("windowactivate", "--sync", window)
    xdotool("key", "--clearmodifiers", "alt+F4")
    try:
        status = proc.wait(15)
    except subprocess.TimeoutExpired:
        fail("the program was still running after the close")
    stderr.close()
    with open(os.path.join(session_dir, "stderr")) as output:
        written = output.read()
    if status != 0:
        fail("exit code %d, stderr:\n%s" % (status, written))
    if written:
        fail("output on stderr:\n" + written)
finally:
    if proc.poll() is None:
        proc.kill()
        proc.wait()
