"""A learner who talks with the tutor through the program's accessibility tree, typed and spoken
turns in turn, for a given wall-clock time; the learner that scripts/e2e-harness.sh --learner runs.

    scripted_learner.py [--seconds=<n>] [--report-seconds=<n>] <program pid> <data file>

Typed turns are typed into the composer's field; spoken turns press the microphone, wait while
the program hears the next file of KELMORA_AUDIO_INPUT_FILE, press it again and send what was
heard. A send that fails must give the draft back and store nothing; it is sent again. Every
report interval it prints the program's resident memory and the turns stored in the data file,
and at the end fails when memory grew by more than those turns account for. With
KELMORA_LEARNER_TRACE set it also says when each turn was stored, and on failure what was on screen.
"""

import json
import os
import sys
import time
import wave

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import WaitTimedOut, application_of, nodes_under, wait_for  # noqa: E402

FIELD = "Write a message…"
SEND = "Send message"
MICROPHONE = "Press to speak"
# The advertisement that now and then covers the conversation, closed as soon as it lets itself be.
CLOSE_ADVERTISEMENT = "Close ad"
TURN_SECONDS = 120
# What a stored turn may keep in memory (its text in the state and the file's encoded chunk, the
# history's estimate); beyond that, memory may move by what the allocator and caches keep.
BYTES_PER_STORED_TURN = 64 * 1024
SLACK_BYTES = 24 * 1024 * 1024


class LearnerFailure(Exception):
    pass


def find(app, name):
    for node in nodes_under(app):
        if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
            return node
    return None


def enabled(node):
    return node is not None and node.getState().contains(pyatspi.STATE_ENABLED)


def act(node):
    node.queryAction().doAction(0)


