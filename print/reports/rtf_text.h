#pragma once
// Plain text of a rich-text (RTF) block, for the report's title and closing blocks until the
// report engine shows rich text itself. Text that does not start with "{\rtf" is taken as plain
// text. Malformed input never fails: what can be read is kept.
#include <QByteArray>
#include <QString>

namespace tiberlan::reports {

// `bytes` is the file content; 8-bit characters (\'hh and plain bytes) are decoded from the
// ANSI code page.
QString rtfToPlainText(const QByteArray& bytes);

// The largest title or closing block file that is read (larger files are refused).
inline constexpr qint64 kMaxRichTextFile = 4 * 1024 * 1024;

}  // namespace tiberlan::reports
