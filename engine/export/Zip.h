// A zip archive in memory (libzip), for the OpenDocument formats.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tiberlan::engine::detail {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool compress = true;  // false: stored (the OpenDocument "mimetype" entry)
};

bool zipArchive(const std::vector<ZipEntry>& entries, QByteArray* out, QString* error);

}  // namespace tiberlan::engine::detail
