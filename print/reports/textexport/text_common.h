// What the text exports share: the header lines, the file's line breaks and code pages, and the
// bounds of the loaded tables.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/content/data_export.h"

namespace tiberlan::reports::textexport {

// The language line of a bilingual text for the export's language.
inline QString lang(const DataExportInput& in, const char* bilingual) {
    return LangLine(bilingual, in.lang);
}

// One header line: label (current language) and value.
struct HeaderLine {
    QString label;
    QString value;
};
// The header lines of the text report; `values` gives the form of the semicolon-separated
// values (date and time in one line, the sample name on one line).
std::vector<HeaderLine> HeaderLines(const DataExportInput& in, bool values);

// Peaks loaded in the peak list: the header's count, never more than the list holds.
int LoadedPeaks(const TChromModule& chrom);
// Detectors in the detector table.
int DetectorCount(const TChromModule& chrom);

// The switched-on columns of a table (numbered from 1) with their text-report widths: 5 for
// column 1, the rounded width setting for the others.
struct TableColumn {
    int col = 0;
    int width = 0;
};
enum class Table { Peaks, Ident, Groups };
std::vector<TableColumn> TableColumns(const INFORM_PRINT& pi, Table table);
// One line of a table: the text of every switched-on column as a fixed-width field or as a
// semicolon-separated one.
enum class FieldKind { Text, Values };
QString TableLine(const std::vector<TableColumn>& cols, FieldKind kind,
                  const std::function<QString(int)>& text);

// The date-time text of the platform: short date, and the long time unless it is midnight.
QString SystemDateTimeText(double dayCount, const FormatSettings& fmt);

// The file: every line followed by CR LF (breaks inside a line become CR LF too), encoded.
QByteArray AnsiFile(const QStringList& lines);
// The same converted from the ANSI to the OEM code page, as the platform's conversion does: a
// character that the ANSI code page lacks is '?' already.
QByteArray OemFile(const QStringList& lines);

}  // namespace tiberlan::reports::textexport
