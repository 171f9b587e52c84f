// The export filters beyond PDF and page images, and what they share.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "engine/Export.h"

class QIODevice;

namespace tiberlan::engine::detail {

// Writes `data` to a temporary file beside `fileName` and renames it into place.
bool writeFileAtomically(const QString& fileName, const QByteArray& data, QString* error);

// Document bytes of each format (the filters write them with writeFileAtomically).
QByteArray rtfDocument(const PreparedReport& r);
QByteArray htmlDocument(const PreparedReport& r);
QByteArray spreadsheetXml(const PreparedReport& r);
bool odtDocument(const PreparedReport& r, QByteArray* out, QString* error);
bool odsDocument(const PreparedReport& r, QByteArray* out, QString* error);
bool biffWorkbook(const PreparedReport& r, QByteArray* out, QString* error);

// A GIF of one image (256-colour palette).
bool writeGif(const QImage& image, QIODevice& out, QString* error);
// All pages in one multi-page TIFF (one directory per page, LZW).
bool writeTiff(const PreparedReport& r, const QString& fileName, QString* error);

// The spreadsheet application used for .xls: "soffice" on PATH (empty when absent).
QString spreadsheetApplication();
bool convertWithSpreadsheetApplication(const QString& app, const QByteArray& ods,
                                       const QString& fileName, QString* error);

std::vector<std::unique_ptr<ExportFilter>> extraFilters();

}  // namespace tiberlan::engine::detail
