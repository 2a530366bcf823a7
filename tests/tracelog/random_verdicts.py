"""The reader's verdict over random runs held to the simulator's: scenarios made from a fixed seed,
each run by the simulator with --promises and its records written to a log at trace levels 1 to 3,
1 and 2, and 1, and each log read with --promises. A run the simulator finds keeping every promise
must read as keeping every promise the log lets the reader judge; a run that breaks a promise the
log lets it judge must read as breaking that same promise, unless the reader names where the log
misses steps.

    python3 random_verdicts.py --simulator S --module M --reader R --work DIR
                               [--seed N] [--count N] [--jobs N] [--levels-switched]

A scenario is the host's init, register and connect, then 5 to 25 commands drawn from every kind
of call into the module, the platform's failures and the answers from inside a call included; the
trace levels stay as the run starts, or, with --levels-switched, the simulator's trace command
with each set of levels and none is drawn too, which leaves holes in a log that it cannot always
show. Each run that reads otherwise is named, and its scenario and log kept in DIR.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

COMMANDS = [
    "init", "register", "connect", "stop", "disconnect", "client", "client none",
    "errors primary", "errors primary 2:1:/engine/fuser", "errors primary 3:12:/engine/tray",
    "errors secondary", "errors secondary 2:2:/engine/tray", "report primary", "service primary 1",
    "raise 42", "clear 42", "controller raise 44", "prepared", "softswitch", "controller device 1 2",
    "fail welt", "fail primary", "fail secondary", "fail connector", "fail controller",
    "request SystemStateStandby", "request SystemStateReboot", "request SystemStateShutdown",
    "request SystemStateSleep", "request SystemStateService",
    "controller state SystemStateStandby", "controller state SystemStateReboot",
    "controller state SystemStateSleep",
    "client answers at once", "controller echoes state", "controller answers SystemStateReboot",
    "controller answers SystemStateStandby",
]
LEVELS = ["1,2,3", "1,2", "1"]
SWITCHES = ["trace " + levels for levels in LEVELS + ["none"]]

SIMULATOR_BREACH = re.compile(r": promise (\d) \([^)]*\) broken after step")
READER_BREACH = re.compile(r"\n  promise (\d) \([^)]*\) broken at line \d+")
READER_GAP = re.compile(r"\n  judged up to line \d+, where the log misses steps")
READER_JUDGES = re.compile(r"\npromises: the log lets the checker judge (?:only )?([^;]*);")


def scenarios(seed, count, drawn):
    generator = random.Random(seed)
    for index in range(count):
        commands = ["init", "register", "connect"]
        commands += [generator.choice(drawn) for _ in range(generator.randint(5, 25))]
        yield "s%d_%d" % (seed, index), "\n".join(commands) + "\n"


def judged(reader_output):
    """The promises that the reader says the log lets it judge."""
    found = READER_JUDGES.search(reader_output)
    return {int(number) for number in re.findall(r"(\d) (?:\(|for )", found.group(1))} if found else set()


def read_run(args, name, text, levels):
    """One run and the reading of its log: what differs (None where they agree), and whether the
    simulator found a promise broken."""
    folder = os.path.join(args.work, "%s-%s" % (name, levels.replace(",", "")))
    os.makedirs(folder, exist_ok=True)
    scenario = os.path.join(folder, "scenario.txt")
    log = os.path.join(folder, "trace.log")
    with open(scenario, "w") as out:
        out.write(text)
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, FEN_RASK_LEVELS=levels, FEN_RASK_FILE=log)
    simulated = subprocess.run([args.simulator, "--promises", "--module", args.module, scenario],
                               capture_output=True, text=True, errors="replace", env=env)
    if simulated.returncode not in (0, 1):
        return "the simulator failed (%d): %s" % (simulated.returncode, simulated.stderr.strip()), False
    breach = SIMULATOR_BREACH.search(simulated.stdout + simulated.stderr)
    if simulated.returncode == 1 and not breach:
        return "the simulator's verdict is not read: " + simulated.stderr.strip(), True
    if not os.path.exists(log):
        open(log, "w").close()
    read = subprocess.run([args.reader, "--promises", log], capture_output=True, text=True, errors="replace")
    output = read.stdout.replace("\r", "")
    if read.returncode not in (0, 1) or not output.startswith("verdict: "):
        return "the reader failed (%d): %s" % (read.returncode, read.stderr.strip()), bool(breach)
    read_breach = READER_BREACH.search(output)
    result = None
    if read_breach and not breach:
        result = "the reader names promise %s, the simulator none" % read_breach.group(1)
    elif breach and read_breach and breach.group(1) != read_breach.group(1):
        result = "the reader names promise %s, the simulator %s" % (read_breach.group(1), breach.group(1))
    elif breach and not read_breach and int(breach.group(1)) in judged(output) and not READER_GAP.search(output):
        result = "the simulator names promise %s, which the reader judges and finds kept" % breach.group(1)
    if result is None:
        shutil.rmtree(folder)
    return result, bool(breach)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--simulator", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--levels-switched", action="store_true")
    args = parser.parse_args()
    drawn = COMMANDS + SWITCHES if args.levels_switched else COMMANDS
    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    runs = [(name, text, levels) for name, text in scenarios(args.seed, args.count, drawn) for levels in LEVELS]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda run: read_run(args, *run), runs))
    differ = 0
    for (name, _, levels), (result, _) in zip(runs, results):
        if result is not None:
            differ += 1
            print("%s at levels %s: %s (kept in %s)"
                  % (name, levels, result, os.path.join(args.work, name + "-" + levels.replace(",", ""))))
    broken = sum(1 for _, breach in results if breach)
    print("%d scenarios of seed %d at %d sets of trace levels: %d of %d runs read as the simulator judged "
          "them (%d with a promise broken)" % (args.count, args.seed, len(LEVELS), len(runs) - differ, len(runs),
                                               broken))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
