#!/usr/bin/python3
"""An independent AIA/ANDI chromatography writer for the import tests (Debian's python3-netcdf4).

Writes a netCDF file with the variable and attribute names of the public AIA `chrom` template:
Gaussian peaks of known area on a baseline with seeded noise. The run is described by one JSON argument:

  out              file to write
  format           NETCDF3_CLASSIC (default) or NETCDF3_64BIT_OFFSET
  points, interval, delay   sampling (in the retention unit), retention_unit "seconds"/"minutes"
  unit             detector_unit; baseline, noise, seed
  peaks            [{"rt", "sigma", "area", "name"}] in the retention unit; area in unit x that unit
  peak_table       write the peaks as the file's peak table too
  raw_retention    write raw_data_retention (with "interval": null, times instead of an interval)
  omit             variables left out; nan_at: a sample made NaN
  short            {"variable": length}: a variable written with another length (mismatch)
"""
import json
import math
import sys

import numpy as np
from netCDF4 import Dataset


def main():
    run = json.loads(sys.argv[1])
    n = int(run.get("points", 6000))
    interval = run.get("interval", 0.1)
    step = interval if interval is not None else run.get("step", 0.1)
    delay = run.get("delay", 0.0)
    t = delay + step * np.arange(n)
    rng = np.random.default_rng(run.get("seed", 1))
    y = np.full(n, float(run.get("baseline", 0.0)))
    y += run.get("noise", 0.0) * rng.standard_normal(n)
    for p in run.get("peaks", []):
        s = p["sigma"]
        y += p["area"] / (s * math.sqrt(2 * math.pi)) * np.exp(-0.5 * ((t - p["rt"]) / s) ** 2)
    if "nan_at" in run:
        y[run["nan_at"]] = float("nan")
    omit = set(run.get("omit", []))
    short = run.get("short", {})

    ds = Dataset(run["out"], "w", format=run.get("format", "NETCDF3_CLASSIC"))
    ds.dataset_completeness = "C1+C2"
    ds.aia_template_revision = "1.0"
    ds.netcdf_revision = "2.3"
    ds.languages = "English"
    ds.dataset_origin = "test writer"
    ds.injection_date_time_stamp = run.get("injection", "20261214101236+0000")
    ds.experiment_title = run.get("title", "Test run")
    ds.operator_name = run.get("operator", "A. Tester")
    ds.sample_name = run.get("sample", "Test mix")
    ds.sample_id = run.get("sample_id", "S-17")
    ds.company_method_name = run.get("method", "TESTMETH")
    ds.detector_name = run.get("detector", "FID")
    ds.detector_unit = run.get("unit", "mV")
    ds.retention_unit = run.get("retention_unit", "seconds")

    ds.createDimension("_2_byte_string", 2)
    ds.createDimension("_32_byte_string", 32)
    ds.createDimension("point_number", n)
    if "ordinate_values" not in omit:
        v = ds.createVariable("ordinate_values", "f4", ("point_number",))
        v[:] = y.astype(np.float32)
        v.uniform_sampling_flag = "Y"
    if interval is not None and "actual_sampling_interval" not in omit:
        ds.createVariable("actual_sampling_interval", "f4")[...] = interval
    ds.createVariable("actual_delay_time", "f4")[...] = delay
    ds.createVariable("actual_run_time_length", "f4")[...] = step * n
    if run.get("raw_retention"):
        m = short.get("raw_data_retention", n)
        if m != n:
            ds.createDimension("other_points", m)
        r = ds.createVariable("raw_data_retention", "f4",
                              ("point_number",) if m == n else ("other_points",))
        r[:] = (delay + step * np.arange(m)).astype(np.float32)

    peaks = run.get("peaks", []) if run.get("peak_table") else []
    if peaks:
        k = len(peaks)
        ds.createDimension("peak_number", k)

        def var(name, values):
            m = short.get(name, k)
            dim = "peak_number"
            if m != k:
                dim = name + "_number"
                ds.createDimension(dim, m)
                values = (list(values) * 2)[:m]
            ds.createVariable(name, "f4", (dim,))[:] = np.array(values, dtype=np.float32)

        var("peak_retention_time", [p["rt"] for p in peaks])
        var("peak_start_time", [p["rt"] - 4 * p["sigma"] for p in peaks])
        var("peak_end_time", [p["rt"] + 4 * p["sigma"] for p in peaks])
        var("peak_area", [p["area"] for p in peaks])
        var("peak_height", [p["area"] / (p["sigma"] * math.sqrt(2 * math.pi)) for p in peaks])
        var("baseline_start_value", [run.get("baseline", 0.0)] * k)
        var("baseline_stop_value", [run.get("baseline", 0.0)] * k)
        names = ds.createVariable("peak_name", "S1", ("peak_number", "_32_byte_string"))
        for i, p in enumerate(peaks):
            raw = p.get("name", "").encode("utf-8")[:32]
            names[i, :] = np.frombuffer(raw.ljust(32, b"\0"), dtype="S1")
    ds.close()


if __name__ == "__main__":
    main()
