/*
 * Sends a prepared report to a printer or to a PDF file through Qt's printing system, and lists
 * the installed printers for callers that choose one by index. printReport first checks that there
 * are pages and picks the output, either a file or a printer. It then copies copies, duplex, bin,
 * paper and orientation from PrintSettings onto a QPrinter and can let the user change them in a
 * dialog. Each page is painted with renderPage, scaled from 96-per-inch page units to the
 * printer's resolution. Failures and cancellation come back in PrintResult, and ok is set only
 * after the painter ends cleanly.
 */
#include "engine/Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "engine/Prepared.h"
#include "engine/Render.h"

namespace tiberlan::engine {

QStringList printerNames() {
    return QPrinterInfo::availablePrinterNames();
}

// Gives -1 when the name is not in the installed list, as QStringList::indexOf does.
int printerIndex(const QString& name) {
    return static_cast<int>(printerNames().indexOf(name));
}

// Gives -1 only when no printer exists. If the system default is not in the list, or none is set,
// index 0 is used, so any installed printer yields a usable index.
int defaultPrinterIndex() {
    const QString def = QPrinterInfo::defaultPrinterName();
    const QStringList all = printerNames();
    if (all.isEmpty()) return -1;
    const int i = static_cast<int>(all.indexOf(def));
    return i < 0 ? 0 : i;
}

bool hasPrinters() {
    return !printerNames().isEmpty();
}

namespace {

// Several codes share one size: 1 and 2 give Letter, and 9 and 10 give A4. An unlisted code also
// returns A4 but sets *known to false, so the caller can tell a real A4 from the fallback. known
// must point to a bool.
QPageSize::PageSizeId pageSizeFromCode(int code, bool* known) {
    *known = true;
    switch (code) {
        case 1:
        case 2:
            return QPageSize::Letter;
        case 3:
            return QPageSize::Tabloid;
        case 4:
            return QPageSize::Ledger;
        case 5:
            return QPageSize::Legal;
        case 6:
            return QPageSize::Statement;
        case 7:
            return QPageSize::Executive;
        case 8:
            return QPageSize::A3;
        case 9:
        case 10:
            return QPageSize::A4;
        case 11:
            return QPageSize::A5;
        case 12:
            return QPageSize::B4;
        case 13:
            return QPageSize::B5;
        case 14:
            return QPageSize::Folio;
        case 20:
            return QPageSize::Envelope10;
        case 27:
            return QPageSize::EnvelopeDL;
        case 28:
            return QPageSize::EnvelopeC5;
        case 66:
            return QPageSize::A2;
        case 70:
            return QPageSize::A6;
        default:
            *known = false;
            return QPageSize::A4;
    }
}

}  // namespace

PrintResult printReport(const PreparedReport& report, const PrintSettings& s, bool showDialog,
                        QWidget* parent) {
    PrintResult res;
    // This check must come first, because pages().front() below needs at least one page.
    if (report.pageCount() == 0) {
        res.error = QStringLiteral("no pages to print");
        return res;
    }
    QPrinter printer(QPrinter::HighResolution);
    // An output file name switches to PDF output and skips the printer lookup, so a PDF can be
    // produced with no printer installed.
    if (!s.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s.outputFile);
    } else {
        const QStringList names = printerNames();
        if (names.isEmpty()) {
            res.error = QStringLiteral("no printer is installed");
            return res;
        }
        // An index out of range falls back to the default printer.
        int idx = s.printerIndex;
        // names is non-empty here, so defaultPrinterIndex cannot return -1. For example,
        // printerIndex 5 with three printers falls back to the default printer.
        if (idx < 0 || idx >= names.size()) idx = defaultPrinterIndex();
        printer.setPrinterName(names.at(idx));
        if (!printer.isValid()) {
            res.error = QStringLiteral("printer %1 is not usable").arg(names.at(idx));
            return res;
        }
    }
    printer.setDocName(s.documentName);
    // Full-page mode together with the zero margins set below puts the painter's origin at the
    // paper corner, and the centring in the page loop relies on that.
    printer.setFullPage(true);
    // A copies value of zero or less prints a single copy.
    printer.setCopyCount(std::max(1, s.copies));
    // Duplex 0 and any value outside 1 to 3 leave the printer's own duplex setting untouched.
    switch (s.duplex) {
        case 1:
            printer.setDuplex(QPrinter::DuplexNone);
            break;
        case 2:
            printer.setDuplex(QPrinter::DuplexLongSide);
            break;
        case 3:
            printer.setDuplex(QPrinter::DuplexShortSide);
            break;
        default:
            break;
    }
    // Windows bin numbers: 1 upper .. 11 large capacity follow Qt's order shifted by one.
    if (s.bin == 0)
        printer.setPaperSource(QPrinter::Auto);
    else if (s.bin >= 1 && s.bin <= 11)
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(s.bin - 1));
    else if (s.bin == 14)
        printer.setPaperSource(QPrinter::Cassette);
    else if (s.bin == 15)
        printer.setPaperSource(QPrinter::FormSource);
    bool known = false;
    const QPageSize::PageSizeId id = pageSizeFromCode(s.paperCode, &known);
    const PreparedPage& first = report.pages().front();
    // Page size is taken in this order: a known paper code, then an explicit width and length,
    // then the first page's own size. Width and length are in tenths of a millimetre, so 2100 x
    // 2970 gives 210 x 297 mm, which FuzzyMatch may snap to a named size.
    if (s.paperCode > 0 && known) {
        printer.setPageSize(QPageSize(id));
    } else if (s.paperWidth > 0 && s.paperLength > 0) {
        printer.setPageSize(QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0),
                                      QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    } else {
        // Keep the definition's paper.
        const double w = first.orientation == Orientation::Portrait ? first.width : first.height;
        // The size is given in portrait form, with orientation applied separately. Page units are
        // 1/96 inch and points are 1/72 inch, so 794 units become 595.5 pt.
        const double h = first.orientation == Orientation::Portrait ? first.height : first.width;
        printer.setPageSize(QPageSize(QSizeF(w * 72 / 96.0, h * 72 / 96.0), QPageSize::Point,
                                      QString(), QPageSize::FuzzyMatch));
    }
    // Setting 0 forces portrait and 1 forces landscape. Any other value follows each page's own
    // orientation, which is reapplied before every new sheet.
    auto orientationOf = [&](const PreparedPage& pg) {
        if (s.orientation == 0) return QPageLayout::Portrait;
        if (s.orientation == 1) return QPageLayout::Landscape;
        return pg.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait;
    };
    printer.setPageOrientation(orientationOf(first));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Recorded before the dialog so that a cancelled run still reports the preselected printer. It
    // is read again after acceptance because the user may have switched printers.
    res.printerName = printer.printerName();

    if (showDialog) {
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() != QDialog::Accepted) {
            res.cancelled = true;  // not an error: nothing printed
            return res;
        }
        res.printerName = printer.printerName();
    }

    QPainter p;
    // If begin fails, nothing has been sent yet, and the error names the printer in use.
    if (!p.begin(&printer)) {
        res.error = QStringLiteral("cannot start printing on %1").arg(printer.printerName());
        return res;
    }
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& pg = report.pages()[static_cast<size_t>(i)];
        if (i > 0) {
            // The orientation must be set before newPage so that the new sheet takes it.
            printer.setPageOrientation(orientationOf(pg));
            if (!printer.newPage()) {
                res.error = QStringLiteral("printing failed at page %1").arg(i + 1);
                // The painter is ended before returning so that the print job is closed.
                p.end();
                return res;
            }
        }
        // The page is centred on the paper and scaled down only when larger.
        const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
        const double dpi = printer.resolution();
        // Page units are 96 per inch, so at 1200 dpi one unit is 12.5 device pixels. fit drops
        // below 1 only when the page is larger than the paper. For example, a paper 9917 px wide
        // and a page 850 units wide (10625 px) give fit 0.933, after which the page fills that
        // axis with a zero offset.
        double scale = dpi / 96.0;
        const double fit =
            std::min(paper.width() / (pg.width * scale), paper.height() / (pg.height * scale));
        if (fit < 1.0) scale *= fit;
        // save and restore make each page start from the untransformed origin, so translations and
        // scales do not compound from page to page.
        p.save();
        p.translate((paper.width() - pg.width * scale) / 2,
                    (paper.height() - pg.height * scale) / 2);
        p.scale(scale, scale);
        renderPage(report, i, p);
        p.restore();
    }
    // If end fails after every page was painted, the job is still reported as failed and ok stays
    // false.
    if (!p.end()) {
        res.error = QStringLiteral("printing failed");
        return res;
    }
    res.ok = true;
    return res;
}

}  // namespace tiberlan::engine
