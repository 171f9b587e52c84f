// The packet, convergence, peak-property and sample-passport reports: their texts and rules as
// tables, each report prepared from data built in code in both languages, and the contract of
// the built-in definitions (every tag written, every band's dataset registered).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "records/text.h"
#include "reports/data_module1.h"
#include "reports/packet/aux_report.h"
#include "reports/packet/packet_report.h"
#include "reports/passport/passport_report.h"
#include "reports/peak/peak_report.h"
#include "reports/shod/shod_report.h"
#include "support.h"

using namespace tiberlan;
using namespace tiberlan::reports;

namespace {

// Takes the field's size from its array type, so each call fills exactly that fixed-size record
// field and cannot pass a wrong length.
template <std::size_t N>
void setText(char (&field)[N], const char* utf8) {
    records::setAnsiText(field, N, utf8);
}

// A quiet NaN stands for a time or value that cannot be read; the cases below expect an empty text
// or the "unknown" wording for it, never a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Starts from a zero-initialised entry, so every field not set here is zero. Week, month and day
// are narrowed to one byte, so out-of-range numbers such as 13 reach the record unchanged for the
// formatter to reject.
PACKET_ENTRY entry(int repeat, const char* path, bool on, double time, int week, int month,
                   int day) {
    PACKET_ENTRY e{};
    e.iMet_Repeat = repeat;
    setText(e.szMet_Name, path);
    e.bMet_TimeOn = on;
    e.dtMet_Time = time;
    e.bMet_TimeWeek = static_cast<std::uint8_t>(week);
    e.bMet_TimeMonth = static_cast<std::uint8_t>(month);
    e.bMet_TimeDay = static_cast<std::uint8_t>(day);
    return e;
}

TEST(PacketEntry, TextsInBothLanguages) {
    struct Case {
        PACKET_ENTRY e;
        int lang;
        PacketEntryTexts want;
    };
    const Case cases[] = {
        {entry(3, "C:\\Methods\\gas.met", true, 46370.375, 3, 5, 14), 1,
         {"3", "gas.met", "x", "09:00:00", "Cреда", "Май", "14"}},
        {entry(3, "C:\\Methods\\gas.met", true, 46370.375, 3, 5, 14), 2,
         {"3", "gas.met", "x", "09:00:00", "Wednesday", "May", "14"}},
        {entry(1, "/srv/methods/oil.met", false, 0.5, 0, 13, 0), 1,
         {"1", "oil.met", "", "12:00:00", "Нет", "Нет", "Нет"}},
        {entry(-2, "plain.met", false, kNaN, 8, 0, 31), 2,
         {"-2", "plain.met", "", "", "No", "No", "31"}},
        {entry(0, "", false, 0, 7, 12, 1), 1, {"0", "", "", "", "Воскресенье", "Декабрь", "1"}},
    };
    for (const Case& c : cases) {
        // Each field of the texts is compared on its own, so a failure names the field that
        // differs.
        const PacketEntryTexts t = PacketEntryTextsOf(c.e, c.lang);
        EXPECT_EQ(t.iMet_Repeat, c.want.iMet_Repeat);
        EXPECT_EQ(t.szMet_Name, c.want.szMet_Name);
        EXPECT_EQ(t.bMet_TimeOn, c.want.bMet_TimeOn);
        EXPECT_EQ(t.dtMet_Time, c.want.dtMet_Time);
        EXPECT_EQ(t.bMet_TimeWeek, c.want.bMet_TimeWeek);
        EXPECT_EQ(t.bMet_TimeMonth, c.want.bMet_TimeMonth);
        EXPECT_EQ(t.bMet_TimeDay, c.want.bMet_TimeDay);
    }
    // The Wednesday of the workstation starts with a Latin C.
    EXPECT_EQ(PacketWeekdayText(3, 1).at(0), QChar(u'C'));
}

// Both -1 and NaN mean the value is unknown. Ordinary values print with at most six decimals and
// no trailing zeros, as 12.3456789123 gives 12.345679. A value as small as 1e-7 switches to an
// exponent form with a five-digit exponent.
TEST(Convergence, ValueTexts) {
    struct Case {
        double value;
        int lang;
        const char* want;
    };
    const Case cases[] = {
        {-1, 1, "Не определено"}, {-1, 2, "Unknown"},    {kNaN, 2, "Unknown"},
        {0, 1, "0"},              {1.25, 1, "1.25"},     {12.3456789123, 2, "12.345679"},
        {-0.5, 1, "-0.5"},        {1e-7, 1, "1E-00007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShodText(c.value, c.lang), QString::fromUtf8(c.want)) << c.value;
}

// Precision counts significant digits and decimals fixes the digits after the point. For
// 12345.6789 at 7 digits the value rounds to 12345.68 and is then padded to three decimals, giving
// 12345.680. For 1234567.4 the seven digits are used up before the point, so the decimal becomes
// 0. 12345678.9 has more integer digits than the precision allows and falls back to the exponent
// form. The 2.675 case expects 2.68 even though the nearest double lies just below 2.675.
TEST(PeakProperty, FixedTextsWithPrecision) {
    struct Case {
        double x;
        int precision, decimals;
        const char* want;
    };
    const Case cases[] = {
        {1.234567, 7, 2, "1.23"},
        {2.675, 7, 2, "2.68"},
        {12345.6789, 7, 3, "12345.680"},
        {1234567.4, 7, 1, "1234567.0"},
        {12345678.9, 7, 2, "1.234568E+07"},
        {0.000123456789, 10, 8, "0.00012346"},
        {0, 7, 2, "0.00"},
        {-3.14159, 7, 3, "-3.142"},
        {kNaN, 7, 2, "NAN"},
        {std::numeric_limits<double>::infinity(), 7, 2, "INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedPrecisionText(c.x, c.precision, c.decimals), QString::fromUtf8(c.want))
            << c.x;
}

// With the second argument true the sample number comes from the text field ("007"); with false it
// comes from the integer field (17). The date's fraction .75 gives 18:00:00, and a NaN date yields
// an invalid date-time rather than a made-up one.
TEST(Passport, SampleTextsAndComment) {
    TYPE_PASSPORT_ONE s{};
    s.iNumVial = 4;
    s.iNumProba = 17;
    setText(s.szNumProba, "007");
    setText(s.szProbaPlace, "Скважина 12");
    // A comment with text after its NUL shows only the part before it.
    std::memcpy(s.szProba, "  abc\0def", 9);
    s.dtDateTimeProba = 46370.75;
    setText(s.szChrom, "C:\\Data\\run-0004.chr");
    PassportSample a = PassportSampleOf(s, true);
    EXPECT_EQ(a.iNumProba, QStringLiteral("007"));
    EXPECT_EQ(a.comment, QStringLiteral("abc"));
    EXPECT_EQ(a.dateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
              QStringLiteral("14.12.2026 18:00:00"));
    PassportSample b = PassportSampleOf(s, false);
    EXPECT_EQ(b.iNumProba, QStringLiteral("17"));
    s.dtDateTimeProba = kNaN;
    EXPECT_FALSE(PassportSampleOf(s, false).dateTime.isValid());

    TYPE_PASSPORT p{};
    setText(p.szCom, " Серия ");
    // Bytes are written further into the field, past where the short text ends. The expectation is
    // only the trimmed text before the terminator, so the leftover bytes must be ignored.
    std::memcpy(p.szCom + 8, "tail", 4);
    EXPECT_EQ(PassportComment(p), QStringLiteral("Серия"));
}

// ---------------------------------------------------------------------------------------------
// The reports prepared from data built in code
// ---------------------------------------------------------------------------------------------

class AuxReport : public ::testing::Test {
  protected:
    // The application object must exist before any report is built. The recording sink catches
    // every message a report raises, so tests can check that none were shown or inspect the one
    // that was. LangIndex is a global that tests change, so it is reset here.
    void SetUp() override {
        reportstest::ensureApp();
        platform::setMessageSink(&messages);
        LangIndex = 1;
    }
    void TearDown() override {
        // The sink is a member of this fixture, so it is unhooked before the fixture goes away,
        // and later tests cannot write into it.
        platform::setMessageSink(nullptr);
        LangIndex = 1;
    }
    // Every text of the prepared pages, pages joined by "#", items by "|". With `pdf` the pages
    // are also kept as that file of the test output, for a look at them.
    static QString prepared(engine::Report& report, const char* pdf = nullptr) {
        // A failed preparation is reported with its error text, but the texts are still collected,
        // so the following checks show what little came out.
        const engine::PrepareResult r = report.prepare();
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (pdf) {
            // The output folder may not exist yet on a fresh build, so it is created before each
            // export.
            QDir().mkpath(QStringLiteral(TEST_OUTPUT_DIR));
            const QString file = QStringLiteral(TEST_OUTPUT_DIR "/") + QLatin1String(pdf);
            EXPECT_TRUE(engine::exportPdf(report.prepared(), file).ok) << pdf;
        }
        const engine::PreparedReport& pr = report.prepared();
        QStringList pages;
        // The joining marks let tests look for a whole item, such as "|3|", instead of any text
        // containing those characters.
        for (int p = 0; p < pr.pageCount(); ++p) pages << pr.pageTexts(p).join(QLatin1Char('|'));
        return pages.join(QLatin1Char('#'));
    }
    // The contract of a built-in definition after its report was prepared: every tag of every
    // memo is a variable the program wrote (or a system name), every band's dataset is
    // registered, and the named objects exist.
    static void expectContract(const engine::Report& report, const QStringList& objects) {
        // These names are filled by the engine itself, so no program variable is expected for
        // them.
        static const QSet<QString> system = {"DATE", "TIME", "Date", "Time", "PAGE#", "TOTALPAGES",
                                             "Line"};
        // The capture takes the text between one pair of square brackets, with no brackets nested
        // inside it. Memos with expressions disabled are skipped below, so bracketed plain text,
        // such as the packet comment, is never taken for a tag.
        static const QRegularExpression tag(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        int tags = 0;
        // The walk is held in a std::function, because a lambda cannot otherwise call itself to
        // descend into nested bands.
        std::function<void(const engine::Band&)> walk = [&](const engine::Band& band) {
            if (!band.dataset.isEmpty()) {
                EXPECT_NE(report.dataset(band.dataset), nullptr) << band.dataset.toStdString();
            }
            for (const auto& child : band.objects()) {
                const engine::Memo* m = child->asMemo();
                if (!m || !m->expressionsEnabled) continue;
                for (const auto& match : tag.globalMatch(m->text)) {
                    const QString name = match.captured(1);
                    ++tags;
                    if (system.contains(name)) continue;
                    engine::Value v;
                    EXPECT_TRUE(report.findVariable(name, &v))
                        << "[" << name.toStdString() << "] is never written";
                }
            }
            for (const auto& inner : band.bands()) walk(*inner);
        };
        // The walk covers the pages from index 1 on; page 0 is not examined.
        for (int p = 1; p < report.pageCount(); ++p)
            for (const auto& band : report.page(p)->bands()) walk(*band);
        // Requiring at least one tag keeps the contract from passing on a report whose memos were
        // never reached.
        EXPECT_GT(tags, 0);
        for (const QString& name : objects)
            EXPECT_NE(report.findObject(name), nullptr) << name.toStdString();
    }
    platform::RecordingMessageSink messages;
    TComStrEncode job;
};

void fillPacket(TDataModule1& dm) {
    TYPE_PACKET& p = dm.Packet;
    p.bChrom_Know = 1;
    p.bType_Device = 1;
    p.bType_MultiDet = 0;
    setText(p.szName, "Ночная серия");
    setText(p.szComment, "Проверка [без выражений]");
    const PACKET_ENTRY entries[] = {
        entry(2, "C:\\Methods\\calibration.met", true, 0.25, 1, 3, 0),
        entry(5, "C:\\Methods\\natural-gas.met", false, 0, 0, 0, 12),
        entry(1, "D:\\Work\\blank.met", true, 0.875, 6, 11, 30),
    };
    dm.PacketCount = 3;
    p.iMax_Method = 3;
    // PACKETS is reached through a pointer, and only the first three slots are filled; every other
    // slot keeps what the module started with.
    for (int i = 0; i < 3; ++i) (*dm.PACKETS)[static_cast<std::size_t>(i)] = entries[i];
    setText(dm.PrintInfo.szNameFile, "C:\\Packets\\night.pkt");
}

TEST_F(AuxReport, PacketShowsEveryEntryAndSection) {
    TDataModule1 dm(1);
    TChromModule chrom;
    fillPacket(dm);
    job.CS_PACKET = true;
    SetupPacketReport(dm, chrom, job);
    const QString text = prepared(*dm.PacketReport, "packet-ru.pdf");
    expectContract(*dm.PacketReport, {"PacketCommentMemo"});
    for (const char* want : {"Название пакета", "Ночная серия", "night.pkt", "Хроматограф",
                             "Модуль детекторов", "Комментарий", "Проверка [без выражений]",
                             "calibration.met", "natural-gas.met", "blank.met", "06:00:00",
                             "21:00:00", "Понедельник", "Март", "Суббота", "Ноябрь", "30"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Повторять непрерывно")));
    // A row number standing alone as an item shows that the third entry got its own numbered row.
    EXPECT_TRUE(text.contains(QStringLiteral("|3|")));  // row numbers
    // A well-formed packet raises no message box.
    EXPECT_TRUE(messages.requests.empty());
    // The packet's device replaced the method's.
    EXPECT_EQ(chrom.method.bType_Device, 1);
}

TEST_F(AuxReport, PacketCountsAndSwitchesFollowTheData) {
    TDataModule1 dm(1);
    TChromModule chrom;
    fillPacket(dm);
    job.CS_PACKET = true;
    // More entries announced than read, no device known, a blank comment.
    dm.Packet.iMax_Method = 500;
    dm.Packet.bChrom_Know = 0;
    setText(dm.Packet.szComment, "   ");
    SetupPacketReport(dm, chrom, job);
    EXPECT_EQ(dm.PacketReport->dataset(QStringLiteral("Пакет методик_PacketDataSet"))
                  ->rangeEndCount(),
              3);
    const QString text = prepared(*dm.PacketReport);
    EXPECT_FALSE(text.contains(QStringLiteral("Хроматограф")));
    EXPECT_FALSE(text.contains(QStringLiteral("Комментарий")));
    // A negative announced count prints no entry rows at all.
    dm.Packet.iMax_Method = -4;
    SetupPacketReport(dm, chrom, job);
    EXPECT_FALSE(prepared(*dm.PacketReport).contains(QStringLiteral("calibration.met")));
}

TEST_F(AuxReport, PacketInEnglish) {
    LangIndex = 2;
    TDataModule1 dm(2);
    TChromModule chrom;
    // The chromatograph module is left in the other language. The English texts expected below
    // show that the report follows LangIndex and the data module, not this setting.
    chrom.LangIndex = 1;
    fillPacket(dm);
    job.CS_PACKET = true;
    SetupPacketReport(dm, chrom, job);
    const QString text = prepared(*dm.PacketReport, "packet-en.pdf");
    for (const char* want : {"Packet name", "Method name", "Repeat", "Monday", "March",
                             "Saturday", "November", "No"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Название пакета")));
}

// Chromatogram names are written only for the first 18 slots, the size of that table. The
// component count and the row count are set equal here, and a value of -1 becomes the "unknown"
// text.
void fillShod(TDataModule1& dm, int chroms, const std::vector<double>& values) {
    INFORM_METROLOG_PRINT& s = dm.SHOD;
    s.bNum_Chrom = 2;
    setText(s.szNameChrom, "Кристалл 2000М");
    setText(s.szNameMan, "Иванова А.П.");
    setText(s.szNameConc, "Абсолютная калибровка");
    s.iNum_Chrom = chroms;
    for (int i = 0; i < std::min(chroms, 18); ++i)
        setText(s.szChrom_Name[i], qPrintable(QStringLiteral("C:\\Data\\series-%1.chr").arg(i + 1)));
    dm.ShodCount = static_cast<int>(values.size());
    s.iNum_Comp = dm.ShodCount;
    for (std::size_t i = 0; i < values.size(); ++i) {
        CONVERGENCE_ROW& r = (*dm.ShodData)[i];
        setText(r.szComp_Name, qPrintable(QStringLiteral("Компонент %1").arg(i + 1)));
        r.dConv = values[i];
    }
}

TEST_F(AuxReport, ConvergenceTablesAndSignature) {
    TDataModule1 dm(1);
    fillShod(dm, 5, {0.42, -1, 0, 1.7});
    job.CS_SHOD = true;
    SetupShodReport(dm, job);
    const QString text = prepared(*dm.ShodReport, "shod-ru.pdf");
    expectContract(*dm.ShodReport, {});
    for (const char* want : {"Расчет сходимости", "Кристалл 2000М", "Абсолютная калибровка",
                             "series-1.chr", "series-5.chr", "Компонент 4", "0.42",
                             "Не определено", "1.7", "Иванова А.П.", "Подпись:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    // Counts beyond the tables stop at them; negative counts print no rows.
    fillShod(dm, 25, {1, 2});
    // 25 chromatograms and 1000 announced components are more than the table and the two rows
    // hold, so the ranges stop at 18 and 2.
    dm.SHOD.iNum_Comp = 1000;
    SetupShodReport(dm, job);
    EXPECT_EQ(dm.ShodReport->dataset(QStringLiteral("Сходимость-Хроматограммы_ShodChromDataSet"))
                  ->rangeEndCount(),
              18);
    EXPECT_EQ(dm.ShodReport->dataset(QStringLiteral("Сходимость-Компоненты_ShodCompDataSet"))
                  ->rangeEndCount(),
              2);
    EXPECT_TRUE(prepared(*dm.ShodReport).contains(QStringLiteral("series-18.chr")));
    // A negative chromatogram count leaves the chromatogram table empty.
    dm.SHOD.iNum_Chrom = -3;
    SetupShodReport(dm, job);
    EXPECT_FALSE(prepared(*dm.ShodReport).contains(QStringLiteral("series-1.chr")));
}

// The convergence and peak jobs name no export file: asked to export, they say so and print
// nothing, not even into the job's PDF file.
TEST_F(AuxReport, ExportJobWithoutFileNameSaysSoAndPrintsNothing) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("printed.pdf"));
    // The environment setting sends any printing into this temporary file. Its absence afterwards,
    // and an empty folder, show that neither report printed.
    qputenv(platform::kPrintToPdfSetting, QFile::encodeName(pdf));
    for (const char* kind : {"shod", "peak"}) {
        SCOPED_TRACE(kind);
        // Messages from the previous kind are cleared, so exactly one warning is expected per
        // report.
        messages.requests.clear();
        TDataModule1 dm(1);
        TComStrEncode exportJob;
        exportJob.CS_EXPORT = true;
        dm.ExportMode = true;
        if (std::strcmp(kind, "shod") == 0) {
            fillShod(dm, 2, {0.5});
            exportJob.CS_SHOD = true;
            ShowShodReport(dm, exportJob);
        } else {
            setText(dm.PeakProperty.szNameFile, "C:\\Data\\run-0012.chr");
            dm.PeakProperty.wNumPeak = 3;
            exportJob.CS_PEAK = true;
            ShowPeakReport(dm, exportJob);
        }
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_EQ(messages.requests.front().icon, platform::MessageIcon::Warning);
        EXPECT_TRUE(messages.requests.front().text.startsWith(
            QStringLiteral("Не задано имя файла экспорта")))
            << messages.requests.front().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    qunsetenv(platform::kPrintToPdfSetting);
}

// Each value is expected with its own number of decimals: 1.2345 becomes 1.23, 2.34567 becomes
// 2.346, 30 becomes 30.0 and 0.000663275 becomes 0.00066328. The same values are checked in both
// languages, with the title and section texts in the language chosen.
TEST_F(AuxReport, PeakPropertiesShowEveryValue) {
    for (int lang : {1, 2}) {
        LangIndex = lang;
        TDataModule1 dm(lang);
        INFORM_PEAK_PROPERTY_PRINT& p = dm.PeakProperty;
        setText(p.szNameFile, "C:\\Data\\run-0012.chr");
        setText(p.szComp_Name, "Метан");
        setText(p.szNameDet, "ПИД-1");
        p.wNumPeak = 7;
        p.dTimeBeg = 1.2345;
        p.dTimeTop = 1.3012;
        p.dTimeEnd = 1.4567;
        p.dBeg = 0.512;
        p.dTop = 152.348;
        p.dEnd = 0.498;
        p.dWidthHalfHeigth = 2.34567;
        p.dLengthColumn = 30;
        p.dDeadTime = 0.85;
        p.dNumTT = 45231.456;
        p.dNumET = 39876.5;
        p.dHeigthTT = 0.000663275;
        p.dNumTTOneM = 1507.7;
        p.dNumETOneM = 1329.2;
        p.dResolve = 3.456;
        p.dAssimetry = 1.0876;
        job.CS_PEAK = true;
        SetupPeakReport(dm, job);
        const QString text =
            prepared(*dm.PeakPropertyReport, lang == 1 ? "peak-ru.pdf" : "peak-en.pdf");
        expectContract(*dm.PeakPropertyReport, {});
        for (const char* want : {"run-0012.chr", "Метан", "ПИД-1", "1.23", "1.30", "1.46", "0.51",
                                 "152.35", "0.50", "2.346", "30.0", "0.85", "45231.46",
                                 "39876.50", "0.00066328", "1507.7", "1329.2", "3.46", "1.088"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
        EXPECT_TRUE(text.contains(lang == 1 ? QStringLiteral("Свойства пика - 7")
                                            : QStringLiteral("Peak properties - 7")));
        EXPECT_TRUE(text.contains(lang == 1 ? QStringLiteral("Координаты пика")
                                            : QStringLiteral("Peak coordinates")));
    }
}

// The sample numbers are built as "00" followed by i + 7, giving 007, 008 and 009. Each sample's
// date is one day later than the one before, with the fraction .25, so 06:00:00 is expected. The
// vector is sized to the count, so the announced count matches the samples read.
void fillPassport(TDataModule1& dm, int samples) {
    TYPE_PASSPORT& p = dm.PasportProbe;
    setText(p.szNameMan, "Сидоров В.В.");
    setText(p.szCom, "Отбор по графику [цех 3]");
    p.iMax_Passport = samples;
    p.bChrom = 1;
    p.bLims = 1;
    dm.PasportProbeOne.assign(static_cast<std::size_t>(samples), TYPE_PASSPORT_ONE{});
    for (int i = 0; i < samples; ++i) {
        TYPE_PASSPORT_ONE& s = dm.PasportProbeOne[static_cast<std::size_t>(i)];
        s.iNumVial = i + 1;
        setText(s.szNumProba, qPrintable(QStringLiteral("00%1").arg(i + 7)));
        setText(s.szProbaPlace, qPrintable(QStringLiteral("Точка отбора %1").arg(i + 1)));
        setText(s.szProba, qPrintable(QStringLiteral("Проба %1, без осадка").arg(i + 1)));
        s.dtDateTimeProba = 46370.25 + i;
        setText(s.szChrom, qPrintable(QStringLiteral("C:\\Data\\probe-%1.chr").arg(i + 1)));
    }
}

// Printer index -1 is what the test takes as the default printer.
TEST_F(AuxReport, PassportShowsEverySample) {
    TDataModule1 dm(1);
    fillPassport(dm, 3);
    job.CS_PASPORT_PROBE = true;
    SetupPasportProbeReport(dm, job);
    const QString text = prepared(*dm.PasportProbeReport, "passport-ru.pdf");
    expectContract(*dm.PasportProbeReport,
                   {"ProbePasportCommentMemo", "ProbeCommentMemo"});
    for (const char* want : {"Паспорт проб", "Сидоров В.В.", "Отбор по графику [цех 3]", "007",
                             "008", "009", "Точка отбора 3", "Проба 2, без осадка",
                             "14.12.2026", "16.12.2026", "06:00:00", "probe-3.chr",
                             "Место отбора", "Имя файла хроматограммы", "Комментарий пробы"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    // The passport goes to the default printer.
    EXPECT_EQ(dm.JobPrinter.printerIndex, -1);
}

TEST_F(AuxReport, PassportBoundsAndEmptyComment) {
    TDataModule1 dm(1);
    fillPassport(dm, 2);
    // Forty samples are announced but only two exist, and the range is expected to stop at the two
    // present.
    dm.PasportProbe.iMax_Passport = 40;  // more than were read
    dm.PasportProbe.bLims = 0;
    setText(dm.PasportProbe.szCom, "   ");
    SetupPasportProbeReport(dm, job);
    EXPECT_EQ(dm.PasportProbeReport->dataset(QStringLiteral("Паспорт пробы_ProbeDataSet"))
                  ->rangeEndCount(),
              2);
    EXPECT_FALSE(dm.PasportProbeReport->findObject(QStringLiteral("ProbePasportCommentMemo"))
                     ->visible);
    const QString text = prepared(*dm.PasportProbeReport);
    // The comment heading must not appear as its own item once the blank comment's memo is hidden.
    // The sample comment heading, which contains the same word, is a different item.
    EXPECT_FALSE(text.contains(QStringLiteral("|Комментарий|")));
    EXPECT_TRUE(text.contains(QStringLiteral("Точка отбора 2")));
    // An empty passport prints its head only.
    TDataModule1 empty(1);
    SetupPasportProbeReport(empty, job);
    const QString none = prepared(*empty.PasportProbeReport);
    EXPECT_TRUE(none.contains(QStringLiteral("Паспорт проб")));
    EXPECT_FALSE(none.contains(QStringLiteral("Номер пробы")));
}

}  // namespace
