#!/usr/bin/env python3
"""Times command lines in interleaved runs: run 1 of every command, then run 2 of every command...,
so that a machine whose load changes meanwhile weighs on every command alike.

  interleave.py RUNS PLAN.json

PLAN.json is a list of measurements, each {"name": NAME, "steps": [ARGV, ...], "out": OUT},
where the steps run one after the other as one sample (an iconv and the sync of its file) and
OUT is where the first step's standard output goes: "null" (/dev/null), "pipe" (a pipe that
this script reads to its end, as a reader behind a | would) or a file path (truncated before
each run). Standard input is /dev/null; standard error is kept. One warm-up run of everything
comes first. A step that fails stops the measurement with its status.

Prints one JSON object: for each NAME, its samples in seconds, their median, and the median of
the peak resident size (ru_maxrss of the largest step, in bytes).
"""

import json
import os
import statistics
import sys
import time


def spawn(argv, out):
    actions = [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0)]
    reader = None
    if out == "null":
        actions.append((os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0))
    elif out == "pipe":
        reader, writer = os.pipe()
        actions += [(os.POSIX_SPAWN_DUP2, writer, 1), (os.POSIX_SPAWN_CLOSE, writer),
                    (os.POSIX_SPAWN_CLOSE, reader)]
    else:
        actions.append((os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    if reader is not None:
        os.close(writer)
        while os.read(reader, 1 << 20):
            pass
        os.close(reader)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"interleave: {' '.join(argv)} ended with {os.waitstatus_to_exitcode(status)}")
    return usage.ru_maxrss * 1024


def sample(measurement):
    started = time.perf_counter()
    peak = 0
    for index, argv in enumerate(measurement["steps"]):
        peak = max(peak, spawn(argv, measurement.get("out", "null") if index == 0 else "null"))
    return time.perf_counter() - started, peak


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    runs = int(argv[0])
    with open(argv[1]) as plan:
        measurements = json.load(plan)
    for measurement in measurements:
        sample(measurement)
    seconds = {m["name"]: [] for m in measurements}
    peaks = {m["name"]: [] for m in measurements}
    for _ in range(runs):
        for measurement in measurements:
            took, peak = sample(measurement)
            seconds[measurement["name"]].append(took)
            peaks[measurement["name"]].append(peak)
    print(json.dumps({name: {"seconds": seconds[name], "median": statistics.median(seconds[name]),
                             "median_peak_rss": statistics.median(peaks[name])}
                      for name in seconds}))


if __name__ == "__main__":
    main(sys.argv[1:])
