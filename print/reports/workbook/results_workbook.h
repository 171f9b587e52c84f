// The results workbook of a chromatogram (export type 7): passport, peaks per detector,
// identification, groups, the additional calculation and the chromatogram picture, one sheet
// each, written as .xlsx under the file name the workstation gave.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "reports/content/data_export.h"

namespace tiberlan::reports {

// Export type 7: the results workbook of the chromatogram; written to a temporary file in the
// target's folder and renamed into place; false with *error when it fails (old file whole).
// `picture` is the prepared chromatogram picture (may be null: no picture sheet content).
bool WriteResultsWorkbook(const DataExportInput& in, const QImage& picture, const QString& fileName,
                          QString* error);

// A table cell text read as a number: optional sign, digits with at most one `decimalSep`, an
// optional exponent; blanks around are ignored. Anything else ("nan", "inf", "0x10", "1 000",
// "-") is no number, and neither is a value out of the double range.
std::optional<double> ReadCellNumber(const QString& text, char decimalSep);

// What a cell of the additional-calculation table becomes in the workbook.
struct AddCalcCellValue {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0;
    QString text;
};
// A number when the text, with "±" as a blank, trimmed, and with both "," and "." taken as the
// decimal separator, reads as one, unless the text holds two or more date separators; "-" and
// "+" alone stay empty; anything else is the text as it stands.
AddCalcCellValue AddCalcCell(const QString& text, const FormatSettings& fmt);
// The date separator of the short date pattern: its first character that is not part of a
// field or a quote ("." when there is none).
QChar DateSeparator(const FormatSettings& fmt);

}  // namespace tiberlan::reports
