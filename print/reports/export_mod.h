#pragma once
// TExportMod, the export-filter module: the report engine's filters the program and the preview
// window use. Created at program start, before the report module.
#include <QString>

namespace tiberlan::engine {
class ExportFilter;
}

class TExportMod {
  public:
    // DataModuleCreate: the XLS filter, which drives a spreadsheet application, is removed when
    // no such application is installed, so that the preview does not offer it.
    TExportMod();
    TExportMod(const TExportMod&) = delete;
    TExportMod& operator=(const TExportMod&) = delete;

    // The filter of a component name ("RTFExport", "XMLExport", "XLSExport", "TIFFExport",
    // "JPEGExport", "PDFExport", "BMPExport", "HTMLExport", "GIFExport", "BIFFExport",
    // "ODTExport", "ODSExport"); null when the module does not hold it.
    const tiberlan::engine::ExportFilter* filter(const QString& componentName) const;
};

extern TExportMod* ExportMod;
