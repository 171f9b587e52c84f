// The text data exports of the chromatogram report: the text report (export types 9 and 10),
// the protocol text (type 12) and the semicolon-separated values (type 13). Each is a pure
// function of its input and returns the file's bytes; the caller writes them (temporary file and
// rename) and reports failures. Lines end with CR LF; characters the code page cannot hold
// become '?'.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "reports/content/data_export.h"

namespace tiberlan::reports {

// Export types 9 and 10: the text report, in the ANSI code page or, with `oem`, converted from
// it to the OEM code page.
QByteArray TextReport(const DataExportInput& in, bool oem);
// Export type 12: the protocol text, OEM code page. Numbers and dates use "." and "/" whatever
// the program's format settings say; nothing process-wide is changed.
QByteArray ProtocolText(const DataExportInput& in);
// Export type 13: semicolon-separated values, ANSI code page.
QByteArray SemicolonValues(const DataExportInput& in);

// ---- building blocks, shared by the three exports and open to tests ----

// A text-report field of `width` characters followed by its two separating blanks: the text
// without leading and trailing blanks and control characters, then width - length + 1 blanks
// when shorter, its first `width` characters when longer, nothing more when exactly as long.
QString TextField(const QString& text, int width);
// Width of a table column from its setting: rounded halves to even; a negative or NaN setting
// gives 0, and anything above kMaxTextFieldWidth gives that, so a corrupt setting can neither
// overflow the conversion nor blow a line up to gigabytes.
inline constexpr int kMaxTextFieldWidth = 255;
int TextFieldWidth(double setting);

// A semicolon-separated field with its ";": control characters removed, and a text holding
// ";" or a double quote enclosed in double quotes with every double quote doubled.
QString CsvField(const QString& text);

// A protocol line of 56 characters: shorter texts are filled with blanks; a longer one keeps its
// first 56 characters, and the rest follows on a continuation line after eight blanks.
QStringList ProtocolPadded(const QString& text);

}  // namespace tiberlan::reports
