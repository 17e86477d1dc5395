#!/usr/bin/env python3
"""Paired timing of two commands that write a document to standard output.

    pairs.py [--pairs N] [--dest file|pipe] [--mb SIZE] [--work DIR]
             --a LABEL CMD... --b LABEL CMD...

A and B run in turn, A B A B ..., after one warm-up run of each, and both
write to the same kind of destination: a fresh regular file (created before
the run, removed after it) or a pipe read by `cat > /dev/null`.  The time of
a run is the wall time from the start of the command to its exit.  Medians
with the range are printed, and the ratio B/A is taken pair by pair, so
that a drift in the machine's speed during the call cancels out.

The peak memory comes from one more run of each under /usr/bin/time: a
child forked from this script would count the script's own memory, which
the kernel carries over into the command's peak when it starts.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run_once(cmd, dest, work, tag):
    """One run of cmd; returns its wall time in seconds."""
    devnull = os.open(os.devnull, os.O_RDWR)
    try:
        if dest == "file":
            path = os.path.join(work, "pairs-%s.out" % tag)
            if os.path.exists(path):
                os.unlink(path)
            out = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            reader = None
        else:
            read_end, out = os.pipe()
            reader = subprocess.Popen(["cat"], stdin=read_end, stdout=devnull)
            os.close(read_end)
        start = time.perf_counter()
        child = subprocess.Popen(cmd, stdin=devnull, stdout=out, stderr=devnull)
        os.close(out)
        child.wait()
        seconds = time.perf_counter() - start
        if reader is not None:
            reader.wait()
        else:
            os.unlink(path)  # dropped before its pages are written back
        if child.returncode != 0:
            sys.exit("%s: exit status %d" % (cmd[0], child.returncode))
        return seconds
    finally:
        os.close(devnull)


def peak_megabytes(cmd, work):
    """The command's peak resident memory, writing to a fresh file."""
    report = os.path.join(work, "pairs-time.log")
    path = os.path.join(work, "pairs-peak.out")
    with open(path, "wb") as out:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd,
                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL, check=True)
    os.unlink(path)
    with open(report) as text:
        return int(text.read().split()[-1]) / 1024


def spread(values, unit=""):
    return "%.4g%s (%.4g-%.4g)" % (statistics.median(values), unit, min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--dest", choices=["file", "pipe"], default="file")
    parser.add_argument("--mb", type=float, default=0.0, help="input size for the throughput")
    parser.add_argument("--work", default=".")
    parser.add_argument("--title", default="")
    argv = sys.argv[1:]
    try:
        a_at, b_at = argv.index("--a"), argv.index("--b")
    except ValueError:
        parser.error("--a LABEL CMD... and --b LABEL CMD... are needed")
    args = parser.parse_args(argv[:a_at])
    a_label, a_cmd = argv[a_at + 1], argv[a_at + 2 : b_at]
    b_label, b_cmd = argv[b_at + 1], argv[b_at + 2 :]

    run_once(a_cmd, args.dest, args.work, "a")
    run_once(b_cmd, args.dest, args.work, "b")
    a_runs, b_runs = [], []
    for _ in range(args.pairs):
        a_runs.append(run_once(a_cmd, args.dest, args.work, "a"))
        b_runs.append(run_once(b_cmd, args.dest, args.work, "b"))

    where = "a fresh file" if args.dest == "file" else "a pipe to cat"
    print("%s, to %s, %d pairs:" % (args.title, where, args.pairs))
    for label, cmd, runs in ((a_label, a_cmd, a_runs), (b_label, b_cmd, b_runs)):
        seconds = runs
        line = "  %-26s %s s" % (label, spread(seconds))
        if args.mb > 0:
            line += "  %8.1f MB/s" % (args.mb / statistics.median(seconds))
        line += "  peak %.2f MB" % peak_megabytes(cmd, args.work)
        print(line)
    ratios = [b / a for a, b in zip(a_runs, b_runs)]
    print("  %s / %s time, pair by pair: %s" % (b_label, a_label, spread(ratios, "x")))


if __name__ == "__main__":
    main()
