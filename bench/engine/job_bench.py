#!/usr/bin/python3
"""A chromatogram print job exported as PDF, from `tiberlan-host print` to the file written.

Runs the built-in synthetic chromatogram job (about 15 peaks) and a chromatogram of PEAKS peaks
(made once with `synth --peaks` and `process`) alternately, REPS times each, with
`--export-type 6`; prints wall time, peak resident memory of the job's processes and pages.

usage: job_bench.py TIBERLAN_HOST [--program TiberlanPrint] [--peaks 2000] [--reps 5]
"""
import argparse, os, statistics, subprocess, tempfile, time

ap = argparse.ArgumentParser()
ap.add_argument("host")
ap.add_argument("--program", help="TiberlanPrint (default: the one the host finds)")
ap.add_argument("--peaks", type=int, default=2000)
ap.add_argument("--reps", type=int, default=5)
args = ap.parse_args()
env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
tmp = tempfile.mkdtemp(prefix="job-bench-")


def host(*a):
    return subprocess.run([args.host, *a], env=env, check=True, capture_output=True, text=True).stdout


big = os.path.join(tmp, f"peaks{args.peaks}.chr")
host("synth", "--out", big + ".raw", "--peaks", str(args.peaks), "--duration", str(30 * args.peaks + 120))
print(host("process", big + ".raw", "--out", big).strip())


def job(chrom):
    pdf = os.path.join(tmp, "job.pdf")
    cmd = [args.host, "print", "--job", "chrom"] + ([chrom] if chrom else []) + \
          ["--export-type", "6", "--to", pdf, "--overwrite"]
    if args.program:
        cmd += ["--program", args.program]
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise SystemExit(f"job failed ({p.returncode}): {p.stderr.read().decode()}")
    pages = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    pages = int(next(l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")))
    os.remove(pdf)
    return wall, usage.ru_maxrss / 1024.0, pages


results = {"demo": [], "big": []}
for rep in range(args.reps):
    for who in (["demo", "big"] if rep % 2 == 0 else ["big", "demo"]):
        results[who].append(job(None if who == "demo" else big))
    print(f"rep {rep + 1}: " + ", ".join(
        f"{k} {v[-1][0] * 1000:.0f} ms {v[-1][1]:.0f} MB {v[-1][2]} pages" for k, v in results.items()), flush=True)
for k, v in results.items():
    walls = [w for w, _, _ in v]
    print(f"{'built-in job' if k == 'demo' else f'{args.peaks} peaks'}: wall median {statistics.median(walls) * 1000:.0f} ms "
          f"(min {min(walls) * 1000:.0f}), peak RSS {max(m for _, m, _ in v):.0f} MB, {v[0][2]} pages")
