#!/usr/bin/env python3
"""Times Tavo's benchmarks beside their peers (SciPy, NumPy, R's data.table) on data of the same
kind and size, alternating the two, and prints the median times and their ratio (Tavo / peer;
above 1 means Tavo is slower).

    bench/peers.py [build-folder] [--runs N] [--only NAME]

The benchmarks must have been built (cmake --build build). Needs python3-numpy, python3-scipy and
Rscript with data.table. Each case runs single-threaded; run it on a quiet machine.

The file readers are timed twice against data.table::fread (bench/fread_peer.R) on the same file:
"first read", one read in a fresh process on each side, and "repeated", reads in one process whose
memory is reused (Tavo under glibc tunables that keep freed memory, fread's later reads). Where
fresh memory is dear (in some virtual machines a page costs tens of microseconds the first time a
process touches it) the two differ. The memory of a large text import is measured with
/usr/bin/time -v beside the benchmark's own count of its peak and settled resident size.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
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


def tavorun(build, binary, name, extra=(), env=None):
    """The JSON record of one Tavo benchmark."""
    out = subprocess.run(
        [f"{build}/bench/{binary}", f"--benchmark_filter=^{name}(/min_time:.*|/iterations:.*)?$",
         "--benchmark_format=json", *extra],
        check=True,
        capture_output=True,
        text=True,
        env=env,
    ).stdout
    bench = json.loads(out)["benchmarks"]
    if not bench:
        sys.exit(f"no benchmark {name} in {binary}")
    return bench[0]


def tavotime(build, binary, name, extra=(), env=None):
    """CPU time of one Tavo benchmark, in seconds."""
    bench = tavorun(build, binary, name, extra, env)
    units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return bench["cpu_time"] * units[bench["time_unit"]]


def freadtimes(path, runs):
    """Processor times of runs reads of the file by fread with one thread, in one R process."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fread_peer.R")
    out = subprocess.run(["Rscript", script, path, str(runs)], check=True, capture_output=True, text=True).stdout
    return [float(x) for x in out.split()]


# The file readers beside fread: (title, binary, benchmark).
READERS = [
    ("Text import 100 000 x 50", "bench_textimport", "BM_textimport_100000x50"),
    ("Native file open 100 000 x 50", "bench_nativefile", "BM_opennative_numbers_100000x50"),
]

# glibc keeps freed memory in the process, so that a repeated read reuses it.
KEEPMEMORY = "glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=4000000000"


def readers(args):
    """The file readers against fread, first reads and repeated reads, alternating."""
    data = tempfile.mkdtemp(prefix="tavo-peers-")
    env = dict(os.environ, TAVO_BENCH_DATA=data)
    warmenv = dict(env, GLIBC_TUNABLES=KEEPMEMORY)
    # The text file that both readers' peer reads (bench_textimport writes it).
    tavotime(args.build, "bench_textimport", "BM_textdecode_100000x50", ["--benchmark_min_time=0.000001"], env)
    textfile = os.path.join(data, "numbers.txt")
    for title, binary, name in READERS:
        if args.only and args.only.lower() not in title.lower():
            continue
        first, firstpeer, repeated, repeatedpeer = [], [], [], []
        for _ in range(args.runs):
            first.append(tavotime(args.build, binary, name, ["--benchmark_min_time=0.000001"], env))
            firstpeer.append(freadtimes(textfile, 1)[0])
            repeated.append(tavotime(args.build, binary, name, ["--benchmark_min_time=2"], warmenv))
            repeatedpeer.append(statistics.median(freadtimes(textfile, 4)[1:]))
        for kind, ours, theirs in (("first read", first, firstpeer), ("repeated", repeated, repeatedpeer)):
            t, p = statistics.median(ours), statistics.median(theirs)
            print(f"{title + ', ' + kind:46} {t:9.4f} {p:9.4f} {t / p:6.2f} {1.0:5.2f}  data.table::fread, 1 thread",
                  flush=True)


def memory(args):
    """Peak and settled resident size of a 200 MB text import, as multiples of the file size."""
    data = tempfile.mkdtemp(prefix="tavo-peers-")
    env = dict(os.environ, TAVO_BENCH_DATA=data)
    for title, name, peakgoal, steadygoal in (
            ("Import of 200 MB, 873 814 x 30", "BM_textimport_mainwindow_873814x30", 3.0, 2.5),
            ("Import of 200 MB, 2 330 169 x 10", "BM_textimport_mainwindow_2330169x10", None, None)):
        if args.only and args.only.lower() not in title.lower():
            continue
        run = subprocess.run(
            ["/usr/bin/time", "-v", f"{args.build}/bench/bench_textimport", f"--benchmark_filter=^{name}",
             "--benchmark_format=json"], check=True, capture_output=True, text=True, env=env)
        bench = json.loads(run.stdout)["benchmarks"][0]
        maxrss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1)) / 1024
        size = bench["file_MB"]
        goals = f" (goals {peakgoal:.1f}, {steadygoal:.1f})" if peakgoal else ""
        print(f"{title}: {bench['rows'] - 3:.0f} rows read; file {size:.1f} MB, before {bench['before_MB']:.0f} MB, "
              f"peak {bench['peak_MB']:.0f} MB ({bench['peak_x']:.2f}x), time -v maximum {maxrss:.0f} MB "
              f"({maxrss / size:.2f}x), settled {bench['steady_MB']:.0f} MB ({bench['steady_x']:.2f}x){goals}",
              flush=True)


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

    readers(args)
    memory(args)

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
