// Export filters: a registry the preview lists and the program calls by id.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace tiberlan::engine {

class PreparedReport;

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
    // The process-wide registry, holding the built-in filters (PDF, BMP, JPEG, PNG).
    static ExportRegistry& instance();
    void add(std::unique_ptr<ExportFilter> filter);  // replaces a filter with the same id
    bool remove(const QString& id);
    const ExportFilter* find(const QString& id) const;
    std::vector<const ExportFilter*> filters() const;

  private:
    ExportRegistry();
    std::vector<std::unique_ptr<ExportFilter>> filters_;
};

}  // namespace tiberlan::engine
