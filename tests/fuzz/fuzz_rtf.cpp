// libFuzzer target: any bytes as the rich text of a title or closing block (a user's RTF file):
// read into paragraphs or shown as plain text, never a crash.
#include <QByteArray>
#include <cstdint>

#include "rich/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tiberlan::engine;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    detail::RichDocument doc;
    QString error;
    (void)detail::parseRtf(bytes, FontSpec{}, kBlack, &doc, &error);
    RichText rt;
    rt.loadFromData(bytes);
    (void)detail::readRichText(rt).text();
    return 0;
}
