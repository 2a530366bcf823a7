"""The reader's --trace-json file read back with Python's json module and held against the
timeline and summary that the reader prints for the same log: every step an instant event at its
line and with its arguments, the chart's states as contiguous slices in the timeline's order, one
slice per error episode, every finding an instant event at its line.

    python3 trace_json_check.py --reader R [--emulator E] [--simulator S --module M
                                 --transcripts DIR] --work DIR [LOG...]

Each golden transcript is first run through the simulator with trace levels 1 to 3 into a log;
each LOG given is read as it is.
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys

TRACKS = {1: "States", 2: "Error episodes", 3: "Findings", 4: "Lifecycle", 5: "Client",
          6: "Controller", 7: "Error service", 8: "Discarded, unconsumed, fatal"}
STEP = re.compile(r"^.*?  (line (\d+))")


def run(command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    return done.returncode, done.stdout.replace("\r", ""), done.stderr


def state_text(args, key):
    if key not in args:
        return "?"
    return args[key] if args[key] else "(none)"


def described(event):
    """The timeline's words for the step an instant event stands for."""
    args, name, category = event["args"], event["name"], event["cat"]
    if category == "lifecycle":
        return name
    if category == "event":
        text = name
        if "nErrors" in args:
            text += " nErrors=%d" % args["nErrors"]
        if name == "EvRequestSystemState" and args.get("state"):
            text += " requested=" + args["state"]
        if name == "EvNotifySystemState" and args.get("state"):
            text += " current=" + args["state"]
        return text + ": " + state_text(args, "before") + " -> " + state_text(args, "after")
    if category == "request":
        if name == "requestEngineReboot":
            return "  sent requestEngineReboot"
        return "  sent requestSystemState " + args["state"]
    if category in ("discarded", "unconsumed"):
        return "  %s %s in %s" % (category, args["event"], args["in"])
    if category == "fatal":
        return '  fatal "%s"' % args["text"]
    raise AssertionError("an instant event of no known kind: %r" % event)


def timeline_and_summary(output):
    steps, summary = [], []
    lines = output.split("\n")
    # The verdict comes first.
    if lines and lines[0].startswith("verdict: "):
        lines = lines[1:]
    for index, line in enumerate(lines):
        if line == "":
            summary = lines[index + 1:]
            break
        match = STEP.match(line)
        assert match, "not a timeline line: %r" % line
        # The position is padded to 10 characters, then one blank.
        words = match.start(1) + max(len(match.group(1)), 10) + 1
        steps.append((int(match.group(2)), line[words:]))
    return steps, summary


def state_sequence(steps, starts):
    """The states the timeline shows in order, and NoErrorPresent at each line in starts (where
    registering started a new machine)."""
    sequence = []
    for line, text in steps:
        match = re.search(r": (\S+) -> (\S+)$", text)
        states = match.groups() if match else ("NoErrorPresent",) if line in starts else ()
        for state in states:
            if state not in ("?", "(none)") and (not sequence or sequence[-1] != state):
                sequence.append(state)
    return sequence


