"""What the AT-SPI scripts share: the program's node on the accessibility bus, a walk of its tree,
and waiting for a condition on a tree that changes while it is read."""

import time

import pyatspi


class WaitTimedOut(Exception):
    pass


def wait_for(description, probe, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise WaitTimedOut("timed out waiting for " + description)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def nodes_under(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for index in range(node.childCount):
        yield from nodes_under(node.getChildAtIndex(index), depth + 1)
