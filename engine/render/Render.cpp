/*
 * Draws prepared report pages with QPainter and turns them into printed, image and PDF output.
 * renderPage is the shared path: it builds QFonts from the report's font list for the painter's
 * device dpi, paints every item in order, and draws the collected text frames last in batches.
 * renderPageImage and printing both call it after scaling the painter from 96-per-inch units to
 * the device. exportPdf tries the PDF writer first and falls back to Qt's engine when that reports
 * Unsupported, while exportImages writes one file per page. Both write through QSaveFile and
 * remove what they made when a step fails.
 */
#include "engine/Render.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QSaveFile>

#include "engine/Prepared.h"
#include "export/Filters.h"
#include "pdf/PdfWriter.h"
#include "render/TextMetrics.h"

namespace tiberlan::engine {

// The static mutex and flag make the substitution table install once per process, even when
// several threads make their first call at the same moment.
void installFontSubstitutions() {
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done) return;
    done = true;
    // Metric-compatible first, so text measured here wraps as the template author saw it.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Helvetica"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(
        QStringLiteral("Times New Roman"),
        {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
    // Tahoma (the English pages' font) is about as wide as Arial; DejaVu Sans, Verdana's
    // cousin, is a tenth wider and would wrap numbers and captions the template fits.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

// Example: a 10 pt font on a 1200 dpi device gets 0.8 pt. Qt turns that into 13.3 px, and the
// painter's 12.5 scale brings it back to 166.7 px, which is 10 pt at 1200 dpi. At 96 dpi the size
// stays unchanged.
QFont makeFont(const FontSpec& fontSpec, double deviceDpi) {
    installFontSubstitutions();
    QFont f(fontSpec.family);
    // Point size so that, once the painter scales units to device pixels, the glyphs have their
    // true size: Qt converts points with the device's dpi before the painter's scale applies.
    f.setPointSizeF(fontSpec.size * 96.0 / deviceDpi);
    f.setBold(fontSpec.bold);
    f.setItalic(fontSpec.italic);
    f.setUnderline(fontSpec.underline);
    f.setStrikeOut(fontSpec.strikeOut);
    // With no hinting and outline glyphs, shapes and advances are not snapped to the device's
    // pixel grid, so wrapping stays the same on screen, in images and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

namespace {

QColor color(uint32_t argb) {
    return QColor::fromRgba(argb);
}
// A colour counts as invisible only when its alpha byte is zero; any other alpha, even 1, is
// drawn.
bool visibleColor(uint32_t argb) {
    return (argb >> 24) != 0;
}

// Falls back to 96 when the painter has no device. That equals the page unit, so makeFont then
// leaves font sizes unchanged.
double deviceDpi(const QPainter& p) {
    const QPaintDevice* d = p.device();
    return d ? d->logicalDpiY() : 96.0;
}

// Frame lines of a page, grouped by pen and drawn in one call each after the page's contents:
// far fewer drawing operations (and a much smaller PDF) than one stroke per side.
struct FrameBatch {
    uint32_t color;
    double width;
    std::vector<QLineF> lines;
};

// Frames with no sides or an invisible colour are skipped. A batch is reused only when both colour
// and width match exactly, otherwise a new one is appended. The pointer is taken after push_back,
// so a reallocation cannot leave it pointing at freed storage.
void collectFrame(std::vector<FrameBatch>& batches, const QRectF& r, const Frame& f) {
    if (f.lines == Frame::None || !visibleColor(f.color)) return;
    FrameBatch* b = nullptr;
    for (auto& x : batches)
        if (x.color == f.color && x.width == f.width) b = &x;
    if (!b) {
        batches.push_back(FrameBatch{f.color, f.width, {}});
        b = &batches.back();
    }
    if (f.lines & Frame::Left) b->lines.emplace_back(r.topLeft(), r.bottomLeft());
    if (f.lines & Frame::Top) b->lines.emplace_back(r.topLeft(), r.topRight());
    if (f.lines & Frame::Right) b->lines.emplace_back(r.topRight(), r.bottomRight());
    if (f.lines & Frame::Bottom) b->lines.emplace_back(r.bottomLeft(), r.bottomRight());
}

void drawFrames(QPainter& p, const std::vector<FrameBatch>& batches) {
    for (const auto& b : batches) {
        QPen pen(color(b.color));
        pen.setWidthF(b.width);
        // Square caps extend each line by half its width past both ends, so adjoining sides meet
        // at the corners without notches.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLines(b.lines.data(), static_cast<int>(b.lines.size()));
    }
}

}  // namespace

void renderPage(const PreparedReport& report, int index, QPainter& p) {
    // An index outside the page range draws nothing.
    if (index < 0 || index >= report.pageCount()) return;
    const PreparedPage& page = report.pages()[static_cast<size_t>(index)];
    const double dpi = deviceDpi(p);
    std::vector<QFont> fonts;
    fonts.reserve(report.fonts().size());
    // The fonts are rebuilt on each call for this painter's dpi and indexed like report.fonts(),
    // which is the index that TextItem::font uses.
    for (const FontSpec& f : report.fonts()) fonts.push_back(makeFont(f, dpi));
    // The whole page sits inside save and restore, so its render hints, pens, brushes and fonts do
    // not leak to the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Pictures are graphs and signals: line art that a PDF's JPEG coding would blur.
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    std::vector<FrameBatch> frames;
    // The current font and text pen are cached to skip redundant setFont and setPen calls.
    // penIsText is cleared whenever another item changes the pen, so the next text item resets its
    // colour even when the colour value has not changed.
    int currentFont = -1;
    uint32_t currentColor = 0;
    bool penIsText = false;
    for (const Item& it : page.items) {
        if (auto* t = std::get_if<TextItem>(&it)) {
            // The background is filled before the text. The frame is only collected here, so that
            // frames end up over every fill on the page.
            if (visibleColor(t->fill)) p.fillRect(t->rect, color(t->fill));
            if (!t->text.isEmpty()) {
                if (t->font != currentFont) {
                    p.setFont(fonts[static_cast<size_t>(t->font)]);
                    currentFont = t->font;
                }
                if (!penIsText || currentColor != t->color) {
                    p.setPen(color(t->color));
                    currentColor = t->color;
                    penIsText = true;
                }
                QRectF inner = t->rect.adjusted(detail::kTextPadX, detail::kTextPadY,
                                                -detail::kTextPadX, -detail::kTextPadY);
                p.drawText(inner, detail::alignmentFlags(t->hAlign, t->vAlign, t->wordWrap),
                           t->text);
            }
            collectFrame(frames, t->rect, t->frame);
        } else if (auto* l = std::get_if<LineItem>(&it)) {
            penIsText = false;
            if (!visibleColor(l->color)) continue;
            QPen pen(color(l->color));
            pen.setWidthF(l->width);
            p.setPen(pen);
            p.drawLine(l->from, l->to);
        } else if (auto* r = std::get_if<RectItem>(&it)) {
            penIsText = false;
            p.setBrush(visibleColor(r->fill) ? QBrush(color(r->fill)) : QBrush(Qt::NoBrush));
            if (visibleColor(r->color)) {
                QPen pen(color(r->color));
                pen.setWidthF(r->width);
                p.setPen(pen);
            } else {
                p.setPen(Qt::NoPen);
            }
            switch (r->form) {
                case Shape::Form::Rectangle:
                    p.drawRect(r->rect);
                    break;
                case Shape::Form::RoundRect:
                    // Corner radii are 8 page units.
                    p.drawRoundedRect(r->rect, 8, 8);
                    break;
                case Shape::Form::Ellipse:
                    p.drawEllipse(r->rect);
                    break;
            }
            p.setBrush(Qt::NoBrush);
        } else if (auto* im = std::get_if<ImageItem>(&it)) {
            // A null image entry is skipped entirely, including its frame.
            const auto& img = report.images()[static_cast<size_t>(im->image)];
            if (!img) continue;
            // An empty source rectangle means the whole image.
            QRectF src = im->source.isEmpty() ? QRectF(img->rect()) : im->source;
            p.drawImage(im->rect, *img, src);
            if (visibleColor(im->frameColor)) {
                penIsText = false;
                p.setPen(color(im->frameColor));
                p.drawRect(im->rect);
            }
        }
    }
    // Drawn last so that no later fill can cover a frame.
    drawFrames(p, frames);
    p.restore();
}

QImage renderPageImage(const PreparedReport& report, int index, double dpi) {
    if (index < 0 || index >= report.pageCount()) return QImage();
    const PreparedPage& page = report.pages()[static_cast<size_t>(index)];
    // Example: an A4 page of 794 x 1123 units at 300 dpi gives a scale of 3.125 and a 2481 x 3509
    // px image. qMax keeps a zero-sized page a valid 1 x 1 image.
    const double scale = dpi / 96.0;
    QImage img(qMax(1, qRound(page.width * scale)), qMax(1, qRound(page.height * scale)),
               QImage::Format_RGB32);
    // The resolution is stored in the image so that viewers know its physical size: 300 dpi is
    // 11811 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // The format has no alpha, so the image is filled white to give blank areas the colour of
    // paper.
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    renderPage(report, index, p);
    p.end();
    return img;
}

OutputResult exportPdf(const PreparedReport& report, const QString& fileName,
                       const QString& title, const QString& subject) {
    OutputResult res;
    if (report.pageCount() == 0) {
        res.error = QStringLiteral("no pages to export");
        return res;
    }
    // Written to a temporary file beside the target and renamed over it when complete.
    auto write = [&](auto&& writer) {
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            res.error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
            return pdf::WriteStatus::Failed;
        }
        QString why;
        const pdf::WriteStatus status = writer(file, &why);
        if (status != pdf::WriteStatus::Written) {
            // cancelWriting makes sure a failed write never replaces the existing target.
            file.cancelWriting();
            res.error = QStringLiteral("cannot write %1: %2").arg(fileName, why);
            return status;
        }
        if (!file.commit()) {
            res.error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
            return pdf::WriteStatus::Failed;
        }
        return status;
    };
    pdf::WriteStatus status = write([&](QIODevice& out, QString* why) {
        return pdf::writePdf(report, out, title, why, subject);
    });
    // Only Unsupported triggers the retry through Qt; Failed returns with its error already set.
    if (status == pdf::WriteStatus::Unsupported) {
        // A font without TrueType outlines: Qt's PDF engine embeds it its own way.
        status = write([&](QIODevice& out, QString* why) {
            return pdf::writePdfThroughQt(report, out, title, why) ? pdf::WriteStatus::Written
                                                                   : pdf::WriteStatus::Failed;
        });
    }
    if (status != pdf::WriteStatus::Written) return res;
    // The error is cleared because a first attempt that returned Unsupported may have left a
    // message behind.
    res.error.clear();
    res.ok = true;
    res.files << fileName;
    return res;
}

OutputResult exportImages(const PreparedReport& report, const QString& fileName, double dpi,
                          int jpegQuality) {
    OutputResult res;
    if (report.pageCount() == 0) {
        res.error = QStringLiteral("no pages to export");
        return res;
    }
    const QFileInfo fi(fileName);
    QString suffix = fi.suffix().toLower();
    // The format is picked from the suffix in any letter case. Anything else, including no suffix,
    // gives PNG.
    QByteArray format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPEG"
                        : suffix == QLatin1String("bmp")                                  ? "BMP"
                        : suffix == QLatin1String("gif")                                  ? "GIF"
                                                                                          : "PNG";
    // Pages go one at a time, so a long report never holds every page image at once.
    for (int i = 0; i < report.pageCount(); ++i) {
        QString name = fileName;
        // The first page keeps the exact name, and later pages get _N before the suffix, so
        // report.PNG is followed by report_2.PNG. completeBaseName keeps earlier dots, so a.b.png
        // becomes a.b_2.png.
        if (i > 0) {
            const QString base = fi.completeBaseName() + QStringLiteral("_%1").arg(i + 1);
            name = fi.path() + QLatin1Char('/') + base +
                   (suffix.isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
        }
        QImage img = renderPageImage(report, i, dpi);
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            res.error = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
            for (const QString& f : res.files) QFile::remove(f);
            res.files.clear();
            return res;
        }
        QImageWriter w(&file, format);
        // The quality setting is applied only to JPEG output.
        if (format == "JPEG") w.setQuality(jpegQuality);
        QString why;
        // GIF goes through detail::writeGif instead of the QImageWriter, and its reason comes back
        // in why.
        const bool written = format == "GIF" ? detail::writeGif(img, file, &why) : w.write(img);
        if (format != "GIF") why = w.errorString();
        if (!written || !file.commit()) {
            // When the image itself was written, the failure came from commit, so the file's error
            // replaces the writer's.
            if (written) why = file.errorString();
            res.error = QStringLiteral("cannot write %1: %2").arg(name, why);
            // A half-written set of pages is no output: take back the pages already written.
            for (const QString& f : res.files) QFile::remove(f);
            res.files.clear();
            return res;
        }
        res.files << name;
    }
    res.ok = true;
    return res;
}

}  // namespace tiberlan::engine
