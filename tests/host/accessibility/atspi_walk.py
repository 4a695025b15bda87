"""Walks the program's first two screens as a screen reader does, through AT-SPI.

Run inside a private session bus (run_atspi_walk.sh): starts the accessibility bus, starts the
program with its accessibility bridge on, then on the UI-language screen and on the welcome
screen finds the call to action by role and label, moves the keyboard focus onto it with Tab,
checks that the focused node is that same node, and presses it through AT-SPI.
Exits 0 when every step holds; otherwise says which step failed.
"""

import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from atspi_tree import WaitTimedOut, application_of, nodes_under, wait_for  # noqa: E402

TAB_LIMIT = 40


class WalkFailure(Exception):
    pass


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(app, role, name):
    for node in nodes_under(app):
        if node.getRole() == role and node.name == name and showing(node):
            return node
    return None


def focused_nodes(app):
    return [node for node in nodes_under(app) if node.getState().contains(pyatspi.STATE_FOCUSED)]


def press_tab():
    pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)


def tab_onto(app, target, label):
    for _ in range(TAB_LIMIT):
        press_tab()
        try:
            focused = wait_for("focus to settle", lambda: focused_nodes(app), timeout=5)
        except WaitTimedOut:
            continue
        if target in focused:
            if focused != [target]:
                raise WalkFailure("more than one node is focused with " + label)
            return
    raise WalkFailure("Tab never reached " + label)


def press(node, label):
    actions = node.queryAction()
    names = [actions.getName(index) for index in range(actions.nActions)]
    if "Press" not in names:
        raise WalkFailure(label + " has no Press action: " + repr(names))
    actions.doAction(names.index("Press"))


def check_screen(app, label, description=None):
    button = wait_for("the button " + repr(label), lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, label))
    if not button.getState().contains(pyatspi.STATE_FOCUSABLE):
        raise WalkFailure(label + " is not focusable")
    print("found " + repr(label), flush=True)
    tab_onto(app, button, repr(label))
    print("Tab put the focus on " + repr(label), flush=True)
    press(button, repr(label))


def walk(program):
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    child = subprocess.Popen([program], env=environment)
    try:
        app = wait_for("the program on the accessibility bus", lambda: application_of(child.pid))
        print("the program is on the accessibility bus", flush=True)
        frame = wait_for("the window", lambda: next(
            (node for node in nodes_under(app) if node.getRole() == pyatspi.ROLE_FRAME), None))
        if frame.name != "Kelmora":
            raise WalkFailure("the window is named " + repr(frame.name))
        check_screen(app, "Continue")
        check_screen(app, "Choose a tutor")
        wait_for("the tutor grid", lambda: any(
            node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.description for node in nodes_under(app)))
        if child.poll() is not None:
            raise WalkFailure("the program ended with " + str(child.returncode))
    finally:
        child.kill()
        child.wait()
        # Terminated, not killed: the launcher stops the bus daemon it started only when it can
        # clean up.
        bus.terminate()
        bus.wait()


def main():
    try:
        walk(sys.argv[1])
    except (WalkFailure, WaitTimedOut) as failure:
        print("AT-SPI walk failed: " + str(failure), file=sys.stderr, flush=True)
        return 1
    print("AT-SPI walk passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
