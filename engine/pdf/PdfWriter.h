// The engine's PDF writer: prepared pages straight into PDF objects, fonts embedded as subsets
// with ToUnicode maps, frames and shapes as vector paths, pictures as image objects.
// Qt's PDF engine is kept as the reference writer and the fallback for fonts this writer cannot
// embed (fonts without TrueType outlines).
#pragma once

#include <QString>

class QIODevice;

namespace tiberlan::engine {

class PreparedReport;

namespace pdf {

enum class WriteStatus { Written, Failed, Unsupported };

// Writes every page of `report` to `out`. Unsupported: a font cannot be embedded by this
// writer; nothing usable was written and the caller writes through Qt instead.
WriteStatus writePdf(const PreparedReport& report, QIODevice& out, const QString& title,
                     QString* error, const QString& subject = QString());

// The same pages through Qt's PDF engine (QPdfWriter).
bool writePdfThroughQt(const PreparedReport& report, QIODevice& out, const QString& title,
                       QString* error);

}  // namespace pdf
}  // namespace tiberlan::engine
