// Reading and writing the XML definition format (see FORMAT.md).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "engine/Model.h"

namespace tiberlan::engine::xml {

// Limits for outside files.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxElements = 500000;
constexpr int kMaxDepth = 64;
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

// Parses a definition; on error returns null and sets *error to "line N: problem".
std::unique_ptr<Definition> readDefinition(const QByteArray& data, QString* error);
QByteArray writeDefinition(const Definition& def);

// Objects and bands (with everything inside) as a document of their own: the designer's
// clipboard. Reading gives them back unattached; an error gives nothing and sets *error.
QByteArray writeFragment(const std::vector<const Object*>& objects);
std::vector<std::unique_ptr<Object>> readFragment(const QByteArray& data, QString* error);

QString colorToText(uint32_t argb);
bool colorFromText(const QString& text, uint32_t* argb);

}  // namespace tiberlan::engine::xml
