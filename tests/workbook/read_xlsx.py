"""Prints a workbook as JSON, read by openpyxl (cells, formats, columns, rows, merges) and, for
the pictures, straight from the package: what the workbook tests check."""
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.styles.numbers import BUILTIN_FORMATS

path = sys.argv[1]
wb = openpyxl.load_workbook(path)
out = {"sheets": []}
for ws in wb.worksheets:
    sheet = {"name": ws.title, "cells": {}, "cols": {}, "rows": {},
             "merged": sorted(str(r) for r in ws.merged_cells.ranges)}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            number = isinstance(c.value, (int, float)) and not isinstance(c.value, bool)
            sheet["cells"][c.coordinate] = {
                "t": "n" if number else "s",
                "v": c.value if number else str(c.value),
                "f": c.number_format,
                "b": bool(c.font is not None and c.font.b),
            }
    for key, d in ws.column_dimensions.items():
        sheet["cols"][key] = {"min": d.min, "max": d.max, "w": d.width, "hidden": bool(d.hidden)}
    for key, d in ws.row_dimensions.items():
        if d.ht is not None:
            sheet["rows"][str(key)] = d.ht
    out["sheets"].append(sheet)

ns = {"xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"}
with zipfile.ZipFile(path) as z:
    out["media"] = [{"name": n, "jpeg": z.read(n)[:3] == b"\xff\xd8\xff"}
                    for n in z.namelist() if n.startswith("xl/media/")]
    pictures = []
    for n in z.namelist():
        if not re.fullmatch(r"xl/drawings/drawing\d+\.xml", n):
            continue
        root = ET.fromstring(z.read(n))
        for anchor in root.findall("xdr:twoCellAnchor", ns):
            def pos(e):
                return {k: int(e.find("xdr:" + k, ns).text) for k in ("col", "colOff", "row", "rowOff")}
            cnv = anchor.find("xdr:pic/xdr:nvPicPr/xdr:cNvPr", ns)
            pictures.append({"from": pos(anchor.find("xdr:from", ns)),
                             "to": pos(anchor.find("xdr:to", ns)),
                             "name": cnv.get("name") if cnv is not None else None,
                             "descr": cnv.get("descr") if cnv is not None else None})
    out["pictures"] = pictures
    # The number formats the workbook's cell formats carry, used by a cell or not: built-in ones
    # by their code, the workbook's own from its list.
    sns = {"s": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    styles = ET.fromstring(z.read("xl/styles.xml"))
    own = {int(e.get("numFmtId")): e.get("formatCode")
           for e in styles.findall("s:numFmts/s:numFmt", sns)}
    out["formats"] = sorted({own.get(i, BUILTIN_FORMATS.get(i, str(i)))
                             for i in (int(x.get("numFmtId", "0"))
                                       for x in styles.findall("s:cellXfs/s:xf", sns))})
json.dump(out, sys.stdout, ensure_ascii=False)
