// libFuzzer target: any bytes as a report definition file (a user's template). A definition
// that loads saves and loads again, and can be prepared without data.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/Report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tiberlan::engine::Report report;
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!report.loadFromData(xml)) return 0;
    tiberlan::engine::Report again;
    QString error;
    if (!again.loadFromData(report.saveToData(), &error)) {
        std::fprintf(stderr, "fuzz_definition: saved definition refused: %s\n",
                     qPrintable(error));
        std::abort();
    }
    report.maxPages = 5;
    (void)report.prepare();
    return 0;
}
