#!/usr/bin/python3
"""The engine's table report against ReportLab's, in one run, alternately.

Each repetition runs engine_bench (prepare + PDF of ROWS rows, CPU time per iteration, through the
engine's writer and through Qt's PDF engine) and reportlab_table.py (the same table, CPU seconds of
building it), one after the other, so that both see the same load of a shared machine.

usage: vs_reportlab.py ENGINE_BENCH [--rows 2000] [--reps 5]
"""
import argparse, json, os, statistics, subprocess, tempfile

here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument("engine_bench")
ap.add_argument("--rows", type=int, default=2000)
ap.add_argument("--reps", type=int, default=5)
args = ap.parse_args()
env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))


def engine(name):
    out = subprocess.run([args.engine_bench, f"--benchmark_filter=^{name}/{args.rows}$",
                          "--benchmark_format=json", "--benchmark_min_time=0.3"],
                         env=env, check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return b["cpu_time"] * scale


def reportlab():
    with tempfile.TemporaryDirectory() as d:
        out = subprocess.run(["/usr/bin/python3", os.path.join(here, "reportlab_table.py"), str(args.rows),
                              os.path.join(d, "rl.pdf")], check=True, capture_output=True, text=True)
        return float(out.stdout.split()[-1])


rows = {"ours": [], "qt": [], "reportlab": []}
for rep in range(args.reps):
    # Alternate who goes first, so a load change does not favour one side.
    order = ["ours", "reportlab", "qt"] if rep % 2 == 0 else ["reportlab", "ours", "qt"]
    for who in order:
        t = engine("BM_PrepareAndPdf") if who == "ours" else \
            engine("BM_PrepareAndPdfThroughQt") if who == "qt" else reportlab()
        rows[who].append(t)
    print(f"rep {rep + 1}: ours {rows['ours'][-1] * 1000:.1f} ms, ReportLab {rows['reportlab'][-1] * 1000:.1f} ms, "
          f"Qt's writer {rows['qt'][-1] * 1000:.1f} ms", flush=True)
med = {k: statistics.median(v) for k, v in rows.items()}
print(f"{args.rows} rows, CPU, median of {args.reps}: ours {med['ours'] * 1000:.1f} ms "
      f"(min {min(rows['ours']) * 1000:.1f}), ReportLab {med['reportlab'] * 1000:.1f} ms "
      f"(min {min(rows['reportlab']) * 1000:.1f}), Qt's writer {med['qt'] * 1000:.1f} ms; "
      f"ours / ReportLab = {med['ours'] / med['reportlab']:.2f}")
