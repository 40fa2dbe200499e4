#!/usr/bin/python3
# A music player on the session bus for the record player's desktop test: it owns
# org.mpris.MediaPlayer2.<name> and speaks the MPRIS interfaces the way a real player does, over a
# playlist of two tracks that it "plays" without sound. Play, Pause, PlayPause, Next and Previous
# change its state and announce it with PropertiesChanged. It prints "ready" once it owns its
# name and one line per method called, and ends on SIGTERM.
import signal
import sys

from gi.repository import Gio, GLib

NAME = sys.argv[1] if len(sys.argv) > 1 else "fakeplayer"
TRACKS = [("Winter Lanterns", "Tobias Wren", 200.0), ("Chimney Smoke", "Ada Winters", 180.0)]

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
    <property name="Position" type="x" access="read"/>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
  </interface>
</node>
"""

state = {"track": 0, "status": "Playing", "started": GLib.get_monotonic_time(), "offset": 0}
connection = None


def position():
    us = state["offset"]
    if state["status"] == "Playing":
        us += GLib.get_monotonic_time() - state["started"]
    return us


def metadata():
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
    if name == "Position":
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


def acquired(conn, name):
    global connection
    connection = conn
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for interface in node.interfaces:
        conn.register_object("/org/mpris/MediaPlayer2", interface, call, prop_getter, None)


def prop_getter(conn, sender, path, interface, name):
    return prop(interface, name)


def owned(conn, name):
    print("ready", flush=True)


loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
Gio.bus_own_name(Gio.BusType.SESSION, "org.mpris.MediaPlayer2." + NAME, Gio.BusNameOwnerFlags.NONE, acquired, owned, None)
loop.run()
