/*
 * Loads the language setting and the text tables of the print program. TLangModule reads the
 * language number from the workstation's registry key, keeps it within 1..3 and fills the shared
 * EngineTexts table from that language's built-in XML resource. EngineTexts keeps one name-to-text
 * hash for the process and calls its handler after each clear and each successful add.
 * installQtTranslations holds at most one Qt translator in static state and swaps it when the
 * language changes.
 */
#include "lang/lang_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QXmlStreamReader>
#include <memory>

#include "platform/registry.h"

TLangModule* LangModule = nullptr;

namespace tiberlan::lang {

EngineTexts& EngineTexts::instance() {
    static EngineTexts texts;
    return texts;
}

void EngineTexts::clear() {
    strings_.clear();
    if (changed_) changed_();
}

bool EngineTexts::addXml(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QHash<QString, QString> found;
    bool root = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (!root) {
            // The first element must be the Resources root; any other root rejects the whole text.
            if (r.name() != QLatin1String("Resources")) return false;
            root = true;
        } else if (r.name() == QLatin1String("StrRes")) {
            const auto a = r.attributes();
            const QString name = a.value(QLatin1String("Name")).toString();
            if (!name.isEmpty()) found.insert(name, a.value(QLatin1String("Text")).toString());
        }
    }
    if (r.hasError() || !root) return false;
    // Strings are gathered apart and merged only after the whole text parsed cleanly, so a broken
    // text adds nothing; an empty text has no root and gives false.
    for (auto it = found.cbegin(); it != found.cend(); ++it) strings_.insert(it.key(), it.value());
    if (changed_) changed_();
    return true;
}

QString EngineTexts::text(const QString& name, const QString& fallback) const {
    return strings_.value(name, fallback);
}

QByteArray engineResource(int langCode) {
    const char* path = langCode == 2   ? ":/tiberlan/lang/engine_eng.xml"
                       : langCode == 3 ? ":/tiberlan/lang/engine_spa.xml"
                                       : ":/tiberlan/lang/engine_rus.xml";
    QFile f(QString::fromLatin1(path));
    // A resource that cannot be opened yields an empty array, which addXml rejects, leaving the
    // engine its own wording.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool installQtTranslations(int langCode) {
    static std::unique_ptr<QTranslator> installed;
    // English needs no translator, so the starting state counts as English being in place: a first
    // call with 2 returns false and loads nothing.
    static int installedCode = 2;
    if (langCode < 1 || langCode > 3) langCode = 1;
    if (langCode == installedCode && (installed || langCode == 2)) return langCode != 2;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // The code is recorded before loading. If the load fails, nothing is installed, and a later
    // call with the same code tries again because no translator is held.
    installedCode = langCode;
    if (langCode == 2) return false;
    auto t = std::make_unique<QTranslator>();
    const QLocale locale(langCode == 1 ? QLocale::Russian : QLocale::Spanish);
    if (!t->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(t.get());
    installed = std::move(t);
    return true;
}

}  // namespace tiberlan::lang

using tiberlan::platform::Registry;
using tiberlan::platform::RegistryRoot;

TLangModule::TLangModule() {
    LangCode = 1;
    ReadFromReg();
    ReloadLanguage();
}

TLangModule::~TLangModule() {
    if (LangModule == this) LangModule = nullptr;
}

void TLangModule::ReadFromReg() {
    static const QString key = QStringLiteral("Software\\Orvessa\\TiberlanWin");
    static const QString value = QStringLiteral("Lang");
    // The workstation keeps the setting; it is read here and never written.
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        Registry reg(root);
        if (!reg.keyExists(key) || !reg.openKey(key, false)) continue;
        if (reg.failed()) {
            LangCode = 1;
            return;
        }
        if (!reg.valueExists(value)) continue;
        const auto v = reg.readInteger(value);
        // A value that is not a number is a read error: Russian.
        LangCode = v.value_or(1);
        return;
    }
}

void TLangModule::ReloadLanguage() {
    if (LangCode < 1 || LangCode > 3) LangCode = 1;
    ActiveLanguage = LangCode;
    RusFrc = tiberlan::lang::engineResource(1);
    EngFrc = tiberlan::lang::engineResource(2);
    SpanishFrc = tiberlan::lang::engineResource(3);
    auto& texts = tiberlan::lang::EngineTexts::instance();
    texts.clear();
    texts.addXml(LangCode == 2 ? EngFrc : LangCode == 3 ? SpanishFrc : RusFrc);
}
