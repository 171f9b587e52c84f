#!/usr/bin/python3
"""The peak pipeline a user might pick instead of the processing library, timed on the same
signals as the throughput benchmark: SciPy find_peaks, peak_widths, trapezoid areas over a linear
baseline between the peak bases.

Usage: scipy_pipeline.py PROC_THROUGHPUT_BINARY [SIZES...]
Writes each signal with `PROC_THROUGHPUT_BINARY --dump N FILE`, then prints points per second.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.signal import find_peaks, peak_widths


def pipeline(x):
    # Noise from the median absolute point-to-point difference, as a careful user would.
    d = np.diff(x)
    sigma = 1.4826 * np.median(np.abs(d - np.median(d))) / np.sqrt(2.0)
    peaks, props = find_peaks(x, prominence=max(8.0 * sigma, 1.0))
    if len(peaks) == 0:
        return 0
    _, _, left, right = peak_widths(x, peaks, rel_height=0.99, prominence_data=(
        props["prominences"], props["left_bases"], props["right_bases"]))
    total = 0.0
    for l, r in zip(np.floor(left).astype(int), np.ceil(right).astype(int)):
        seg = x[l:r + 1]
        base = np.linspace(seg[0], seg[-1], len(seg))
        total += np.trapz(seg - base)
    return len(peaks)


def main():
    binary = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [10**4, 10**5, 10**6, 10**7]
    print("| points | peaks | seconds | points per second |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        for n in sizes:
            path = os.path.join(tmp, "signal.bin")
            subprocess.run([binary, "--dump", str(n), path], check=True)
            x = np.fromfile(path, dtype=np.int32).astype(np.float64)
            best = None
            reps = max(1, min(20, 10**6 // n))
            for _ in range(3):
                t0 = time.perf_counter()
                for _ in range(reps):
                    found = pipeline(x)
                dt = (time.perf_counter() - t0) / reps
                best = dt if best is None else min(best, dt)
            print(f"| {n} | {found} | {best:.4f} | {n / best / 1e6:.2f} M |")


if __name__ == "__main__":
    main()
