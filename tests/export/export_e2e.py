#!/usr/bin/python3
"""Every export type of the chromatogram report, end to end: a synthetic chromatogram processed
by the processing library, sent by tiberlan-host through shared memory to TiberlanPrint with
--export-type T --to PATH, and the file read back by the reader people use for that format.

usage: export_e2e.py HOST PRINT REPORT_CLI LIMS_XSD
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HOST, PRINT, REPORT_CLI, LIMS_XSD = sys.argv[1:5]
del sys.argv[1:5]


def run(args, env, timeout=300):
    return subprocess.run(args, env=env, capture_output=True, timeout=timeout)


class ExportTypes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="export-e2e-")
        env = dict(os.environ)
        for key in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(key, None)
        env.update(QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=cls.path("config"),
                   XDG_CONFIG_DIRS=cls.path("none"), XDG_RUNTIME_DIR=cls.path("runtime"))
        os.makedirs(cls.path("config/Orvessa"))
        os.makedirs(cls.path("runtime"), mode=0o700)
        cls.env = env
        for args in ([HOST, "synth", "--out", cls.path("raw.chrom"), "--seed", "3"],
                     [HOST, "process", cls.path("raw.chrom"), "--out", cls.path("run.chrom")]):
            r = run(args, env)
            assert r.returncode == 0, r.stderr.decode(errors="replace")

    @classmethod
    def tearDownClass(cls):
        if os.environ.get("EXPORT_E2E_KEEP"):
            print("output kept in", cls.dir)
        else:
            shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir, name)

    def export(self, export_type, name, *extra):
        target = self.path(name)
        r = run([HOST, "print", self.path("run.chrom"), "--program", PRINT,
                 "--export-type", str(export_type), "--to", target, *extra], self.env)
        out = r.stdout.decode(errors="replace")
        self.assertEqual(r.returncode, 0, out + r.stderr.decode(errors="replace"))
        self.assertIn("export: wrote " + target, out)
        with open(target, "rb") as f:
            return target, f.read()

    def soffice_text(self, source, kind):
        r = run(["soffice", "--headless", "-env:UserInstallation=file://" + self.path("lo"),
                 "--convert-to", kind, "--outdir", self.path("lo-out"), source], self.env)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        base = os.path.splitext(os.path.basename(source))[0]
        with open(os.path.join(self.path("lo-out"), base + "." + kind.split(":")[0]), "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def render_to_pdf(self, source):
        """The document as its usual reader prints it: Chromium for HTML, LibreOffice else."""
        root, ext = os.path.splitext(source)
        out = root + "-" + ext[1:] + "-rendered.pdf"
        if source.endswith(".html"):
            chromium = shutil.which("chromium")
            self.assertIsNotNone(chromium, "chromium is not installed (scripts/setup.sh)")
            r = run([chromium, "--headless", "--no-sandbox", "--disable-gpu",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--no-pdf-header-footer",
                     "--user-data-dir=" + self.path("chromium"), "--print-to-pdf=" + out,
                     "file://" + source], self.env)
        else:
            outdir = self.path("rendered")
            r = run(["soffice", "--headless", "-env:UserInstallation=file://" + self.path("lo"),
                     "--convert-to", "pdf", "--outdir", outdir, source], self.env)
            os.replace(os.path.join(outdir, os.path.splitext(os.path.basename(source))[0] + ".pdf"),
                       out)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return out

    @staticmethod
    def pdf_facts(pdf):
        pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(
            ["pdfinfo", pdf], capture_output=True, text=True).stdout).group(1))
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                              text=True).stdout
        images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True,
                                text=True).stdout.splitlines()[2:]
        return pages, text, len(images)

    def test_15_documents_render_like_the_pdf(self):
        pdf, _ = self.export(6, "look.pdf")
        pages, text, images = self.pdf_facts(pdf)
        self.assertGreaterEqual(images, 1)
        # Rows of the peak table: number, times and values, detector, ... on one line.
        rows = [l.split() for l in text.splitlines() if re.match(r"\s*\d+\s+\d+\.\d+\s", l)
                and "ПИД" in l]
        self.assertGreaterEqual(len(rows), 10)
        # ODT is not a workstation export type: it is written from the prepared pages (type 8).
        prepared, _ = self.export(8, "look.fp3")
        r = run([REPORT_CLI, "--load-prepared", prepared, "--export", "odt",
                 self.path("look.odt")], self.env)
        self.assertEqual(r.returncode, 0, r.stderr)
        for export_type, name in ((0, "look.rtf"), (3, "look.html"), (None, "look.odt")):
            with self.subTest(name):
                target = self.export(export_type, name)[0] if export_type is not None \
                    else self.path(name)
                rendered = self.render_to_pdf(target)
                r_pages, r_text, r_images = self.pdf_facts(rendered)
                self.assertLessEqual(r_pages, pages)
                self.assertGreaterEqual(r_images, 1)
                for cells in rows:
                    line = r"(^|\n)[^\n]*" + r"[ \t]+".join(re.escape(c) for c in cells)
                    self.assertRegex(r_text, line)
                subprocess.run(["pdftoppm", "-png", "-r", "60", "-f", "2", "-l", "2",
                                "-singlefile", rendered, rendered[:-4]], check=True)

    def workbook_texts(self, data):
        import xlrd
        book = xlrd.open_workbook(file_contents=data)
        texts = []
        for sheet in book.sheets():
            for r in range(sheet.nrows):
                texts += [str(v) for v in sheet.row_values(r)]
        return texts

    # The peak table's heading and the chromatograph's name appear in every rendered form.
    def assert_report_text(self, text):
        self.assertIn("Пики", text)
        self.assertIn("demo (seed 3)", text)

    def test_0_rtf_read_by_libreoffice(self):
        target, data = self.export(0, "report.rtf")
        self.assertTrue(data.startswith(b"{\\rtf1"))
        self.assert_report_text(self.soffice_text(target, "txt:Text (encoded):UTF8"))

    def test_1_biff_read_by_xlrd(self):
        _, data = self.export(1, "report-biff.xls")
        self.assert_report_text(" ".join(self.workbook_texts(data)))

    def test_2_xls_through_the_spreadsheet_application(self):
        if not shutil.which("soffice"):
            self.skipTest("soffice is not installed")
        _, data = self.export(2, "report-lo.xls")
        self.assert_report_text(" ".join(self.workbook_texts(data)))

    def test_3_html(self):
        from html.parser import HTMLParser

        class Text(HTMLParser):
            parts = []

            def handle_data(self, d):
                self.parts.append(d)

        _, data = self.export(3, "report.html")
        p = Text()
        p.feed(data.decode("utf-8"))
        self.assert_report_text(" ".join(p.parts))
        # Laid out page by page as printed: every page after the first carries its number.
        pages = data.decode("utf-8").split('<div class="page" id="page')[1:]
        self.assertGreater(len(pages), 1)
        for n, page in enumerate(pages, 1):
            if n > 1:
                self.assertIn(">%d/%d<" % (n, len(pages)), page, "page %d" % n)

    def images(self, export_type, name, fmt):
        target, _ = self.export(export_type, name)
        base, ext = os.path.splitext(target)
        pages = [target] + [f"{base}_{n}{ext}" for n in range(2, 10)
                            if os.path.exists(f"{base}_{n}{ext}")]
        for page in pages:
            r = run(["identify", "-format", "%m %w %h", page], self.env)
            self.assertEqual(r.returncode, 0, r.stderr)
            m, w, h = r.stdout.decode().split()
            self.assertTrue(m.startswith(fmt), m)  # ImageMagick says BMP3 for Windows bitmaps
            self.assertGreater(int(h), int(w))  # portrait pages
        return pages

    def test_4_bmp_pages(self):
        self.assertGreaterEqual(len(self.images(4, "report.bmp", "BMP")), 2)

    def test_5_jpeg_pages(self):
        self.assertGreaterEqual(len(self.images(5, "report.jpg", "JPEG")), 2)

    def test_6_pdf_read_by_pdftotext(self):
        target, data = self.export(6, "report.pdf")
        self.assertTrue(data.startswith(b"%PDF"))
        r = run(["pdftotext", "-layout", target, "-"], self.env)
        self.assert_report_text(r.stdout.decode())

    def test_7_results_workbook_read_by_openpyxl(self):
        import openpyxl
        target, data = self.export(7, "results.xlsx")
        book = openpyxl.load_workbook(target)
        self.assertEqual(book.sheetnames[0], "Паспорт")
        passport = book["Паспорт"]
        self.assertEqual(passport["A4"].value, "Имя хроматографа")
        self.assertEqual(passport["B4"].value, "demo (seed 3)")
        peaks = [n for n in book.sheetnames if "Пики" in n]
        self.assertEqual(len(peaks), 1, book.sheetnames)
        sheet = book[peaks[0]]
        times = [sheet.cell(row=r, column=2).value for r in range(2, sheet.max_row + 1)]
        self.assertGreater(len(times), 3)
        self.assertTrue(all(isinstance(t, float) for t in times), times)
        self.assertEqual(times, sorted(times))

    def test_8_prepared_pages_load_back(self):
        target, data = self.export(8, "report.fp3")
        self.assertTrue(data.startswith(b"TBPR"))
        pdf = self.path("from-prepared.pdf")
        r = run([REPORT_CLI, "--load-prepared", target, "--pdf", pdf], self.env)
        self.assertEqual(r.returncode, 0, r.stderr)
        r = run(["pdftotext", "-layout", pdf, "-"], self.env)
        self.assert_report_text(r.stdout.decode())

    def text_report(self, export_type, name, codec):
        _, data = self.export(export_type, name)
        text = data.decode(codec)
        lines = text.split("\r\n")
        label = "Имя хроматографа"
        line = next(l for l in lines if l.startswith(label))
        # A label field of width 40, then two blanks, then the value.
        self.assertEqual(line, label + " " * (40 - len(label) + 1) + "  " + "demo (seed 3)")
        self.assertIn("Пики", lines)
        return lines

    def test_9_text_report_ansi(self):
        self.text_report(9, "report-ansi.txt", "cp1251")

    def test_10_text_report_oem(self):
        self.text_report(10, "report-oem.txt", "cp866")

    def test_11_signal_text(self):
        _, data = self.export(11, "signal.txt")
        lines = data.decode("cp1251").split("\r\n")
        self.assertTrue(lines[0].startswith("Число точек:  cycles="))
        points = int(lines[0].split("=")[1])
        self.assertEqual(lines[4], "DATA:")
        values = [int(v) for v in lines[5:] if v]
        self.assertEqual(len(values), points)
        # A report export was not asked for: no signal file beside it either way.
        self.assertFalse(os.path.exists(self.path("signal.chrom")))

    def test_12_protocol_text(self):
        _, data = self.export(12, "protocol.txt")
        lines = data.decode("cp866").split("\r\n")
        self.assertEqual(lines[0], "")
        self.assertTrue(lines[1].startswith("ПРОБА:   "))
        self.assertTrue(any(l.startswith("Файл RUN.CHR") or l.startswith("Файл ") for l in lines))
        self.assertTrue(re.search(r"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d", data.decode("cp866")))

    def test_13_semicolon_values(self):
        import csv
        import io
        _, data = self.export(13, "values.csv")
        rows = list(csv.reader(io.StringIO(data.decode("cp1251"), newline=""), delimiter=";"))
        self.assertTrue(all(r[-1] == "" for r in rows if r), "every field ends with ';'")
        self.assertIn(["Имя хроматографа", "demo (seed 3)", ""], rows)
        header = next(i for i, r in enumerate(rows) if r and r[0] == "№")
        first = rows[header + 1]
        self.assertEqual(first[0], "1")
        float(first[1])  # retention time in full precision

    def test_14_lims_document_valid_against_its_schema(self):
        from lxml import etree
        target, data = self.export(14, "lims.xml")
        self.assertTrue(data.startswith(b'<?xml version="1.0" encoding="UTF-8"'))
        doc = etree.parse(target)
        schema = etree.XMLSchema(etree.parse(LIMS_XSD))
        self.assertTrue(schema.validate(doc), schema.error_log)
        root = doc.getroot()
        self.assertEqual(root.tag, "TIBERLANWIN_CHROMATOGRAM")
        self.assertEqual(root.findtext("VERSION"), "2")
        self.assertEqual(root.findtext("HEADER/NAME_OF_CHROMATOGRAPH"), "demo (seed 3)")
        peaks = root.findall("DETECTOR/PEAK")
        self.assertEqual(len(peaks), int(root.findtext("HEADER/COUNT_OF_PEAKS")))

    def test_existing_target_kept_without_overwrite_and_replaced_with_it(self):
        target = self.path("kept.pdf")
        with open(target, "wb") as f:
            f.write(b"old")
        r = run([HOST, "print", self.path("run.chrom"), "--program", PRINT, "--export-type", "6",
                 "--to", target], self.env)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"was kept as it was", r.stdout)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old")
        _, data = self.export(6, "kept.pdf", "--overwrite")
        self.assertTrue(data.startswith(b"%PDF"))

    def test_unwritable_target_warns_and_writes_nothing(self):
        target = self.path("no-such-folder/report.pdf")
        r = run([HOST, "print", self.path("run.chrom"), "--program", PRINT, "--export-type", "6",
                 "--to", target], self.env)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"nothing was written", r.stdout)
        self.assertIn("Ошибка экспорта в файл", r.stderr.decode(errors="replace"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
