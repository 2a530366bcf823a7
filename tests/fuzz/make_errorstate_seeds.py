#!/usr/bin/env python3
"""Writes the statechart fuzzer's seeds from scenarios and transcripts.

Each scenario becomes one event sequence in the fuzzer's input format (see errorstate_fuzzer.cpp):
the commands that reach the chart are turned into the events they cause, with the error lists
summarised over both sets as the handler does. The build runs it whenever a scenario, a
transcript or this script changes:

    make_errorstate_seeds.py OUT_FOLDER SCENARIO...
"""
import pathlib
import re
import struct
import sys

STATES = ["DialogTurnEngineOn", "GoingOutOfSleep", "Unconfigured", "Initiating", "WarmingUp", "Standby",
          "LowPower", "PowerSaving", "Sleep", "Reboot", "Shutdown", "Upgrading", "Service"]
ERROR_ADDED, ERROR_REMOVED, NOTIFY, REQUEST, SOFTSWITCH, PREPARED, STOP, RESTART = range(8)
COUNTED_TYPE = 2


def state_bytes(text):
    name = text[len("SystemState"):] if text.startswith("SystemState") else None
    value = STATES.index(name) if name in STATES else int(text)
    if 0 <= value < 16:
        return bytes([value])
    return bytes([0xFF]) + struct.pack("<i", value)


def levels_byte(text):
    return sum(1 << (int(level) - 1) for level in re.findall(r"[123]", text))


def convert(path):
    steps = bytearray()
    levels = None
    sets = {"primary": [], "secondary": []}
    present = False
    registered = False
    subscribed = False
    connected = False
    stopped = False
    client = False

    # The handler hears the lists only once it has subscribed; a prepareForOff that finds no
    # client is answered by the handler itself.
    def summarise():
        nonlocal present
        if not subscribed:
            return
        now = any(error[0] == COUNTED_TYPE for content in sets.values() for error in content)
        if now != present:
            steps.append(ERROR_ADDED if now else ERROR_REMOVED)
            if now and not client and not stopped:
                steps.append(PREPARED)
        present = now

    for line in path.read_text().splitlines():
        if line.startswith("> "):
            line = line[2:]
        words = line.split()
        if not words or words[0][0] in "#<=~!":
            continue
        command, args = words[0], words[1:]
        if command == "trace" and levels is None:
            levels = levels_byte(args[0]) if args else 0
        elif command == "register":
            registered = True
        elif command == "connect" and registered and not connected:
            subscribed = connected = True
            summarise()
        elif command == "client":
            client = args != ["none"]
        elif command == "disconnect":
            client = connected = False
        elif command == "request" and args:
            steps += bytes([REQUEST]) + state_bytes(args[0])
        elif command == "controller" and len(args) >= 2 and args[0] == "state":
            steps += bytes([NOTIFY]) + state_bytes(args[1])
        elif command == "softswitch":
            steps.append(SOFTSWITCH)
        elif command == "prepared":
            steps.append(PREPARED)
        elif command == "stop" and connected and not stopped:
            steps.append(STOP)
            stopped = True
        elif command == "errors" and args:
            sets[args[0]] = [tuple(error.split(":")[:2]) for error in args[1:]]
            sets[args[0]] = [(int(error[0]), error[1] if len(error) > 1 else "") for error in sets[args[0]]]
            summarise()
        elif command in ("raise", "clear") or (command == "controller" and args and args[0] == "raise"):
            code = args[-1]
            if command == "clear":
                sets["primary"] = [e for e in sets["primary"] if e != (COUNTED_TYPE, code)]
            else:
                sets["primary"].append((COUNTED_TYPE, code))
            summarise()
    return bytes([levels if levels is not None else 0b010]) + bytes(steps)


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    # Seeds of scenarios that are gone would live on in the folder.
    for seed in out.glob("*.bin"):
        seed.unlink()
    for path in map(pathlib.Path, sys.argv[2:]):
        (out / (path.stem + ".bin")).write_bytes(convert(path))


if __name__ == "__main__":
    main()
