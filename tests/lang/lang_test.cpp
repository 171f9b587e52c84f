// Language of the program: line selection, the language setting, the engine's texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "lang/lang_module.h"
#include "lang/lang_text.h"

TEST(LangText, ChoosesTheLineOfTheLanguage) {
    struct Case {
        int index;
        const char* text;
        const char* expected;
        int indexAfter;
    } cases[] = {
        {1, "Да\r\nYes", "Да", 1},
        {2, "Да\r\nYes", "Yes", 2},
        {3, "Да\r\nYes", "Да", 3},  // no Spanish line: the first
        {3, "a\nb\rc", "c", 3},     // lone LF and lone CR break lines too
        {2, "Событий нет", "Событий нет", 2},
        {2, "", "", 2},
        {2, "\r\nEnglish", "English", 2},  // an empty first line is still a line
        {1, "Да\r\n", "Да", 1},            // a final break adds no line
        {2, "Да\r\n", "Да", 2},
        {2, "ЭЗД$ТИД\r\nECD$TID", "ECD$TID", 2},
        {0, "Да\r\nYes", "Да", 1},  // before the module exists: Russian from then on
        {7, "Да\r\nYes", "Да", 1},
        {-1, "Да\r\nYes", "Да", 1},
    };
    for (const Case& c : cases) {
        LangIndex = c.index;
        EXPECT_EQ(LangText(c.text), QString::fromUtf8(c.expected)) << c.index << " " << c.text;
        EXPECT_EQ(LangIndex, c.indexAfter);
    }
}

namespace {

void writeLang(const QString& dir, const QByteArray& value) {
    QDir(dir).mkpath("Orvessa");
    QFile f(dir + "/Orvessa/TiberlanWin.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(value.isNull() ? QByteArray("[General]\nOther=1\n")
                           : "[General]\nLang=" + value + "\n");
}

}  // namespace

TEST(LangModule, ReadsTheWorkstationSettingUserFirstThenMachine) {
    struct Case {
        const char* name;
        const char* user;     // nullptr: no file; "-": file without the value
        const char* machine;  // likewise
        int code;
    } cases[] = {
        {"nothing anywhere", nullptr, nullptr, 1},
        {"user only", "2", nullptr, 2},
        {"machine only", nullptr, "2", 2},
        {"user wins", "2", "1", 2},
        {"user key without the value", "-", "3", 3},
        {"Spanish", "3", nullptr, 3},
        {"out of range", "7", nullptr, 1},
        {"zero", "0", "2", 1},
        {"not a number", "abc", "2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir user, machine;
        qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", machine.path().toUtf8());
        if (c.user)
            writeLang(user.path(), QByteArray(c.user) == "-" ? QByteArray() : QByteArray(c.user));
        if (c.machine)
            writeLang(machine.path(),
                      QByteArray(c.machine) == "-" ? QByteArray() : QByteArray(c.machine));
        TLangModule module;
        EXPECT_EQ(module.LangCode, c.code);
        EXPECT_EQ(module.ActiveLanguage, c.code);
        // Only read: nothing is created where there was nothing.
        if (!c.user) {
            EXPECT_FALSE(QFile::exists(user.path() + "/Orvessa/TiberlanWin.ini"));
        }
    }
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
}

TEST(LangModule, HandsTheEngineTheTextsOfItsLanguage) {
    QTemporaryDir user;
    qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", (user.path() + "/none").toUtf8());
    auto& texts = tiberlan::lang::EngineTexts::instance();
    int changes = 0;
    texts.setChangedHandler([&] { ++changes; });

    struct Case {
        const char* lang;
        const char* preview;
    } cases[] = {{"1", "Предварительный просмотр"}, {"2", "Preview"}, {"3", "Vista previa"}};
    for (const Case& c : cases) {
        // A folder per case: Qt caches a settings file by path and may miss a rewrite of the
        // same size within one timestamp tick (the workstation's setting is read once per job).
        QTemporaryDir caseDir;
        qputenv("XDG_CONFIG_HOME", caseDir.path().toUtf8());
        writeLang(caseDir.path(), c.lang);
        TLangModule module;
        EXPECT_EQ(texts.text("PreviewTitle"), QString::fromUtf8(c.preview)) << c.lang;
        EXPECT_FALSE(module.RusFrc.isEmpty());
        EXPECT_FALSE(module.EngFrc.isEmpty());
        EXPECT_FALSE(module.SpanishFrc.isEmpty());
    }
    EXPECT_GT(changes, 0);
    // Every language names the same texts.
    for (int code : {1, 2, 3}) {
        tiberlan::lang::EngineTexts one;
        ASSERT_TRUE(one.addXml(tiberlan::lang::engineResource(code)));
        EXPECT_EQ(one.size(), texts.size()) << code;
    }
    EXPECT_EQ(texts.text("NoSuchText", "fallback"), "fallback");
    texts.setChangedHandler({});

    tiberlan::lang::EngineTexts parsed;
    EXPECT_FALSE(parsed.addXml("<Other><StrRes Name=\"a\" Text=\"b\"/></Other>"));
    EXPECT_FALSE(parsed.addXml("<Resources><StrRes Name=\"a\" Text=\"b\"/>"));
    EXPECT_EQ(parsed.size(), 0);
    EXPECT_TRUE(
        parsed.addXml("<Resources CodePage=\"1251\"><StrRes Name=\"a\" Text=\"&lt;b&gt;\"/>"
                      "<StrRes Name=\"a\" Text=\"c\"/></Resources>"));
    EXPECT_EQ(parsed.text("a"), "c");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
}
