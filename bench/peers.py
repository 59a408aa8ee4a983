#!/usr/bin/env python3
"""Times Tavo's benchmarks beside their peers (SciPy, NumPy) on data of the same kind and size,
alternating the two, and prints the median times and their ratio (Tavo / peer; above 1 means
Tavo is slower).

    bench/peers.py [build-folder] [--runs N] [--only NAME]

The benchmarks must have been built (cmake --build build). Needs python3-numpy and python3-scipy.
Each case runs single-threaded; run it on a quiet machine.
"""

import argparse
import json
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy.spatial.distance import pdist
from scipy.stats import shapiro


def lcgmatrix(nrows, ncols, zeros=0.3):
    """The abundance-like matrix of bench_distances: a linear congruential sequence, a share of
    the cells zero."""
    state = 12345
    values = np.empty(nrows * ncols)
    for k in range(nrows * ncols):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        u = (state >> 8) / 16777216.0
        values[k] = 0.0 if u < zeros else 100.0 * u
    return values.reshape(nrows, ncols)


def peertime(function, repeat=3):
    """The smallest process time of a few calls, in seconds."""
    best = float("inf")
    for _ in range(repeat):
        start = time.process_time()
        function()
        best = min(best, time.process_time() - start)
    return best


def tavotime(build, binary, name):
    """CPU time of one Tavo benchmark, in seconds."""
    out = subprocess.run(
        [f"{build}/bench/{binary}", f"--benchmark_filter=^{name}$", "--benchmark_format=json"],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    bench = json.loads(out)["benchmarks"]
    if not bench:
        sys.exit(f"no benchmark {name} in {binary}")
    units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return bench[0]["cpu_time"] * units[bench[0]["time_unit"]]


def cases():
    rng = np.random.default_rng(1)
    counts = lcgmatrix(2000, 200)
    normal5000 = rng.normal(10.0, 2.0, 5000)
    normal1e6 = rng.normal(10.0, 2.0, 1_000_000)
    signal = rng.normal(size=1 << 20)
    return [
        ("Bray-Curtis 2000 x 200", "bench_distances", "BM_braycurtis",
         "pdist braycurtis", lambda: pdist(counts, "braycurtis"), 0.8),
        ("Euclidean 2000 x 200", "bench_distances", "BM_euclidean",
         "pdist euclidean", lambda: pdist(counts, "euclidean"), 0.8),
        ("Shapiro-Wilk of 5000 values (with its sort)", "bench_numlib_stats", "BM_swilk/5000",
         "scipy.stats.shapiro", lambda: shapiro(normal5000), 0.6),
        ("Sort of 10^6 values", "bench_numlib_stats", "BM_heapsort/1000000",
         "numpy.sort", lambda: np.sort(normal1e6), 1.0),
        ("Real FFT of 2^20 values, forward and back", "bench_spectral", "BM_jrealft/1048576",
         "numpy rfft + irfft", lambda: np.fft.irfft(np.fft.rfft(signal)), 1.5),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    args = parser.parse_args()

    print(f"{'case':46} {'Tavo (s)':>9} {'peer (s)':>9} {'ratio':>6} {'goal':>5}  peer")
    for title, binary, name, peername, peer, goal in cases():
        if args.only and args.only.lower() not in title.lower():
            continue
        ours, theirs = [], []
        for _ in range(args.runs):
            ours.append(tavotime(args.build, binary, name))
            theirs.append(peertime(peer))
        t, p = statistics.median(ours), statistics.median(theirs)
        print(f"{title:46} {t:9.4f} {p:9.4f} {t / p:6.2f} {goal:5.2f}  {peername}", flush=True)

    # The BCa bootstrap against Tavo's own percentile run on the same sample (no peer has both).
    if not args.only or args.only.lower() in "bca bootstrap":
        pct, bca = [], []
        for _ in range(max(1, args.runs // 2)):
            pct.append(tavotime(args.build, "bench_univariate", "BM_bootstrap/n:40000/method:1"))
            bca.append(tavotime(args.build, "bench_univariate", "BM_bootstrap/n:40000/method:2"))
        t, p = statistics.median(bca), statistics.median(pct)
        print(f"{'BCa bootstrap, n = 40000 (vs percentile)':46} {t:9.4f} {p:9.4f} {t / p:6.2f} {1.3:5.2f}  "
              "Tavo percentile run")


if __name__ == "__main__":
    main()
