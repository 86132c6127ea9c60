"""Prints the benchmark's table of ratios and its targets from the files bench/run left.

Usage: report.py RESULTS_DIR
Sizes are in MB of 1,000,000 bytes.
"""
import json
import os
import re
import statistics
import sys

CONTENDERS = (("floor", "floor (C, same I/O)"), ("velmora", "Velmora"), ("cp", "cp (reference)"),
              ("configparser", "Python configparser"), ("crudini", "crudini, two calls"))
HOT_SPOT_LINES = 12


def read(path):
    with open(path) as f:
        return f.read().strip()


class Results:
    def __init__(self, directory):
        self.dir = directory
        lines = read(self.path("workloads.tsv")).splitlines()
        self.workloads = [line.split("\t") for line in lines]
        self.sizes = {name: int(size) for name, size in self.workloads}

    def path(self, name):
        return os.path.join(self.dir, name)

    def timing(self, workload, contender):
        """(median seconds, runs) over all rounds, or None when it was not timed."""
        times = []
        for name in sorted(os.listdir(self.dir)):
            if name.startswith(f"{workload}.{contender}.") and name.endswith(".json"):
                with open(self.path(name)) as f:
                    times += json.load(f)["results"][0]["times"]
        return (statistics.median(times), len(times)) if times else None

    def median(self, workload, contender):
        timing = self.timing(workload, contender)
        return timing[0] if timing else None

    def peak_bytes(self, workload, contender):
        path = self.path(f"{workload}.{contender}.maxrss")
        return int(read(path)) * 1024 if os.path.exists(path) else None

    def skipped(self, workload, contender):
        path = self.path(f"{workload}.{contender}.skipped")
        return read(path) if os.path.exists(path) else None


def seconds(value):
    return f"{value * 1000:.1f} ms" if value < 10 else f"{value:.2f} s"


def ratio(a, b):
    return f"{a / b:.2f}x" if a is not None and b else "-"


def megabytes(size):
    return f"{size / 1e6:.1f} MB"


def print_workloads(results):
    header = f"  {'contender':<22}{'runs':>5}{'median':>11}{'/ floor':>10}{'/ Velmora':>11}" \
             f"{'peak memory':>13}{'/ file':>8}"
    for workload, size in results.workloads:
        size = int(size)
        print(f"\n{workload} ({size:,} bytes)")
        print(header)
        floor = results.median(workload, "floor")
        velmora = results.median(workload, "velmora")
        for key, label in CONTENDERS:
            timing = results.timing(workload, key)
            if timing is None:
                reason = results.skipped(workload, key) or "not measured"
                print(f"  {label:<22}  {reason}")
                continue
            median, runs = timing
            peak = results.peak_bytes(workload, key)
            print(f"  {label:<22}{runs:>5}{seconds(median):>11}{ratio(median, floor):>10}"
                  f"{ratio(median, velmora):>11}{megabytes(peak) if peak else '-':>13}"
                  f"{ratio(peak, size):>8}")


def per_megabyte(results, workload):
    median = results.median(workload, "velmora")
    return median / (results.sizes[workload] / 1e6) if median is not None else None


def print_scaling(results):
    print("\nVelmora, time per MB of input (the scaling)")
    base = per_megabyte(results, "1MB") if "1MB" in results.sizes else None
    for workload, _ in results.workloads:
        value = per_megabyte(results, workload)
        if value is None:
            print(f"  {workload:<20}not measured")
        else:
            print(f"  {workload:<20}{value * 1000:>8.1f} ms/MB{ratio(value, base):>10} of 1MB's")


def print_instructions(results):
    print("\nInstructions per input byte, 1MB workload (callgrind, user space only)")
    path = results.path("callgrind.tsv")
    lines = read(path).splitlines() if os.path.exists(path) else []
    rows = dict(line.split("\t") for line in lines)
    size = int(rows.get("input bytes", 0))
    for key, label in CONTENDERS:
        if key in rows:
            total = int(rows[key])
            print(f"  {label:<22}{total / size:>10.1f}   ({total:,} instructions)")


def print_exe(results):
    size = read(results.path("exe.txt")) if os.path.exists(results.path("exe.txt")) else "n/a"
    shown = f"{int(size):,} bytes" if size.isdigit() else size
    print(f"\nStatic Windows executable (build/windows/bin/velmora.exe): {shown}")


# The generated workloads large enough that the file, not the process's own start-up, is what
# peak memory measures (1MB is printed above, without a target).
MEMORY_SHAPES = ("10MB", "100MB", "section10MB", "tiny10MB")


def targets(results):
    """Rows of (workload, target, measured text, met or None when it could not be measured), and
    notes to print under some rows, by row index."""
    rows = []
    floor = results.median("production", "floor")
    velmora = results.median("production", "velmora")
    crudini = results.median("production", "crudini")
    rows.append(("production", "Velmora within 1.3x of the floor",
                 ratio(velmora, floor), velmora / floor <= 1.3 if velmora and floor else None))
    rows.append(("production", "crudini at least 40x slower than Velmora",
                 ratio(crudini, velmora), crudini / velmora >= 40 if crudini and velmora else None))
    # crudini forces nothing to the disk, so its lead over the floor caps the ratio above; where
    # that ceiling is below 40x, being within 1.3x of the floor is what counts.
    ceiling = ratio(crudini, floor)
    notes = {1: f"(crudini / floor, the ceiling for any tool with these fsyncs: {ceiling})"}
    floor = results.median("100MB", "floor")
    velmora = results.median("100MB", "velmora")
    rows.append(("100MB", "Velmora within 1.5x of the floor",
                 ratio(velmora, floor), velmora / floor <= 1.5 if velmora and floor else None))
    small = per_megabyte(results, "1MB") if "1MB" in results.sizes else None
    for workload in ("10MB", "100MB"):
        big = per_megabyte(results, workload) if workload in results.sizes else None
        rows.append((workload, "time per MB at most 1.3x the 1MB figure",
                     ratio(big, small), big / small <= 1.3 if big and small else None))
    for workload in MEMORY_SHAPES:
        peak = results.peak_bytes(workload, "velmora")
        size = results.sizes.get(workload)
        rows.append((workload, "peak memory at most 2x the file size",
                     ratio(peak, size), peak / size <= 2 if peak and size else None))
    return rows, notes


def print_targets(results):
    print("\nTargets")
    missed = 0
    rows, notes = targets(results)
    for index, (workload, target, measured, met) in enumerate(rows):
        verdict = {True: "met", False: "MISSED", None: "not measured"}[met]
        missed += met is False
        print(f"  {workload:<12}{target:<44}{measured:>9}   {verdict}")
        if index in notes:
            print(f"  {'':<12}{notes[index]}")
    return missed


def print_hot_spots(results):
    path = results.path("hot-spots.txt")
    if not os.path.exists(path):
        return
    print(f"\nVelmora's hot spots on the 1MB workload (callgrind, exclusive; all in {path}):")
    lines = [line for line in read(path).splitlines() if re.match(r"^\s*[\d,]+ \(", line)]
    for line in lines[:HOT_SPOT_LINES]:
        print("  " + re.sub(r" \[[^]]*\]$", "", line.strip()))


def main():
    results = Results(sys.argv[1])
    print("Medians of repeated runs, measured side by side in this run; '/ floor' and '/ Velmora'"
          "\nare ratios of medians, '/ file' is peak memory over the file's size.")
    print_workloads(results)
    print_scaling(results)
    print_instructions(results)
    print_exe(results)
    if print_targets(results):
        print_hot_spots(results)


if __name__ == "__main__":
    main()
