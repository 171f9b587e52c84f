/*
 * Builds a zip archive entirely in memory from a list of named byte blobs and hands back the
 * archive bytes. An empty buffer source is opened as a truncated archive, and each entry is added
 * as a buffer source that points at the entry's own data, either deflated or stored. zip_close
 * writes everything into the buffer source, which is then reopened and read back whole into a
 * QByteArray. On any failure it returns false, sets the message when error is non-null, and leaves
 * out unchanged.
 */
#include "export/Zip.h"

#include <zip.h>

namespace tiberlan::engine::detail {

bool zipArchive(const std::vector<ZipEntry>& entries, QByteArray* out, QString* error) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        if (error) *error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    // The extra reference lets buffer survive zip_close, which drops the archive's own reference;
    // the final zip_source_free releases this kept reference.
    zip_source_keep(buffer);  // read back after the archive is closed
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    // Releases the kept buffer reference and the error struct and always yields false; every
    // caller discards an open archive before calling it.
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("zip: ") + why;
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return false;
    };
    if (!za) {
        zip_source_free(buffer);
        return fail(QString::fromUtf8(zip_error_strerror(&ze)));
    }
    for (const ZipEntry& e : entries) {
        // The archive copies nothing until zip_close, so the data must outlive it: it does.
        zip_source_t* s =
            zip_source_buffer(za, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
        if (!s) {
            zip_discard(za);
            return fail(QString::fromUtf8(zip_strerror(za)));
        }
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            return fail(why);
        }
        // Entries with compress false are stored uncompressed and all others are deflated; the
        // call's result is not checked.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx),
                                 e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // The entry data is read and the archive bytes are written into buffer only at this point.
    if (zip_close(za) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        return fail(why);
    }
    QByteArray data;
    // The archive's size is found by seeking to the end, and then the whole archive is read from
    // the start in one call.
    if (zip_source_open(buffer) < 0) return fail(QStringLiteral("cannot read the archive back"));
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    data.resize(static_cast<qsizetype>(size));
    const zip_int64_t got = zip_source_read(buffer, data.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&ze);
    // A read shorter than the reported size is a failure, and out is left untouched.
    if (got != size) {
        if (error) *error = QStringLiteral("zip: short read");
        return false;
    }
    *out = data;
    return true;
}

}  // namespace tiberlan::engine::detail
