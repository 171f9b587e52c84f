/*
 * Loads and stores the protocol window's texts, accreditation lines and dates under one registry
 * key of the current user, each value named after its control plus a part. load starts from the
 * defaults and overwrites only what the key holds, so a missing key or value keeps its default;
 * save writes every field, filling gaps through text and date.
 */
#include "ui/benzin_settings.h"

#include "platform/registry.h"

namespace tiberlan::ui {

namespace {

// Dates are stored as their day number since 30 December 1899, the form of the workstation's
// date values.
const QDate kDayZero(1899, 12, 30);

// Builds a value name such as "ProbeDate.Date" or "OrgName.Text" from a control and its part.
QString name(const char* field, const char* part) {
    return QString::fromLatin1(field) + QLatin1Char('.') + QLatin1String(part);
}

}  // namespace

QString TBenzinSettings::text(const char* field) const {
    const auto it = texts.find(QString::fromLatin1(field));
    return it == texts.end() ? QString() : it->second;
}

BenzinDate TBenzinSettings::date(const char* field) const {
    const auto it = dates.find(QString::fromLatin1(field));
    return it == dates.end() ? BenzinDate{QDate::currentDate(), false} : it->second;
}

TBenzinSettings TBenzinSettings::load() {
    TBenzinSettings s;
    platform::Registry reg;
    if (!reg.openKey(QString::fromLatin1(kBenzinFormKey), false)) return s;
    for (const char* f : kBenzinTextFields)
        if (reg.valueExists(name(f, "Text")))
            s.texts[QString::fromLatin1(f)] = reg.readString(name(f, "Text"));
    if (reg.valueExists(QStringLiteral("Accreditation.Lines"))) {
        const QString lines = reg.readString(QStringLiteral("Accreditation.Lines"));
        // An empty stored string gives no lines at all, where splitting it would give one empty
        // line.
        s.accreditation = lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
    }
    for (const char* f : kBenzinDateFields) {
        if (!reg.valueExists(name(f, "Date"))) continue;
        bool ok = false;
        // A value that does not parse, or gives an invalid date, falls back to today; a missing
        // Checked value reads as unchecked.
        const qint64 day = reg.readString(name(f, "Date")).toLongLong(&ok);
        const QDate d = kDayZero.addDays(day);
        BenzinDate bd{ok && d.isValid() ? d : QDate::currentDate(),
                      reg.readInteger(name(f, "Checked")).value_or(0) != 0};
        s.dates[QString::fromLatin1(f)] = bd;
    }
    reg.closeKey();
    return s;
}

bool TBenzinSettings::save() const {
    platform::Registry reg;
    if (!reg.openKey(QString::fromLatin1(kBenzinFormKey), true)) return false;
    // Missing texts are written empty and missing dates as today, so every field exists in the key
    // afterwards.
    for (const char* f : kBenzinTextFields) reg.writeString(name(f, "Text"), text(f));
    reg.writeString(QStringLiteral("Accreditation.Lines"), accreditation.join(QLatin1Char('\n')));
    for (const char* f : kBenzinDateFields) {
        const BenzinDate d = date(f);
        reg.writeString(name(f, "Date"), QString::number(kDayZero.daysTo(d.date)));
        reg.writeInteger(name(f, "Checked"), d.checked ? 1 : 0);
    }
    const bool failed = reg.failed();
    reg.closeKey();
    return !failed;
}

}  // namespace tiberlan::ui
