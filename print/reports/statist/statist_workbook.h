// The statistics workbook: what export mode writes instead of printing the statistics report.
// A header sheet, then one sheet per printed parameter with its values, the chromatogram file
// names and, when asked, the results of the series.
#pragma once

#include <QString>

#include "records/print.h"

namespace tiberlan::reports::statist {

// Writes the workbook of `s` in language `lang` (1 Russian, 2 English) to `fileName`, through a
// temporary file in its folder: false with *error when it fails, and the old file stays whole.
bool WriteStatistWorkbook(const INFORM_STATIC_PRINT& s, int lang, const QString& fileName,
                          QString* error);

// A caption of the header sheet whose English line may be empty: that empty line is what the
// English workbook shows (unlike LangLine, which falls back to the Russian line).
QString HeaderCaption(const char* bilingualUtf8, int lang);

}  // namespace tiberlan::reports::statist
