"""A desktop file manager as the program sees it over D-Bus: owns org.freedesktop.FileManager1 on
the session bus and writes the URIs of every ShowItems call, one a line, to a file, as the call
comes, and how many URIs each call held to RECORD_FILE.calls, one a line. It answers at once,
or only after DELAY seconds, or with an error; "answered" is written to RECORD_FILE.answered
once it has answered.

  fake_file_manager.py RECORD_FILE [--delay DELAY] [--fail]
"""

import argparse

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>
"""

parser = argparse.ArgumentParser()
parser.add_argument("record")
parser.add_argument("--delay", type=float, default=0)
parser.add_argument("--fail", action="store_true")
options = parser.parse_args()
record = options.record
loop = GLib.MainLoop()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    uris, _ = parameters.unpack()
    with open(record, "a") as out:
        for uri in uris:
            out.write("%s %s\n" % (method, uri))
    with open(record + ".calls", "a") as out:
        out.write("%d\n" % len(uris))

    def answer():
        if options.fail:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "cannot show it")
        else:
            invocation.return_value(None)
        with open(record + ".answered", "a") as out:
            out.write("answered\n")
        return False

    if options.delay > 0:
        GLib.timeout_add(int(options.delay * 1000), answer)
    else:
        answer()


def on_bus(connection, name):
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object("/org/freedesktop/FileManager1", node.interfaces[0], on_call)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE,
                 on_bus, None, lambda *args: loop.quit())
loop.run()
