#!/usr/bin/python3
"""Runs `tiberlan-host info` on a written chromatogram and checks what it prints.

Usage: check_host_info.py HOST WRITE_FIXTURE WORKDIR
"""
import json
import os
import struct
import subprocess
import sys

host, writer, work = sys.argv[1:4]
os.makedirs(work, exist_ok=True)
path = os.path.join(work, "full.chr")
subprocess.run([writer, path], check=True)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run(*args):
    return subprocess.run([host, "info", *args], capture_output=True)


# The whole chromatogram as JSON, parsed by an independent parser.
r = run(path, "--json")
check(r.returncode == 0, "info --json exit status %d: %s" % (r.returncode, r.stderr))
doc = json.loads(r.stdout.decode("utf-8"))
h = doc["header"]
check(h["bChrom_Version"] == 14, "bChrom_Version")
check(h["szKey_Chrom"] == "Tiberlan V2.1", "szKey_Chrom")
check(h["szNameChrom"] == "Проба №1 «газ»", "szNameChrom decoded: %r" % h["szNameChrom"])
check(h["iChrom_NP"] == [3, -1, 1, -1, -1, -1, -1, -1, -1, -1], "iChrom_NP array")
check(h["dOne_MV"] == 200.0 and h["fChrom_Acp"] == 25.0, "rates")
check(h["bOut_Static"] is True, "bool8 as boolean")
check(len(h["szDet_All"]) == 10, "slotted text as an array of texts")
check(len(h["dChrom_SumPar"]) == 10 and len(h["dChrom_SumPar"][0]) == 2, "two-dimensional shape")
check(len(h["stTabGraph"]) == 10 and "szTitle" in h["stTabGraph"][0], "nested records")
check(set(h) >= {"stInformOrbix", "stZoom_DetCoefs", "bModuleADC_TCD"}, "header fields")
check(doc["signal"]["points"] == 5, "signal points")
cols = doc["signal"]["columns"]
check([c["channel"] for c in cols] == [0, 2], "signal channels")
check(cols[1]["values"] == [100, 200, 300, 400, 2147483647], "signal values")
m = doc["method"]
check(m["szName"] == "Метод газ" and m["iMax_Comp"] == 2, "method header")
check(m["components"][0]["szComp_Name"] == "Метан", "component name")
check(len(m["components"][0]["GradPointList"]) == 2, "calibration points")
check(m["components"][0]["GradPointList"][1]["dGrad_Conc"] == 2.5, "point value")
check(m["groups"][0]["szGroup_Name"] == "Сумма C6+", "method group")
check(doc["calcInfo"] == "Итог\tA\tB\r\n1\t2\t3\r\n", "calculation text")
peaks = doc["peaks"]
check(len(peaks) == 10 and [len(p) for p in peaks[:3]] == [4, 0, 2], "peaks per channel")
check(peaks[2][1]["lNmax"] == 51 and peaks[2][1]["dRetime"] == 6.5, "peak fields")
check(len(doc["idents"]) == 2 and doc["idents"][1]["dConcen"] == 11.5, "identifications")
check(len(doc["groups"]) == 1 and doc["groups"][0]["dConcenUser"] == 1.75, "groups")
check(len(doc["compStat"]) == 2 and doc["compStat"][1]["dStat"][3][3] == 31.5, "statistics")
check([j["szName"] for j in doc["journal"]] == ["Включение детектора", "Выключение"], "journal")
g = doc["graphs"]
check(len(g) == 2 and g[0]["szTitle"] == "Кривая 1" and g[0]["points"][1] == [1, 2.5], "graphs")
check(g[0]["points"][2][1] == -1e-7, "round-trip precision")
d = doc["detectors"]
check([x["Name"] for x in d] == ["ПИД", "ЭЗД"], "detector names")
check(d[1]["Offset"] == 4 and d[1]["PeakCount"] == 2 and d[1]["Work"] == 2, "detector table")
check(doc["names"]["calcType"] == "Внутренний стандарт - Бензол, Бензол", doc["names"]["calcType"])
check(doc["errors"] == [], "no errors: %r" % doc["errors"])

r = run(path, "--json", "--lang", "en")
check(json.loads(r.stdout)["names"]["modules"] == ["FID", "FPD", "ECD"], "English names")

r = run(path)
check(r.returncode == 0 and "ЭЗД" in r.stdout.decode(), "summary")

# Clamped counts are shown with their reason.
data = bytearray(open(path, "rb").read())
IDENT = 1891  # offset of iChrom_Ident
struct.pack_into("<i", data, IDENT, 5000)
clamped = os.path.join(work, "clamped.chr")
open(clamped, "wb").write(data)
r = run(clamped, "--json")
check(r.returncode == 0, "clamped stream read")
doc = json.loads(r.stdout)
check(doc["header"]["iChrom_Ident"] < 1000, "iChrom_Ident clamped")
check(any("iChrom_Ident" in e for e in doc["errors"]), "reason listed: %r" % doc["errors"])

# Streams that cannot be read: a message on stderr and status 1.
bad = bytearray(open(path, "rb").read())
bad[79] = 200  # bNum_BasWrk
badpath = os.path.join(work, "bad.chr")
open(badpath, "wb").write(bad)
r = run(badpath, "--json")
check(r.returncode == 1 and b"bNum_BasWrk" in r.stderr and r.stdout == b"", "corrupt: %r" % r.stderr)
old = bytearray(open(path, "rb").read())
old[0] = 13
open(badpath, "wb").write(old)
r = run(badpath)
check(r.returncode == 1 and b"bChrom_Version" in r.stderr, "old version: %r" % r.stderr)
r = run(os.path.join(work, "missing.chr"))
check(r.returncode == 1 and r.stderr, "missing file")

# Bad arguments: status 2.
for args in ([], ["--bogus", path], [path, "--lang", "de"], [path, path]):
    r = run(*args)
    check(r.returncode == 2 and b"usage" in r.stderr, "bad arguments %r: %d" % (args, r.returncode))

if failures:
    print("FAILED:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("host info checks passed")
