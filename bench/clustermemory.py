#!/usr/bin/python3
"""Peak memory and time of hierarchical clustering at 6000 (or 3000) rows of 10 columns, Tavo beside
scipy.cluster.hierarchy.linkage on the same numbers, the two run alternately, each in a process of
its own under /usr/bin/time -v. Prints the median peak resident size (MiB) and the median time of
the clustering itself (the data are made outside the timing) for each joiner, and the peak of each
process that only makes the data (its base), so that the work above the base can be compared.

    bench/clustermemory.py [build-folder] [--runs N] [--window] [--rows N] [--joiner NAME]

Tavo's case is BM_clustermemory of bench_clustering: the Euclidean similarity matrix (not for Ward)
and the tree; with --window also, as the window runs it, the similarity matrix for Ward and the
cophenetic correlation, beside SciPy's linkage followed by cophenet. Needs python3-scipy.
"""

import argparse
import json
import re
import statistics
import subprocess
import sys
import time

JOINERS = [("paired group", 0, "average"), ("single linkage", 1, "single"), ("Ward", 2, "ward")]


def lcgrows(nrows, ncols):
    """Uniform values 0..100 from the linear congruential sequence of bench_clustering's lcgrows."""
    import numpy as np

    state = 12345
    values = np.empty(nrows * ncols)
    for k in range(nrows * ncols):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        values[k] = 100.0 * ((state >> 8) / 16777216.0)
    return values.reshape(nrows, ncols)


def peer(method, window, rows):
    """The peer's run: prints its time in seconds."""
    from scipy.cluster.hierarchy import cophenet, linkage
    from scipy.spatial.distance import pdist

    data = lcgrows(rows, 10)
    if method == "none":
        print(0.0)
        return
    start = time.perf_counter()
    tree = linkage(data, method=method, metric="euclidean")
    if window:
        cophenet(tree, pdist(data))
    print(time.perf_counter() - start)


def measured(command):
    """Runs command under /usr/bin/time -v: (its standard output, peak resident size in MB)."""
    run = subprocess.run(["/usr/bin/time", "-v"] + command, check=True, capture_output=True, text=True)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr)
    return run.stdout, int(peak.group(1)) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--rows", type=int, default=6000, choices=[3000, 6000])
    parser.add_argument("--joiner", choices=[method for _, _, method in JOINERS])
    parser.add_argument("--peer", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.peer:
        peer(args.peer, args.window, args.rows)
        return

    window = 1 if args.window else 0
    tavobase = measured([f"{args.build}/bench/bench_clustering", "--benchmark_filter=^none$"])[1]
    peerbase = measured([sys.executable, __file__, "--peer", "none"])[1]
    print(f"process base: Tavo {tavobase:.0f} MiB, SciPy {peerbase:.0f} MiB")
    print(f"{'joiner':15} {'Tavo MiB':>9} {'SciPy MiB':>10} {'above base':>15} {'Tavo s':>7} {'SciPy s':>8} {'ratio':>6}")
    for title, joiner, method in JOINERS:
        if args.joiner and method != args.joiner:
            continue
        ours, theirs = [], []
        for _ in range(args.runs):
            name = f"^BM_clustermemory/joiner:{joiner}/n:{args.rows}/window:{window}/iterations:1$"
            out, mb = measured([f"{args.build}/bench/bench_clustering", f"--benchmark_filter={name}",
                                "--benchmark_format=json"])
            bench = json.loads(out)["benchmarks"]
            if not bench:
                sys.exit(f"no benchmark {name}")
            ours.append((mb, bench[0]["real_time"] / 1000))
            out, mb = measured([sys.executable, __file__, "--peer", method, "--rows", str(args.rows)] +
                               (["--window"] if window else []))
            theirs.append((mb, float(out)))
        om, ot = (statistics.median(x) for x in zip(*ours))
        pm, pt = (statistics.median(x) for x in zip(*theirs))
        above = f"{om - tavobase:.0f} / {pm - peerbase:.0f}"
        print(f"{title:15} {om:9.0f} {pm:10.0f} {above:>15} {ot:7.3f} {pt:8.3f} {ot / pt:6.2f}", flush=True)


if __name__ == "__main__":
    main()
