"""An accessibility client for the benchmarks: listens to every event the desktop's
accessibility bus carries, as a screen reader does, and counts them.
Usage: accessibility-listener.py READY_FILE   (written once it listens)
"""
import signal
import sys

import pyatspi
from gi.repository import GLib

events = 0


def heard(_event):
    global events
    events += 1


def stop():
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.registerEventListener(heard, 'object', 'window', 'focus')
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
with open(sys.argv[1], 'w') as ready:
    ready.write('listening\n')
pyatspi.Registry.start()
print('accessibility client: %d events heard' % events)
