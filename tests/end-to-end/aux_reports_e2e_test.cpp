// The packet, convergence, peak-property, sample-passport and gasoline-protocol jobs end to
// end: tiberlan-host stages each job with its synthetic data and TiberlanPrint prints it into a
// PDF file, in Russian and in English; the PDF's text must carry the values of the data, not
// only the captions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "lock_wait.h"
#include "reports/benzin_protocol.h"

namespace {

// Each test gets its own temporary folder with config and runtime subfolders. host() points the
// child's XDG paths there, so settings written by language() and storeProtocolTexts() are the only
// ones the programs read.
class AuxReportJob : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // To look at the PDFs: AUX_REPORT_KEEP=1 keeps the folder and names it.
        if (qEnvironmentVariableIsSet("AUX_REPORT_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("output kept in %s\n", qPrintable(dir.path()));
        }
        // The config subfolder receives the INI files written by language() and
        // storeProtocolTexts().
        QDir(dir.path()).mkpath("config/Orvessa");
        QDir(dir.path()).mkpath("runtime");
        // The XDG runtime folder must be private to its owner; Qt warns on stderr otherwise, and
        // printJob's empty-stderr check would then fail.
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Every test starts in Russian until it calls language(2).
        language(1);
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // 1 Russian, 2 English: the workstation's language setting the program reads.
    void language(int code) {
        // WriteOnly truncates the file, so each call replaces the previous language setting.
        QFile lang(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(QByteArray("[General]\nLang=") + QByteArray::number(code) + "\n");
    }

    struct Run {
        int exitCode;
        QString out, err;
    };
    // XDG_CONFIG_DIRS points at a folder that does not exist, so no system-wide settings are read.
    // The display variables are removed and the offscreen platform is set so the job runs without
    // a display. The print variable is removed so a value in the calling shell does not reach the
    // child.
    Run host(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(HOST_PATH, args + QStringList{"--program", PRINT_PATH});
        // An EXPECT rather than an ASSERT: a timeout marks the test failed but still returns the
        // partial output for the messages below.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static QString pdfText(const QString& pdf) {
        QProcess text;
        // -layout keeps each printed row on one text line, which valuesAfter depends on.
        text.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(text.waitForFinished(30000));
        // The fonts' fi and ff ligatures read as their letters.
        return QString::fromUtf8(text.readAllStandardOutput())
            .replace(QChar(0xFB01), "fi")
            .replace(QChar(0xFB00), "ff")
            .replace(QChar(0xFB02), "fl");
    }

    // Prints the job of `kind` into a PDF and returns the PDF's text.
    QString printJob(const char* kind, const QString& pdfName, const QStringList& more = {}) {
        // A failed check still returns the PDF's text, so the callers' expectations report what is
        // missing as well.
        const QString pdf = path(pdfName);
        const Run r = host(QStringList{"print", "--job", kind, "--pdf", pdf} + more);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
        // Only lock-wait lines, which withoutLockWaits filters out, may appear on stderr.
        EXPECT_TRUE(withoutLockWaits(r.err).isEmpty()) << r.err.toStdString();
        return pdfText(pdf);
    }

    // Each missing string is reported on its own, with the whole text attached.
    static void expectAll(const QString& text, std::initializer_list<const char*> wanted) {
        for (const char* w : wanted)
            EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w << "\n" << text.toStdString();
    }

    // What stands on the line after `caption`, word by word.
    static QStringList valuesAfter(const QString& text, const char* caption) {
        // Only the first line that contains the caption is used. A caption at the end of its line
        // gives an empty list, which is how the short-protocol test detects an empty value.
        // Example: a line ending in the caption, some spaces and 2.460 gives {"2.460"}.
        const QString c = QString::fromUtf8(caption);
        for (const QString& line : text.split('\n')) {
            const qsizetype at = line.indexOf(c);
            if (at >= 0) return line.mid(at + c.size()).split(' ', Qt::SkipEmptyParts);
        }
        ADD_FAILURE() << "no line with " << caption;
        return {};
    }

    // Every text and date a user entered in the protocol window in an earlier run, each one
    // different, so that each must reach its own place on the page.
    struct StoredText {
        const char* field;
        const char* text;
    };
    // Used both to fill the stored settings and to check that each text appears in the printed
    // protocol.
    static constexpr StoredText kProtocolTexts[] = {
        {"OrgName", "ОАО Нефтехим"},
        {"LabName", "Испытательная лаборатория ГСМ"},
        {"AccreditationAttestat", "BY/112 02.1.0.1234"},
        {"AdressTelefon", "г. Новополоцк, ул. Заводская 1, тел. 55-12-34"},
        {"DirectorPost", "Главный инженер"},
        {"DirectorName", "Сидоров В.В."},
        {"ProtocolNumber", "118/26"},
        {"ProtocolStr", "1"},
        {"ProtocolEkz", "2"},
        {"ProductName", "Бензин АИ-95-К5"},
        {"ProductND", "СТБ 1656-2016"},
        {"ProbeAct", "Акт отбора № 77"},
        {"ProbeND", "ГОСТ 2517-2012"},
        {"OrganProbe", "ОТК завода"},
        {"MethodND", "СТБ 1276-2001 метод Б"},
        {"IspPost", "Инженер-химик"},
        {"IspName", "Петрова Е.А."},
        {"CheckName", "Ковалев С.Н."},
        {"ChromNumber", "Кристалл-2000М № 1045"},
        {"ChromPrim", "годен"},
        {"RegNumber", "Tiberlan № 0042"},
        {"RegPrim", "аттестована"},
        {"CheckPost", "Начальник лаборатории"},
    };
    void storeProtocolTexts() {
        // Writes the settings in INI format under BenzinForm as Field.Text keys; QSettings saves
        // them when it is destroyed at the end of this method.
        QSettings stored(path("config/Orvessa/TiberlanPrint.ini"), QSettings::IniFormat);
        stored.beginGroup("BenzinForm");
        for (const StoredText& t : kProtocolTexts)
            stored.setValue(QString("%1.Text").arg(t.field), QString::fromUtf8(t.text));
        stored.setValue("Accreditation.Lines", QString::fromUtf8("Аккредитована\nдо 2030 года"));
        // Days since 30.12.1899: 12.03.2026 for the protocol, the day before for the others.
        for (const char* date : {"AccreditationDate", "DirectorDate", "ProbeDate", "AnalysDate",
                                 "ChromDate", "RegDate"}) {
            // The six dates share one day number and ProtocolDate takes the next, so the protocol
            // test can count six prints of one date and one of the other.
            stored.setValue(QString("%1.Date").arg(date), "46092");
            stored.setValue(QString("%1.Checked").arg(date), 1);
        }
        stored.setValue("ProtocolDate.Date", "46093");
        stored.setValue("ProtocolDate.Checked", 1);
    }

    // A protocol block whose every value differs from the others.
    QString protocolFile(std::size_t bytes) {
        // Value-initialised, so every field not set below is zero.
        TBenzinProtocol r{};
        r.TempAir = 21.5;
        r.TempAir_Error = 0.5;
        r.Relative_Dampness = 55;
        r.Relative_Dampness_Error = 3;
        r.Atm_Pressure = 748.2;
        r.Atm_Pressure_Error = 0.8;
        const double fractions[5] = {35.4, 52.1, 97.6, 161.3, 195.8};
        std::memcpy(r.Fractional_Composition, fractions, sizeof fractions);
        r.Fractional_Composition_Error = 1.9;
        r.Pressure_Saturated_Vapour = 61.7;
        r.Pressure_Saturated_Vapour_Error = 1.2;
        r.Octane_Number_Motor = 85.4;
        r.Octane_Number_Motor_Error = 0.6;
        r.Octane_Number_Exploratory = 95.3;
        r.Octane_Number_Exploratory_Error = 0.7;
        r.Density_20_C = 742.6;
        r.Density_20_C_Error = 0.3;
        const QString file = path(QString("protocol-%1.bin").arg(bytes));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the first `bytes` bytes are written, so an offset smaller than the struct size
        // gives a truncated block. Callers pass either the full size or an offset inside the
        // struct.
        f.write(reinterpret_cast<const char*>(&r), qint64(bytes));
        return file;
    }

    QTemporaryDir dir;
};

TEST_F(AuxReportJob, PacketInBothLanguages) {
    const QString ru = printJob("packet", "packet-ru.pdf");
    // Russian captions and the packet's stored values must both appear.
    expectAll(ru, {"Tiberlan v2.1", "Название пакета", "Ночная серия: природный газ",
                   "Имя файла пакета", "night-gas.pkt", "Хроматограф", "Модуль детекторов",
                   "Комментарий", "Калибровка по ГСО", "Название метода", "calibration-gso.met",
                   "natural-gas-c6plus.met", "sulphur.met", "blank.met", "20:00:00", "23:30:00",
                   "Понедельник", "Пятница", "Март", "14", "Нет"});
    // The packet's methods are whole file names, never the workstation's folders.
    EXPECT_FALSE(ru.contains("C:\\")) << ru.toStdString();
    // The second print checks the English captions, while the packet name stays as stored.
    language(2);
    expectAll(printJob("packet", "packet-en.pdf"),
              {"Packet name", "Packet file name", "Method name", "Repeat", "Week", "Month",
               "Ночная серия: природный газ", "Monday", "Friday", "March", "No"});
}

TEST_F(AuxReportJob, ConvergenceSeriesThatPassesAndOneThatFails) {
    // The seed chooses the synthetic series: seed 2 is the one expected to pass and seed 3 the one
    // expected to fail.
    const QString passes = printJob("shod", "shod-pass.pdf", {"--seed", "2"});
    expectAll(passes, {"Расчет сходимости", "Номер хроматографа", "Кристалл-5000",
                       "Конц., % мол.", "conv_01.chr", "conv_06.chr", "Метан",
                       "Диоксид углерода", "Сходимость,%", "Оператор :", "Иванова А. П."});
    EXPECT_FALSE(passes.contains(QString::fromUtf8("Не определено")));
    // A determined convergence prints as a number.
    bool number = false;
    valuesAfter(passes, "Метан").value(0).toDouble(&number);
    EXPECT_TRUE(number) << passes.toStdString();
    const QString fails = printJob("shod", "shod-fail.pdf", {"--seed", "3"});
    expectAll(fails, {"Расчет сходимости", "Гексаны", "Не определено"});
    language(2);
    expectAll(printJob("shod", "shod-en.pdf", {"--seed", "3"}),
              {"Repeatability calculation", "Unknown", "Гексаны", "Иванова А. П."});
}

TEST_F(AuxReportJob, PeakPropertiesInBothLanguages) {
    const QString ru = printJob("peak", "peak-ru.pdf");
    expectAll(ru, {"Свойства пика - 7", "peak_0312.chr", "Толуол", "ПИД-1", "Параметры",
                   "Ширина на полувысоте, сек", "Число теоретических тарелок", "Ассиметрия",
                   "Координаты пика", "Начало", "Вершина", "Конец"});
    // Each value in its own number of decimals.
    EXPECT_EQ(valuesAfter(ru, "Ширина на полувысоте, сек"), (QStringList{"2.460"}));
    EXPECT_EQ(valuesAfter(ru, "Длина колонки, м"), (QStringList{"30.0"}));
    EXPECT_EQ(valuesAfter(ru, "Мертвое время,мин"), (QStringList{"1.12"}));
    EXPECT_EQ(valuesAfter(ru, "Разрешающая способность"), (QStringList{"2.40"}));
    EXPECT_EQ(valuesAfter(ru, "Ассиметрия"), (QStringList{"1.080"}));
    EXPECT_EQ(valuesAfter(ru, "Начало").value(0), "6.81");
    EXPECT_EQ(valuesAfter(ru, "Конец").value(0), "7.03");
    language(2);
    expectAll(printJob("peak", "peak-en.pdf"),
              {"Peak properties - 7", "Parameters", "Number of theoretical plates",
               "Peak coordinates", "Apex", "Толуол", "2.460", "30.0"});
}

TEST_F(AuxReportJob, SamplePassportInBothLanguages) {
    const QString ru = printJob("passport", "passport-ru.pdf");
    expectAll(ru, {"Паспорт проб", "Количество проб", "Оператор", "Иванова А. П.",
                   "Отбор проб на узлах учёта газа", "Номер пробы", "Номер виалы",
                   "Дата отбора", "12.03.2026", "Время отбора", "Место отбора",
                   "Узел учёта № 3, вход", "ГРС «Северная», линия 2", "Имя файла хроматограммы",
                   "probe_101.chr", "probe_104.chr", "Комментарий пробы", "Проба с конденсатом"});
    // LIMS sample numbers print as the codes they are, leading zero and all.
    expectAll(ru, {"04500-26", "04503-26"});
    // English changes the captions only; the stored texts, dates and codes print unchanged.
    language(2);
    expectAll(printJob("passport", "passport-en.pdf"),
              {"Sample number", "Vial number", "12.03.2026", "04500-26", "probe_104.chr"});
}

TEST_F(AuxReportJob, GasolineProtocolWithoutADisplay) {
    storeProtocolTexts();
    // Every stored text must reach the page, each one differing so a swapped field would be
    // caught.
    const QString text = printJob("protocol", "protocol.pdf", {protocolFile(sizeof(TBenzinProtocol))});
    for (const StoredText& t : kProtocolTexts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(t.text))) << t.field << "\n" << text.toStdString();
    EXPECT_EQ(text.count("11.03.2026"), 6) << text.toStdString();
    EXPECT_EQ(text.count("12.03.2026"), 1) << text.toStdString();
    expectAll(text, {"Аккредитована до 2030 года", "СТБ 1276-2001", "Утверждаю",
                     "Наименование продукции:",
                     "Испытательное оборудование", "Условия проведении испытаний:",
                     "Результаты испытаний:", "Испытания провел", "Проверил"});
    // Checks the conditions block: temperature, humidity (stored as 55 and printed with one
    // decimal), and pressure.
    expectAll(text, {"21.5", "55.0", "748.2"});
    EXPECT_EQ(valuesAfter(text, "начала кипения"), (QStringList{"35.4", "1.9"}));
    EXPECT_EQ(valuesAfter(text, "конца кипения"), (QStringList{"195.8", "1.9"}));
    EXPECT_EQ(valuesAfter(text, "Октановое число по моторному методу"), (QStringList{"85.4", "0.6"}));
    EXPECT_EQ(valuesAfter(text, "Плотность при 20 °С, кг/м3"), (QStringList{"742.6", "0.3"}));
    // The report's texts are Russian only: English changes nothing on it.
    language(2);
    const QString en = printJob("protocol", "protocol-en.pdf", {protocolFile(sizeof(TBenzinProtocol))});
    expectAll(en, {"Результаты испытаний:", "ОАО Нефтехим", "95.3"});
}

TEST_F(AuxReportJob, ShortProtocolBlockLeavesTheMissingValuesEmpty) {
    // The block ends after the error of the fractions: the later values were never sent.
    const std::size_t end = offsetof(TBenzinProtocol, Pressure_Saturated_Vapour);
    const QString text = printJob("protocol", "protocol-short.pdf", {protocolFile(end)});
    EXPECT_EQ(valuesAfter(text, "конца кипения"), (QStringList{"195.8", "1.9"}));
    // The standard's 37.8 °C is a number of the page: it takes the locale's separator.
    const QString vapour = QStringLiteral("Давление насыщенных паров при 37") +
                           QLocale::system().decimalPoint() + QStringLiteral("8 °С, кПа");
    // Each later caption must still be printed with nothing after it on its line. The captions are
    // converted to UTF-8 because valuesAfter takes a C string.
    for (const QString& caption : {vapour, QStringLiteral("Октановое число по моторному методу"),
                                   QStringLiteral("Октановое число по исследовательскому методу"),
                                   QStringLiteral("Плотность при 20 °С, кг/м3")})
        EXPECT_EQ(valuesAfter(text, caption.toUtf8().constData()), QStringList())
            << caption.toStdString() << "\n" << text.toStdString();
}

TEST_F(AuxReportJob, GasolineProtocolExportWritesTheFileOfTheExportType) {
    storeProtocolTexts();
    const QString target = path("export/protocol 118.pdf");
    QDir().mkpath(path("export"));
    // Export type 6 with --to writes a PDF to the named path, which may contain a space.
    const Run r = host({"print", "--job", "protocol", protocolFile(sizeof(TBenzinProtocol)),
                        "--export-type", "6", "--to", target});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(target)) << r.out.toStdString() << r.err.toStdString();
    expectAll(pdfText(target), {"118/26", "Бензин АИ-95-К5", "742.6", "Результаты испытаний:"});
    // An export job is never sent to the printer, and writes no signal file beside the target.
    EXPECT_FALSE(QFileInfo::exists(path("export/protocol 118.chrom")));

    // A type that writes chromatogram data has nothing to write for a protocol: a warning, no file.
    const QString text = path("export/protocol.txt");
    // The second run has no protocol file. Its program exit is checked through the host's output
    // line, since the host's own exit code is not checked here.
    const Run t = host({"print", "--job", "protocol", "--export-type", "9", "--to", text});
    EXPECT_TRUE(t.out.contains("program exited with status 0")) << t.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(text));
    EXPECT_TRUE(t.err.contains(QString::fromUtf8("данные хроматограммы: для протокола анализа бензина")))
        << t.err.toStdString();
}

}  // namespace
