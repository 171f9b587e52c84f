/*
 * Sets the program-wide ANSI and OEM pages to CP1251 and CP866, then lets each setting that names
 * a known page replace its default. Text crosses between Qt and records as UTF-8 std::string.
 */
#include "platform/code_pages.h"

#include "platform/registry.h"
#include "records/text.h"

namespace tiberlan::platform {

void applyCodePageSettings() {
    namespace r = tiberlan::records;
    r::setAnsiCodePage(r::CodePage::CP1251);
    r::setOemCodePage(r::CodePage::CP866);
    Registry reg(RegistryRoot::CurrentUser);
    // No settings key: both defaults stay.
    if (!reg.openKey(QString::fromLatin1(kSettingsKey), false)) return;
    if (auto cp = r::codePageFromName(reg.readString(QStringLiteral("AnsiCodePage")).toStdString()))
        r::setAnsiCodePage(*cp);
    if (auto cp = r::codePageFromName(reg.readString(QStringLiteral("OemCodePage")).toStdString()))
        r::setOemCodePage(*cp);
}

QString fromAnsi(std::string_view bytes) {
    return QString::fromStdString(tiberlan::records::fromAnsi(bytes));
}

std::string toAnsi(const QString& text) {
    return tiberlan::records::toAnsi(text.toStdString());
}

}  // namespace tiberlan::platform
