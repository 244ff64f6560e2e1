#!/usr/bin/env python3
"""What a running process costs, thread by thread: reads every thread of PID twice, SECONDS
apart, and prints per thread its CPU as a percentage of one core (from the scheduler's run time in
/proc/PID/task/TID/schedstat) and its wake-ups a second (its voluntary context switches from
/proc/PID/task/TID/status: each is a sleep the thread was later woken from; the involuntary ones
are other programs taking the processor from it, which count the machine's load, not the
thread's wake-ups), then the whole process, and the whole process without one thread given by
--beside-thread (e.g. the audio thread).

Usage: thread_cpu.py PID SECONDS [--mode TEXT] [--beside-thread TID] [--max-percent P] [--max-wakes W]
  --max-percent, --max-wakes   fail when the process (less the --beside-thread) costs more
"""
import argparse, os, sys, time

parser = argparse.ArgumentParser()
parser.add_argument("pid", type=int)
parser.add_argument("seconds", type=float)
parser.add_argument("--mode", default="")
parser.add_argument("--beside-thread", default="")
parser.add_argument("--max-percent", type=float)
parser.add_argument("--max-wakes", type=float)
args = parser.parse_args()


def sample():
    threads = {}
    for tid in os.listdir("/proc/%d/task" % args.pid):
        base = "/proc/%d/task/%s/" % (args.pid, tid)
        try:
            with open(base + "comm") as f:
                name = f.read().strip()
            with open(base + "schedstat") as f:
                run_ns = int(f.read().split()[0])
            switches = 0
            with open(base + "status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        switches += int(line.split()[1])
        except OSError:
            continue  # the thread ended meanwhile
        threads[tid] = (name, run_ns, switches)
    return threads


before, start = sample(), time.monotonic()
time.sleep(args.seconds)
after, elapsed = sample(), time.monotonic() - start

rows = []
for tid, (name, run_ns, switches) in after.items():
    run0, sw0 = before.get(tid, (name, 0, 0))[1:]
    rows.append((100.0 * (run_ns - run0) / 1e9 / elapsed, (switches - sw0) / elapsed, tid, name))

print("process %d, %s, %.1f s" % (args.pid, args.mode, elapsed))
print("%-8s %-28s %8s %10s" % ("thread", "name", "% core", "wakes/s"))
for cpu, wakes, tid, name in sorted(rows, reverse=True):
    print("%-8s %-28s %8.3f %10.1f" % (tid, name, cpu, wakes))
total = (sum(r[0] for r in rows), sum(r[1] for r in rows))
print("%-8s %-28s %8.3f %10.1f" % ("", "whole process", total[0], total[1]))
if args.beside_thread:
    rest = [r for r in rows if r[2] != args.beside_thread]
    total = (sum(r[0] for r in rest), sum(r[1] for r in rest))
    print("%-8s %-28s %8.3f %10.1f" % ("", "beside thread " + args.beside_thread, total[0], total[1]))
failed = False
if args.max_percent is not None and total[0] > args.max_percent:
    print("FAIL: %.3f %% of a core is above the bound of %s %%" % (total[0], args.max_percent))
    failed = True
if args.max_wakes is not None and total[1] > args.max_wakes:
    print("FAIL: %.1f wake-ups a second are above the bound of %s" % (total[1], args.max_wakes))
    failed = True
sys.exit(1 if failed else 0)
