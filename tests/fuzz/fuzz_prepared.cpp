// libFuzzer target: any bytes as a saved prepared-pages file (export type 8, opened again in the
// preview). Whatever loads renders without reading or writing out of bounds.
#include <QBuffer>
#include <QByteArray>
#include <cstdint>

#include "engine/Prepared.h"
#include "engine/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    tiberlan::engine::PreparedReport pages;
    if (!pages.load(in)) return 0;
    for (int i = 0; i < pages.pageCount() && i < 2; ++i)
        (void)tiberlan::engine::renderPageImage(pages, i, 8.0);
    return 0;
}
