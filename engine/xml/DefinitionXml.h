// Reading and writing the XML definition format (see FORMAT.md).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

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

QString colorToText(uint32_t argb);
bool colorFromText(const QString& text, uint32_t* argb);

}  // namespace tiberlan::engine::xml