def resident_bytes(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise LearnerFailure("the program is gone")


def stored_turns(data_file):
    try:
        with open(data_file, encoding="utf-8") as file:
            data = json.load(file)
    except (OSError, ValueError):
        return None  # not written yet
    return sum(len(turns) for turns in data.get("conversations", {}).values())


def wav_seconds(path):
    with wave.open(path) as audio:
        return audio.getnframes() / audio.getframerate()


class Learner:
    def __init__(self, pid, data_file):
        self.pid = pid
        self.data_file = data_file
        self.app = wait_for("the program on the accessibility bus", lambda: application_of(pid), 60)
        wait_for("the conversation's composer", lambda: find(self.app, FIELD), 60)
        self.turns = stored_turns(data_file) or 0
        self.failed_sends = 0
        self.advertisements_closed = 0
        files = [path for path in os.environ.get("KELMORA_AUDIO_INPUT_FILE", "").split(":") if path]
        self.recordings = [wav_seconds(path) for path in files]
        self.spoken = 0

    def control(self, name):
        """The showing control of that name, once whatever covers the conversation is closed."""
        node = find(self.app, name)
        if node is None:
            close = find(self.app, CLOSE_ADVERTISEMENT)
            if enabled(close):
                act(close)
                self.advertisements_closed += 1
        return node

    def type_turn(self, number):
        field = wait_for("the composer's field", lambda: self.control(FIELD), 60)
        wait_for("the keyboard focus in the field", lambda: self.focus(field), 30)
        pyatspi.Registry.generateKeyboardEvent(
            0, "Message number %d: I go to the market yesterday and buy some apples." % number, pyatspi.KEY_STRING)

    @staticmethod
    def focus(node):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return True
        # A click on the field: with no window manager the keyboard follows the pointer.
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b1c")
        time.sleep(0.3)
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    def speak_turn(self):
        seconds = self.recordings[min(self.spoken, len(self.recordings) - 1)]
        self.spoken += 1
        microphone = wait_for("the microphone", lambda: enabled(self.control(MICROPHONE)) and find(self.app, MICROPHONE), 60)
        act(microphone)
        time.sleep(seconds + 0.8)
        # The same control ends the recording; the program then puts what it heard into the field.
        act(microphone)

    def send_until_stored(self):
        for attempt in range(1, 21):
            send = wait_for("a draft to send", lambda: enabled(self.control(SEND)) and find(self.app, SEND), TURN_SECONDS)
            act(send)
            # Stored, or given back: the field holds the draft again and nothing was stored.
            outcome = wait_for("the turn to end", lambda: self.outcome(), TURN_SECONDS)
            if outcome == "stored":
                return
            self.failed_sends += 1
        raise LearnerFailure("the turn was never stored")

    def outcome(self):
        turns = stored_turns(self.data_file)
        if turns is not None and turns > self.turns:
            if turns != self.turns + 1:
                raise LearnerFailure("a send stored %d turns" % (turns - self.turns))
            self.turns = turns
            return "stored"
        send = find(self.app, SEND)
        if enabled(send):
            # A failed send: the draft is back, nothing stored. Wait a moment for a late commit.
            time.sleep(1.0)
            if stored_turns(self.data_file) == self.turns and enabled(find(self.app, SEND)):
                return "given back"
        return None


def main():
    options = dict(argument[2:].split("=", 1) for argument in sys.argv[1:] if argument.startswith("--"))
    places = [argument for argument in sys.argv[1:] if not argument.startswith("--")]
    if len(places) != 2 or set(options) - {"seconds", "report-seconds"}:
        print(__doc__, file=sys.stderr)
        return 2
    pid, data_file = int(places[0]), places[1]
    seconds = float(options.get("seconds", 600))
    report_seconds = float(options.get("report-seconds", 60))
    try:
        learner = Learner(pid, data_file)
        start = time.monotonic()
        first = (resident_bytes(pid), learner.turns)
        reports = [first]
        print("learner: start, resident memory %.1f MB, %d turns stored" % (first[0] / 2**20, first[1]), flush=True)
        number = 0
        while time.monotonic() - start < seconds:
            number += 1
            if number % 2 == 0 and learner.recordings:
                learner.speak_turn()
            else:
                learner.type_turn(number)
            learner.send_until_stored()
            if os.environ.get("KELMORA_LEARNER_TRACE"):
                print("learner: turn %d stored after %.1f s" % (number, time.monotonic() - start), flush=True)
            if time.monotonic() - start >= report_seconds * len(reports):
                reports.append((resident_bytes(pid), learner.turns))
                print("learner: after %d s, resident memory %.1f MB, %d turns stored, %d failed sends"
                      % (time.monotonic() - start, reports[-1][0] / 2**20, learner.turns,
                         learner.failed_sends), flush=True)
        end = (resident_bytes(pid), learner.turns)
        # Measured from the first report on: the first minute warms caches and fonts.
        base = reports[1] if len(reports) > 2 else first
        grown, stored = end[0] - base[0], end[1] - base[1]
        allowed = SLACK_BYTES + BYTES_PER_STORED_TURN * stored
        print("learner: %d turns sent (%d spoken), %d failed sends, %d advertisements closed; resident memory %.1f MB at the start, %.1f MB "
              "at the end, grown %.1f MB over %d stored turns (allowed %.1f MB)"
              % (number, learner.spoken, learner.failed_sends, learner.advertisements_closed, first[0] / 2**20, end[0] / 2**20, grown / 2**20,
                 stored, allowed / 2**20), flush=True)
        if grown > allowed:
            raise LearnerFailure("resident memory grew by more than the stored turns account for")
    except (LearnerFailure, WaitTimedOut) as failure:
        print("learner failed: " + str(failure), file=sys.stderr, flush=True)
        if os.environ.get("KELMORA_LEARNER_TRACE"):
            for node in nodes_under(application_of(pid)):
                if node.name and node.getState().contains(pyatspi.STATE_SHOWING):
                    print("  %s %r%s" % (node.getRoleName(), node.name, "" if enabled(node) else " (disabled)"),
                          file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