def check(name, log, reader, work):
    out_json = os.path.join(work, name + ".json")
    status, output, err = run(reader + ["--timeline", "--trace-json", out_json, log])
    assert status in (0, 1), "%s: the reader gave status %d: %s" % (name, status, err)
    with open(out_json, encoding="utf-8") as file:
        document = json.load(file)
    events = document["traceEvents"]
    steps, summary = timeline_and_summary(output)

    named = {e["tid"]: e["args"]["name"] for e in events if e["ph"] == "M" and e["name"] == "thread_name"}
    assert named == TRACKS, "%s: tracks %r" % (name, named)
    timed = [e for e in events if e["ph"] != "M"]
    for event in timed:
        assert event["ph"] in ("X", "i") and event["pid"] == 1 and event["tid"] in TRACKS, event
        assert isinstance(event["ts"], (int, float)) and event["ts"] >= 0, event
        assert isinstance(event["args"]["line"], int) and event["args"]["line"] >= 1, event
        if event["ph"] == "i":
            assert event["s"] == "t", event

    instants = [e for e in timed if e["ph"] == "i" and e["cat"] != "finding"]
    shown = [(e["args"]["line"], described(e)) for e in instants]
    assert shown == steps, "%s: the JSON's steps\n  %r\nbut the timeline's\n  %r" % (name, shown, steps)

    # A registering that was not refused starts a new machine; a refused one is followed by the
    # fatal record that refused it.
    started = set()
    for index, event in enumerate(instants):
        if event["cat"] == "lifecycle" and "refused" in event["args"]:
            following = instants[index + 1] if index + 1 < len(instants) else None
            assert following and following["cat"] == "fatal" and \
                following["args"]["text"] == event["args"]["refused"], "%s: %r" % (name, event)
        elif event["name"] == "registerModule":
            started.add(event["args"]["line"])

    stays = [e for e in timed if e["tid"] == 1]
    assert all(e["ph"] == "X" and e["dur"] >= 0 for e in stays), name
    sequence = [e["name"] for e in stays]
    expected = state_sequence(steps, started)
    assert sequence == expected, "%s: states %r, timeline %r" % (name, sequence, expected)
    for before, after in zip(stays, stays[1:]):
        assert before["ts"] + before["dur"] == after["ts"], "%s: stays not contiguous: %r %r" % (name, before, after)
        assert before["args"]["until_line"] == after["args"]["line"], name
    if stays:
        assert stays[-1]["args"].get("open") is True, name

    episodes = [e for e in timed if e["tid"] == 2]
    counted = next((int(l.split(": ")[1]) for l in summary if l.startswith("error episodes: ")), 0)
    assert len(episodes) == counted, "%s: %d episode slices, the summary counts %d" % (name, len(episodes), counted)
    starts = {(e["ts"], e["args"]["line"]) for e in stays if e["name"] in ("PrepareForOff", "ErrorPresent")}
    for episode in episodes:
        assert (episode["ts"], episode["args"]["line"]) in starts, "%s: %r begins no error state" % (name, episode)
        # The stays it spans, by line: error states only.
        spanned = [e["name"] for e in stays
                   if episode["args"]["line"] <= e["args"]["line"] < episode["args"]["until_line"]
                   or (episode["args"].get("open") and e["args"]["line"] >= episode["args"]["line"])]
        assert set(spanned) <= {"PrepareForOff", "ErrorPresent"}, "%s: %r spans %r" % (name, episode, spanned)

    found = [(e["args"]["line"], e["args"]["text"]) for e in timed if e["cat"] == "finding"]
    listed = [(int(m.group(1)), m.group(2)) for m in
              (re.match(r"^  line (\d+) \([^)]*\): (.*)$", l) for l in summary) if m]
    if not any(l.startswith("  and ") for l in summary):
        assert sorted(found) == sorted(listed), "%s: findings %r, summary %r" % (name, found, listed)
    return len(timed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reader", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--simulator")
    parser.add_argument("--module")
    parser.add_argument("--transcripts")
    parser.add_argument("--work", required=True)
    parser.add_argument("logs", nargs="*")
    options = parser.parse_args()
    emulator = [options.emulator] if options.emulator else []
    os.makedirs(options.work, exist_ok=True)
    reader = emulator + [options.reader]

    logs = [(os.path.splitext(os.path.basename(log))[0], log) for log in options.logs]
    if options.transcripts:
        transcripts = sorted(t for t in glob.glob(os.path.join(options.transcripts, "*.txt"))
                             if os.path.basename(t) != "CMakeLists.txt")
        assert transcripts, "no transcript in " + options.transcripts
        for transcript in transcripts:
            name = os.path.splitext(os.path.basename(transcript))[0]
            log = os.path.join(options.work, name + ".log")
            if os.path.exists(log):
                os.remove(log)
            env = dict(os.environ, FEN_RASK_LEVELS="1,2,3", FEN_RASK_FILE=log)
            status, _, err = run(emulator + [options.simulator, "--module", options.module, transcript], env)
            assert status == 0, "%s: the simulator gave status %d: %s" % (name, status, err)
            logs.append((name, log))
    for name, log in logs:
        print("%s: %d events read back" % (name, check(name, log, reader, options.work)))
    print("%d logs read back" % len(logs))


if __name__ == "__main__":
    try:
        main()
    except AssertionError as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)
