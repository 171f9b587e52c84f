/*
 * Keeps one process-wide registry of export filters keyed by id and exports a prepared report
 * through the filter chosen by id. The registry is filled on first use with a PDF filter and four
 * picture filters, followed by whatever detail::extraFilters returns. Adding a filter whose id is
 * already present replaces the old one. exportReport looks the filter up, optionally asks for the
 * file name in a save dialog, and hands the report to the filter's exportTo.
 */
#include "engine/Export.h"

#include <QFileDialog>
#include <QFileInfo>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "export/Filters.h"

namespace tiberlan::engine {

namespace {

class PdfFilter : public ExportFilter {
  public:
    QString id() const override { return QStringLiteral("pdf"); }
    QString title() const override { return QStringLiteral("PDF file"); }
    QString fileFilter() const override { return QStringLiteral("PDF (*.pdf)"); }
    QString defaultSuffix() const override { return QStringLiteral("pdf"); }
    // The error text is written only on failure, and only when the caller passed a pointer.
    bool exportTo(const PreparedReport& r, const QString& file, QString* error) const override {
        OutputResult res = exportPdf(r, file);
        if (!res.ok && error) *error = res.error;
        return res.ok;
    }
};

// One class serves every picture format; the three values given at construction set the id, the
// title, and the extension used both in the dialog filter and for the file name.
class ImageFilter : public ExportFilter {
  public:
    ImageFilter(QString id, QString title, QString suffix)
        : id_(id), title_(title), suffix_(suffix) {}
    QString id() const override { return id_; }
    QString title() const override { return title_; }
    QString fileFilter() const override {
        return title_ + QStringLiteral(" (*.") + suffix_ + QLatin1Char(')');
    }
    QString defaultSuffix() const override { return suffix_; }
    bool exportTo(const PreparedReport& r, const QString& file, QString* error) const override {
        // The files carry this format's extension: another picture extension given with the
        // name is replaced ("x.png" gives "x.jpg", not "x.png.jpg").
        QString name = file;
        const QFileInfo info(file);
        const QString given = info.suffix().toLower();
        // The "jpeg" filter uses the "jpg" extension, so a name that already ends in ".jpeg" is
        // also kept as it is.
        const bool own = given == suffix_ || (suffix_ == QLatin1String("jpg") &&
                                              given == QLatin1String("jpeg"));
        if (!own) {
            static const QStringList pictures = {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff"};
            // Only a known picture extension is removed. For example "report.v2" becomes
            // "report.v2.png", and "x" with no extension becomes "x.png".
            if (pictures.contains(given)) name.chop(given.size() + 1);
            name += QLatin1Char('.') + suffix_;
        }
        OutputResult res = exportImages(r, name);
        if (!res.ok && error) *error = res.error;
        return res.ok;
    }

  private:
    QString id_, title_, suffix_;
};

}  // namespace

// Registration order sets the order that filters() reports. The extra filters come last, and any
// of them whose id matches a built-in replaces it.
ExportRegistry::ExportRegistry() {
    add(std::make_unique<PdfFilter>());
    add(std::make_unique<ImageFilter>(QStringLiteral("bmp"), QStringLiteral("BMP image"),
                                      QStringLiteral("bmp")));
    add(std::make_unique<ImageFilter>(QStringLiteral("jpeg"), QStringLiteral("JPEG image"),
                                      QStringLiteral("jpg")));
    add(std::make_unique<ImageFilter>(QStringLiteral("png"), QStringLiteral("PNG image"),
                                      QStringLiteral("png")));
    add(std::make_unique<ImageFilter>(QStringLiteral("gif"), QStringLiteral("GIF image"),
                                      QStringLiteral("gif")));
    for (auto& f : detail::extraFilters()) add(std::move(f));
}

// Created on the first call, so the extra filters are collected at that moment and not before.
ExportRegistry& ExportRegistry::instance() {
    static ExportRegistry registry;
    return registry;
}

// Because of the remove, ids stay unique. A replacement goes to the end of the list, so a replaced
// filter moves to the end of filters(), and pointers to the old filter no longer point to a live
// object.
void ExportRegistry::add(std::unique_ptr<ExportFilter> filter) {
    remove(filter->id());
    filters_.push_back(std::move(filter));
}

// Erases only the first filter with this id, which is enough because add keeps ids unique. Returns
// false when no filter has the id.
bool ExportRegistry::remove(const QString& id) {
    for (auto it = filters_.begin(); it != filters_.end(); ++it) {
        if ((*it)->id() == id) {
            filters_.erase(it);
            return true;
        }
    }
    return false;
}

const ExportFilter* ExportRegistry::find(const QString& id) const {
    for (const auto& f : filters_)
        if (f->id() == id) return f.get();
    return nullptr;
}

// The pointers are not owned by the caller; each is valid only while the registry still holds that
// filter.
std::vector<const ExportFilter*> ExportRegistry::filters() const {
    std::vector<const ExportFilter*> out;
    for (const auto& f : filters_) out.push_back(f.get());
    return out;
}

// Returns false in three cases: the id is unknown, the dialog was cancelled, or no file name is
// known. Otherwise it returns the filter's result.
bool exportReport(const PreparedReport& report, const QString& filterId, const QString& fileName,
                  bool showDialog, QString* error, QWidget* dialogParent) {
    QString ignored;
    // err refers either to the caller's string or to a local one, so the steps below can write the
    // error without checking for null. It is cleared first, so success and cancelling both leave
    // it empty.
    QString& err = error ? *error : ignored;
    err.clear();
    const ExportFilter* filter = ExportRegistry::instance().find(filterId);
    if (!filter) {
        err = QStringLiteral("no export filter \"%1\"").arg(filterId);
        return false;
    }
    QString target = fileName;
    if (showDialog) {
        // The dialog opens on the name given and offers only this filter's file type.
        target = QFileDialog::getSaveFileName(dialogParent, filter->title(), fileName,
                                              filter->fileFilter());
        if (target.isEmpty()) return false;  // cancelled: not an error
    }
    // Without a dialog, an empty file name is reported as an error and not treated as a cancel.
    if (target.isEmpty()) {
        err = QStringLiteral("no file name for the export");
        return false;
    }
    return filter->exportTo(report, target, &err);
}

}  // namespace tiberlan::engine
