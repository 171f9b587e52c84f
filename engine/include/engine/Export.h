// Export filters: a registry the preview lists and the program calls by id.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace tiberlan::engine {

class PreparedReport;
class ExportFilter;

class ExportFilter {
  public:
    virtual ~ExportFilter() = default;
    virtual QString id() const = 0;          // "pdf", "bmp", ...
    virtual QString title() const = 0;       // menu text
    virtual QString fileFilter() const = 0;  // "PDF (*.pdf)"
    virtual QString defaultSuffix() const = 0;
    // Writes through a temporary file; on failure returns false with *error set and no file left.
    virtual bool exportTo(const PreparedReport& report, const QString& fileName,
                          QString* error) const = 0;
};

class ExportRegistry {
  public:
    // The process-wide registry, holding the built-in filters: "pdf", "bmp", "jpeg", "png",
    // "gif", "tiff", "rtf", "html", "xml" (spreadsheet XML), "odt", "ods", "biff" (BIFF8 .xls)
    // and, only when the spreadsheet application is installed, "xls".
    static ExportRegistry& instance();
    void add(std::unique_ptr<ExportFilter> filter);  // replaces a filter with the same id
    bool remove(const QString& id);
    const ExportFilter* find(const QString& id) const;
    std::vector<const ExportFilter*> filters() const;

  private:
    ExportRegistry();
    std::vector<std::unique_ptr<ExportFilter>> filters_;
};

// Exports through the registered filter `filterId` (file name, show-dialog flag): with showDialog
// the user picks the file, starting from `fileName` (cancel: false with an empty *error).
// An unknown filter or a failed write: false with *error set; no partial file is left.
// The XLS filter drives a spreadsheet application: LibreOffice's "soffice" found on PATH.
bool spreadsheetApplicationAvailable();
// What to tell the user when the XLS export is asked for without it (two language lines).
inline constexpr char kXlsUnavailableMessage[] =
    "XLS OLE экспорт без Microsoft Excel не может быть выполнен!\r\n"
    "XLS OLE export without Microsoft Excel not work!";

bool exportReport(const PreparedReport& report, const QString& filterId, const QString& fileName,
                  bool showDialog, QString* error, QWidget* dialogParent = nullptr);

}  // namespace tiberlan::engine
