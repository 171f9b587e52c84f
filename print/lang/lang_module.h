#pragma once
// TLangModule: reads the workstation's language once at start and applies it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace tiberlan::lang {

// The report engine's own texts (preview, printing, export dialogs, designer) of the current
// language, by name. The language module fills it; the engine asks for a text by name and gives
// its own wording when a name is missing.
class EngineTexts {
  public:
    static EngineTexts& instance();
    void clear();
    // Adds the strings of an XML text
    //   <Resources CodePage="..."><StrRes Name="..." Text="..."/>...</Resources>
    // A later string of the same name replaces an earlier one. False when the text is not
    // well-formed or has another root (nothing is added then).
    bool addXml(const QByteArray& xml);
    QString text(const QString& name, const QString& fallback = {}) const;
    bool contains(const QString& name) const { return strings_.contains(name); }
    qsizetype size() const { return strings_.size(); }
    // Called after every change, so an engine already set up can refresh its wording.
    void setChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

  private:
    QHash<QString, QString> strings_;
    std::function<void()> changed_;
};

// The engine-text resource of a language (1 Russian, 2 English, 3 Spanish), as stored.
QByteArray engineResource(int langCode);

// Qt's own dialogs and buttons (file dialog, printer dialog, Yes/No) in the language: the
// translations Debian ships (qt6-translations-l10n). English, or a language whose file is
// missing, leaves Qt's English. Loaded only where a window is about to be shown, as loading
// costs a job that only exports. Returns whether a translation is in place.
bool installQtTranslations(int langCode);

}  // namespace tiberlan::lang

class TLangModule {
  public:
    // Creating the module reads and applies the language (LangCode 1, ReadFromReg,
    // ReloadLanguage).
    TLangModule();
    ~TLangModule();

    // HKEY_CURRENT_USER "Software\Orvessa\TiberlanWin" value "Lang", else the same under
    // HKEY_LOCAL_MACHINE; only read, never created. A missing value or an error leaves 1.
    void ReadFromReg();
    // Keeps LangCode within 1..3 (else 1), loads the three engine-text resources and hands the
    // current one to the engine's text table.
    void ReloadLanguage();

    int LangCode = 1;  // 1 Russian, 2 English, 3 Spanish
    QByteArray RusFrc;
    QByteArray EngFrc;
    QByteArray SpanishFrc;
    // The active language of the window-caption dispatcher (follows LangCode).
    int ActiveLanguage = 1;
};

extern TLangModule* LangModule;
