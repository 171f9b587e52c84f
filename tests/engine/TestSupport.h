// Shared helpers for the engine tests.
#pragma once

#include <QApplication>
#include <QRectF>
#include <QString>

#include "engine/Prepared.h"
#include "engine/Report.h"

namespace enginetest {

// The engine measures text with Qt's font system, which needs an application object.
inline void ensureApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "engine-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct Found {
    int page = -1;
    QRectF rect;
};

// Every placement of a text, in page order.
inline std::vector<Found> findAll(const tiberlan::engine::PreparedReport& r, const QString& text) {
    std::vector<Found> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const auto& it : r.pages()[static_cast<size_t>(p)].items)
            if (auto* t = std::get_if<tiberlan::engine::TextItem>(&it))
                if (t->text == text) out.push_back({p, t->rect});
    return out;
}

inline int countText(const tiberlan::engine::PreparedReport& r, const QString& text) {
    return static_cast<int>(findAll(r, text).size());
}

// All texts of the report joined by '|', pages separated by '#'.
inline QString allTexts(const tiberlan::engine::PreparedReport& r) {
    QStringList pages;
    for (int p = 0; p < r.pageCount(); ++p) pages << r.pageTexts(p).join(QLatin1Char('|'));
    return pages.join(QLatin1Char('#'));
}

inline bool load(tiberlan::engine::Report& rep, const QByteArray& xml) {
    QString err;
    const bool ok = rep.loadFromData(xml, &err);
    if (!ok) qWarning("definition: %s", qPrintable(err));
    return ok;
}

}  // namespace enginetest
