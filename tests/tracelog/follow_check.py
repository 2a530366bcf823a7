"""errorhandler-trace --follow on a log that grows: each step is printed while the input is still
open, a prepareForOff left waiting is found once the stuck limit has passed and before the input
ends, and the summary comes when the input ends, or on an interrupt. The piped run is the one
the reader's README shows, and must read as it does there but for how long the wait had lasted.

    python3 follow_check.py --reader R [--emulator E] --log device.log --work DIR [--readme README]

Each wait below is a limit for what must come, not a measure of speed.
"""

import argparse
import os
import re
import select
import signal
import subprocess
import sys
import time

LIMIT = 20  # seconds any awaited line may take, on a loaded machine or under an emulator


class Follower:
    def __init__(self, command, **kwargs):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, **kwargs)
        self.output = b""

    def wait_for(self, text):
        """Reads the output until it holds text (line ends as \\n); what was read is kept."""
        deadline = time.time() + LIMIT
        while text.encode() not in self.output.replace(b"\r\n", b"\n"):
            left = deadline - time.time()
            assert left > 0, "no %r within %d s; printed so far:\n%s" % (
                text, LIMIT, self.output.decode(errors="replace"))
            if not select.select([self.process.stdout], [], [], left)[0]:
                continue
            chunk = os.read(self.process.stdout.fileno(), 65536)
            assert chunk, "the output ended without %r:\n%s" % (text, self.output.decode(errors="replace"))
            self.output += chunk

    def finish(self, last_input=None):
        """Writes the last input, if any, closes the reader's input and waits for its end."""
        try:
            rest, _ = self.process.communicate(last_input, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the reader did not end within %d s" % LIMIT)
        self.output += rest
        return self.process.returncode, self.output.decode().replace("\r", "")


def lines_of(log):
    with open(log, encoding="utf-8") as file:
        return file.read().splitlines(keepends=True)


README_COMMAND = "$ (head -n 12 device.log; sleep 5; tail -n 5 device.log) | errorhandler-trace --follow --stuck 2\n"
WAITED = re.compile(r"unanswered for \d+\.\d{3} s by 2026-12-24 09:14:\d\d\.\d{3}")


def shown_in_readme(readme, output):
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    start = text.index(README_COMMAND) + len(README_COMMAND)
    shown = text[start:text.index("```", start)]
    assert WAITED.sub("WAITED", shown) == WAITED.sub("WAITED", output), \
        "the README shows\n%s\nbut the reader printed\n%s" % (shown, output)


def piped(reader, log, readme):
    """A pipe held open after the first error: the finding comes before the input ends."""
    lines = lines_of(log)
    follower = Follower(reader + ["--follow", "--stuck", "2"], stdin=subprocess.PIPE)
    follower.process.stdin.write("".join(lines[:12]).encode())
    follower.process.stdin.flush()
    follower.wait_for("line 12      sent requestSystemState SystemStateService\n")
    assert "read 1 log" not in follower.output.decode(), "the summary came before the input ended"
    follower.wait_for("line 10    found: prepareForOff unanswered for ")
    status, output = follower.finish("".join(lines[12:]).encode())
    assert status == 1, "exit status %d:\n%s" % (status, output)
    summary = output[output.index("read 1 log"):]
    assert "read 1 log, 17 lines: 11 records of the module" in summary, summary
    # The clock told of the wait; the log's end makes the finding.
    assert "findings: 1\n  line 10 (2026-12-24 09:14:05.120): prepareForOff still unanswered when the log " \
           "ends at 2026-12-24 11:40:00.000" in summary, summary
    # The verdict after the steps, which came as they were read, and before the summary.
    assert output.index("line 14    EvRequestSystemState") < output.index("\nverdict: stuck in PrepareForOff") \
        < output.index("read 1 log"), output
    if readme:
        shown_in_readme(readme, output)


def appended(reader, log, work):
    """A file written to while it is read, then an interrupt: the summary all the same."""
    lines = lines_of(log)
    path = os.path.join(work, "growing.log")
    with open(path, "w", encoding="utf-8") as file:
        file.write("".join(lines[:5]))
    follower = Follower(reader + ["--follow", path])
    follower.wait_for("line 4     connectModule\n")
    with open(path, "a", encoding="utf-8") as file:
        file.write("".join(lines[5:11]))
    follower.wait_for("line 10    EvErrorAdded nErrors=1: ? -> PrepareForOff\n")
    follower.process.send_signal(signal.SIGINT)
    status, output = follower.finish()
    assert status == 1, "exit status %d:\n%s" % (status, output)
    assert "read 1 log, 11 lines: 8 records of the module" in output, output
    assert "prepareForOff still unanswered when the log ends" in output, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reader", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--log", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--readme")
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    reader = ([options.emulator] if options.emulator else []) + [options.reader]
    piped(reader, options.log, options.readme)
    print("piped: the stuck finding came while the pipe was open")
    # An emulated Windows program cannot be sent SIGINT from here.
    if not options.emulator:
        appended(reader, options.log, options.work)
        print("appended: each step as the file grew, the summary on an interrupt")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
