// Printers through Qt print support (CUPS on Linux).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tiberlan::engine {

class PreparedReport;

QStringList printerNames();             // in the order Qt lists them; an index is a position here
int printerIndex(const QString& name);  // -1 when absent
int defaultPrinterIndex();              // -1 when there is none
bool hasPrinters();

struct PrintSettings {
    // -1: the default printer; >= 0: position in printerNames() (out of range: the default).
    int printerIndex = -1;
    int paperCode = 0;      // Windows paper number; 0 keeps the printer's paper
    double paperWidth = 0;  // custom paper, tenths of a millimetre (paper code 256 or unknown)
    double paperLength = 0;
    int orientation = -1;  // -1 page's own, 0 portrait, 1 landscape
    int copies = 1;        // clamped to >= 1
    int duplex = 0;        // 0 printer default, 1 none, 2 long side, 3 short side
    int bin = 0;           // 0 automatic
    QString documentName = QStringLiteral("Report");  // the job's name in the queue; a PDF's title
    QString documentSubject;                          // a PDF export's subject
    QString outputFile;  // non-empty: print to this PDF file instead of a queue (tests)
};

struct PrintResult {
    bool ok = false;
    bool cancelled = false;  // the printer dialog was cancelled: not an error
    QString error;
    QString printerName;
};

// Prints all pages once; with `showDialog` the printer dialog comes first.
PrintResult printReport(const PreparedReport& report, const PrintSettings& settings,
                        bool showDialog = false, QWidget* dialogParent = nullptr);

}  // namespace tiberlan::engine
