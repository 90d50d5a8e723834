#!/usr/bin/python3
"""bench/python_read.py: uvred.read_sample + uvred.red from Python against
`uvred -q` on the same file, and pandas.read_csv on a copy of it stripped of
its parentheses, in interleaved rounds; medians and their ratios, never
verdicts. Not part of the test suite.

    PYTHONPATH=build-test/python bench/python_read.py [MB] [ROUNDS]

The file (default 1000 MB, 50000 particles a realization) is written by
build-test/generate_particles into a temporary folder, removed at exit, and
read once before the timed rounds, so the figures are of the readers, not
of the disk. MB means 10^6 bytes.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import uvred

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get("BENCH_BUILD_DIR", os.path.join(ROOT, "build-test"))


def timed(step):
    start = time.perf_counter()
    step()
    return time.perf_counter() - start


def main():
    size = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory(prefix="uvred-pybench.") as folder:
        path = os.path.join(folder, "output.dpm")
        made = subprocess.run([os.path.join(BUILD, "generate_particles"), "--bytes",
                               str(size * 1000000), "--particles", "50000", "--seed", "1", "-o",
                               path], check=True, capture_output=True, text=True)
        facts = dict(pair.split("=") for pair in made.stderr.strip().split("\n")[-1].split()
                     if "=" in pair)
        realizations = 10 * int(facts["realizations"])
        slots = min(10 * int(facts["particle_capacity"]), 4294967295 // (30 * realizations))
        with open(os.path.join(folder, "run.txt"), "w") as settings:
            settings.write(f"output.dpm\n{slots}\n{realizations}\n1\n18.5\n2.0\nred_report.txt\n")
        stripped = os.path.join(folder, "stripped.dpm")
        with open(path, "rb") as source, open(stripped, "wb") as target:
            target.write(source.read().translate(None, b"()"))
        bytes_ = os.path.getsize(path)

        def python():
            uvred.red(uvred.read_sample(path), 1, 18.5, 2.0)

        def program():
            subprocess.run([os.path.join(BUILD, "uvred"), "-q", "run.txt"], cwd=folder, check=True)

        steps = {"uvred.read_sample + uvred.red": python, "uvred -q": program}
        try:
            import pandas

            steps["pandas.read_csv (stripped)"] = lambda: pandas.read_csv(
                stripped, delim_whitespace=True, header=None, skiprows=2)
        except ImportError:
            pass
        for read in (path, stripped):  # into the page cache
            with open(read, "rb") as file:
                while file.read(1 << 24):
                    pass
        times = {name: [] for name in steps}
        for _ in range(rounds):
            for name, step in steps.items():
                times[name].append(timed(step))
        base = statistics.median(times["uvred -q"])
        print(f"{bytes_ / 1e6:.0f} MB, {facts['records']} records, {rounds} interleaved rounds,"
              f" {os.cpu_count()} processors")
        for name, spent in times.items():
            median = statistics.median(spent)
            print(f"{name:32s} median {median:7.3f} s  (min {min(spent):.3f}, max {max(spent):.3f})"
                  f"  {bytes_ / 1e6 / median:8.1f} MB/s  {median / base:6.2f} x uvred -q")


if __name__ == "__main__":
    main()
