#!/usr/bin/python3
# A music player on the session bus for the record player's desktop tests: it owns
# org.mpris.MediaPlayer2.<name> and speaks the MPRIS interfaces the way a real player does, over a
# playlist of two tracks that it "plays" without sound. Play, Pause, PlayPause, Next and Previous
# change its state and announce it with PropertiesChanged. It prints "ready" once it owns its
# name, one line per method called (a "GetAll" of its properties included), and ends on SIGTERM.
#
# The second argument picks how it misbehaves, as real players and live streams do:
#   plain        (the default) as above;
#   no-position  it gives no Position at all;
# Those two begin on SIGUSR1:
#   grow         ten times a second it announces a new property of a megabyte, each under a new
#                name; it prints "junk N" after every tenth;
#   flood        it announces a new track, with a cover on the web server it starts on
#                127.0.0.1, as fast as the bus takes them, FLOOD_COUNT (10000) of them; it prints
#                "sent N" after every thousandth, "flood over" at the end, and "cover PATH" for
#                every request its web server gets (answered 404).
import http.server
import os
import signal
import sys
import threading

from gi.repository import Gio, GLib

NAME = sys.argv[1] if len(sys.argv) > 1 else "fakeplayer"
MODE = sys.argv[2] if len(sys.argv) > 2 else "plain"
FLOOD_COUNT = int(os.environ.get("FLOOD_COUNT", "10000"))
TRACKS = [("Winter Lanterns", "Tobias Wren", 200.0), ("Chimney Smoke", "Ada Winters", 180.0)]

POSITION = "" if MODE == "no-position" else '<property name="Position" type="x" access="read"/>'
XML = """
<node>
  <interface name="org.mpris.MediaPlayer2">
    <property name="Identity" type="s" access="read"/>
    <method name="Raise"/>
    <method name="Quit"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Play"/><method name="Pause"/><method name="PlayPause"/>
    <method name="Next"/><method name="Previous"/><method name="Stop"/>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    %s
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
  </interface>
</node>
""" % POSITION

state = {"track": 0, "status": "Playing", "started": GLib.get_monotonic_time(), "offset": 0}
connection = None


def position():
    us = state["offset"]
    if state["status"] == "Playing":
        us += GLib.get_monotonic_time() - state["started"]
    return us


def metadata():
    if "flood" in state:
        n = state["flood"]
        return GLib.Variant("a{sv}", {
            "mpris:trackid": GLib.Variant("o", "/org/tindlewick/flood/%d" % n),
            "xesam:title": GLib.Variant("s", "Flood %d" % n),
            "mpris:artUrl": GLib.Variant("s", "http://127.0.0.1:%d/%d.png" % (covers.server_port, n)),
        })
    title, artist, length = TRACKS[state["track"]]
    return GLib.Variant("a{sv}", {
        "mpris:trackid": GLib.Variant("o", "/org/tindlewick/track/%d" % state["track"]),
        "xesam:title": GLib.Variant("s", title),
        "xesam:artist": GLib.Variant("as", [artist]),
        "mpris:length": GLib.Variant("x", int(length * 1e6)),
    })


def prop(interface, name):
    if name == "Identity":
        return GLib.Variant("s", "Fake Player")
    if name == "PlaybackStatus":
        return GLib.Variant("s", state["status"])
    if name == "Metadata":
        return metadata()
    if name == "Position" and MODE != "no-position":
        return GLib.Variant("x", position())
    return None


def announce(*names):
    changed = {n: prop(None, n) for n in names}
    connection.emit_signal(None, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", ("org.mpris.MediaPlayer2.Player", changed, [])))


def set_status(status):
    state["offset"] = position()
    state["started"] = GLib.get_monotonic_time()
    state["status"] = status
    announce("PlaybackStatus")


def call(conn, sender, path, interface, method, params, invocation):
    print(method, flush=True)
    if method in ("Play",) or (method == "PlayPause" and state["status"] != "Playing"):
        set_status("Playing")
    elif method in ("Pause", "Stop") or method == "PlayPause":
        set_status("Paused")
    elif method in ("Next", "Previous"):
        state["track"] = (state["track"] + (1 if method == "Next" else -1)) % len(TRACKS)
        state["offset"] = 0
        state["started"] = GLib.get_monotonic_time()
        announce("Metadata", "PlaybackStatus")
    invocation.return_value(None)


def heard(conn, message, incoming):
    # Runs on the bus's own thread, for every message: GetAll is answered by GDBus itself.
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL and \
            message.get_member() == "GetAll":
        print("GetAll", flush=True)
    return message


def grow():
    state["junk"] = state.get("junk", 0) + 1
    n = state["junk"]
    changed = {"Junk%d" % n: GLib.Variant("s", "j" * (1 << 20))}
    connection.emit_signal(None, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", ("org.mpris.MediaPlayer2.Player", changed, [])))
    if n % 10 == 0:
        print("junk %d" % n, flush=True)
    return True


def flood():
    state["flood"] = state.get("flood", 0) + 1
    announce("Metadata", "PlaybackStatus")
    n = state["flood"]
    if n % 1000 == 0:
        print("sent %d" % n, flush=True)
    if n >= FLOOD_COUNT:
        print("flood over", flush=True)
        return False
    return True


class Covers(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("cover %s" % self.path, flush=True)
        self.send_error(404)

    def log_message(self, *args):
        pass


def acquired(conn, name):
    global connection
    connection = conn
    conn.add_filter(heard)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        conn.register_object("/org/mpris/MediaPlayer2", interface, call, prop_getter, None)


def prop_getter(conn, sender, path, interface, name):
    return prop(interface, name)


def owned(conn, name):
    print("ready", flush=True)
    # The misbehaviour begins when the test says so (SIGUSR1), once it has taken its measures.
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, begin)


def begin():
    if MODE == "grow":
        GLib.timeout_add(100, grow)
    elif MODE == "flood":
        GLib.idle_add(flood)
    return False


if MODE == "flood":
    covers = http.server.HTTPServer(("127.0.0.1", 0), Covers)
    threading.Thread(target=covers.serve_forever, daemon=True).start()

loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
Gio.bus_own_name(Gio.BusType.SESSION, "org.mpris.MediaPlayer2." + NAME, Gio.BusNameOwnerFlags.NONE, acquired, owned, None)
loop.run()
