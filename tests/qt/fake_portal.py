"""The XDG desktop portal's OpenURI as the program sees it over D-Bus: owns
org.freedesktop.portal.Desktop on the session bus and, for every OpenFile call, writes a file of
its own to RECORD_FOLDER holding, each ended by a NUL byte: the path the file descriptor it was
handed names (readlink of /proc/self/fd), whether that descriptor is O_PATH, the "ask" option
and the parent window. Then it answers as a portal does: the request's object path, and its
Response signal with RESPONSE (0: opened, 1: dismissed, 2: failed). With --answer-after it
answers that many seconds late (-1: never), as a portal that hangs; a Close of the request is
recorded as a file N.closed.

  fake_portal.py RECORD_FOLDER [--response RESPONSE] [--answer-after SECONDS]
"""

import argparse
import fcntl
import os

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
REQUEST = """
<node>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>
"""

parser = argparse.ArgumentParser()
parser.add_argument("record")
parser.add_argument("--response", type=int, default=0)
parser.add_argument("--answer-after", type=float, default=0)
options = parser.parse_args()
loop = GLib.MainLoop()
calls = 0


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global calls
    parent, index, call_options = parameters.unpack()
    fd = invocation.get_message().get_unix_fd_list().get(index)
    target = os.readlink(b"/proc/self/fd/%d" % fd)
    o_path = bool(fcntl.fcntl(fd, fcntl.F_GETFL) & os.O_PATH)
    os.close(fd)
    calls += 1
    fields = [target, b"o_path" if o_path else b"readable",
              b"ask" if call_options.get("ask") else b"no-ask", parent.encode()]
    part = os.path.join(options.record, "%d.part" % calls)
    with open(part, "wb") as out:
        out.write(b"".join(field + b"\0" for field in fields))
    os.rename(part, os.path.join(options.record, str(calls)))

    token = call_options.get("handle_token", "t%d" % calls)
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (
        sender[1:].replace(".", "_"), token)
    call = calls

    def on_close(connection, sender, path, interface, method, parameters, invocation):
        open(os.path.join(options.record, "%d.closed" % call), "wb").close()
        invocation.return_value(None)

    connection.register_object(handle, Gio.DBusNodeInfo.new_for_xml(REQUEST).interfaces[0],
                               on_close, None, None)

    def answer():
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                               GLib.Variant("(ua{sv})", (options.response, {})))
        return False

    if options.answer_after == 0:
        answer()
    elif options.answer_after > 0:
        GLib.timeout_add(int(options.answer_after * 1000), answer)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 4)


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], on_call,
                               on_property, None)


os.makedirs(options.record, exist_ok=True)
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, on_bus, None, lambda *args: loop.quit())
loop.run()
