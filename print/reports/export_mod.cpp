/*
 * Looks up the report engine's export filters by the module's component names and, when the module
 * is built, drops the "xls" filter from the engine's shared registry if no spreadsheet application
 * is available.
 */
#include "reports/export_mod.h"

#include <utility>

#include "engine/Export.h"

TExportMod* ExportMod = nullptr;

namespace {
// Component names of the module and the engine's filter ids.
constexpr std::pair<const char*, const char*> kFilters[] = {
    {"RTFExport", "rtf"},   {"XMLExport", "xml"},   {"XLSExport", "xls"},   {"TIFFExport", "tiff"},
    {"JPEGExport", "jpeg"}, {"PDFExport", "pdf"},   {"BMPExport", "bmp"},   {"HTMLExport", "html"},
    {"GIFExport", "gif"},   {"BIFFExport", "biff"}, {"ODTExport", "odt"},   {"ODSExport", "ods"},
};
}  // namespace

TExportMod::TExportMod() {
    auto& registry = tiberlan::engine::ExportRegistry::instance();
    if (!tiberlan::engine::spreadsheetApplicationAvailable()) registry.remove(QStringLiteral("xls"));
}

const tiberlan::engine::ExportFilter* TExportMod::filter(const QString& componentName) const {
    // A linear search over the twelve pairs; a name missing from the table gives null without
    // consulting the registry.
    for (const auto& [name, id] : kFilters)
        if (componentName == QLatin1String(name))
            return tiberlan::engine::ExportRegistry::instance().find(QString::fromLatin1(id));
    return nullptr;
}
