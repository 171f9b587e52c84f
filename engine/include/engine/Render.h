// Drawing prepared pages with QPainter, and the outputs built on it: PDF, page images, printer.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QFont;
class QFontMetricsF;
class QImage;

namespace tiberlan::engine {

class PreparedReport;
struct FontSpec;

// Maps the Windows font names definitions use onto installed metric-compatible fonts
// (Arial -> Liberation Sans, ...). Idempotent; called by everything that measures or draws.
void installFontSubstitutions();

// A QFont for drawing on a device of `deviceDpi` so that one report unit is 1/96 inch after the
// painter is scaled by deviceDpi / 96.
QFont makeFont(const FontSpec& fontSpec, double deviceDpi);

// Metrics of `fontSpec` on the 96 dpi device everything measures on (one pixel is one report
// unit), made from a per-thread cache of fonts bound to that device.
QFontMetricsF measuringMetrics(const FontSpec& fontSpec);

// Draws page `index`; the painter's coordinate system must be report units.
void renderPage(const PreparedReport& report, int index, QPainter& painter);

// Renders one page to an image at `dpi` (96: one pixel per unit) on a white background.
QImage renderPageImage(const PreparedReport& report, int index, double dpi = 96.0);

struct OutputResult {
    bool ok = false;
    QString error;
    QStringList files;  // written files
};

// PDF with embedded font subsets, one PDF page per prepared page, exact page size.
OutputResult exportPdf(const PreparedReport& report, const QString& fileName,
                       const QString& title = QString(), const QString& subject = QString());

// One image per page. The first page goes to `fileName`; page n >= 2 to "<base>_<n>.<ext>".
// The format follows the extension (png, bmp, jpg/jpeg, gif).
OutputResult exportImages(const PreparedReport& report, const QString& fileName, double dpi = 96.0,
                          int jpegQuality = 90);

}  // namespace tiberlan::engine
