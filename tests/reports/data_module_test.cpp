// The report module: caption dictionary and English definitions, templates, page setup.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "engine/Model.h"
#include "engine/Preview.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "exchange/report_print_module.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "reports/captions.h"
#include "reports/data_module1.h"
#include "reports/switches.h"
#include "support.h"

using namespace tiberlan;
using tiberlan::reports::CaptionColumns;

namespace {

// Installs the recording sink for its own lifetime and removes it in the destructor. Held as a
// fixture member, it covers exactly one test.
class RecordingSinkScope {
  public:
    RecordingSinkScope() { platform::setMessageSink(&sink); }
    ~RecordingSinkScope() { platform::setMessageSink(nullptr); }
    platform::RecordingMessageSink sink;
};

// Joins the text of every memo in the definition with newlines, so one contains() can search all
// captions.
QString allMemoText(const engine::Definition& d) {
    QStringList out;
    for (engine::Object* o : d.allObjects())
        if (engine::Memo* m = o->asMemo()) out << m->text;
    return out.join(QLatin1Char('\n'));
}

}  // namespace

TEST(CaptionDictionary, HasEveryRowWithAnEnglishCaption) {
    const CaptionColumns c = reports::captionColumns();
    // Both columns have exactly 444 rows, one English caption for each Russian key.
    ASSERT_EQ(c.russian.size(), 444);
    ASSERT_EQ(c.english.size(), 444);
    for (int i = 0; i < 444; ++i) {
        EXPECT_FALSE(c.russian[i].isEmpty()) << i;
        EXPECT_FALSE(c.english[i].trimmed().isEmpty()) << c.russian[i].toStdString();
        // The English column is English: no Cyrillic letter left in it.
        EXPECT_FALSE(
            c.english[i].contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
            << c.english[i].toStdString();
    }
    // Keys keep their trailing blanks; a look-up is whole-string and finds the first row.
    EXPECT_NE(reports::findCaption(c.russian, QStringLiteral("Фильтрация - Детектор  ")),
              reports::findCaption(c.russian, QStringLiteral("Фильтрация - Детектор")));
    EXPECT_EQ(reports::findCaption(c.russian, QStringLiteral("Время переключения, ")) >= 0, true);
    // The look-up ignores letter case: the mixed-case query finds the same row that indexOf finds
    // for the exact key.
    EXPECT_EQ(c.russian.indexOf(QStringLiteral("Номер виалы")),
              reports::findCaption(c.russian, QStringLiteral("номер ВИАЛЫ")));
    EXPECT_EQ(c.english[reports::findCaption(c.russian, QStringLiteral("Газ 1, мл/мин"))],
              QStringLiteral("Gas 1, ml/min"));
    EXPECT_EQ(c.english[reports::findCaption(c.russian, QStringLiteral("Номер сертификата"))],
              QStringLiteral("Certificate number"));
}

TEST(CaptionDictionary, TranslatesTheCaptionPartOfALine) {
    const CaptionColumns c = reports::captionColumns();
    // translateLine translates the caption before '[' and keeps the bracketed expression. An
    // unknown caption or a line that is only an expression comes back unchanged.
    EXPECT_EQ(reports::translateLine(c, QStringLiteral("Пики")), QStringLiteral("Peaks"));
    EXPECT_EQ(reports::translateLine(c, QStringLiteral("Плотность [bSize_Density]")),
              QStringLiteral("Density [bSize_Density]"));
    EXPECT_EQ(reports::translateLine(c, QStringLiteral("Нет такого[x]")),
              QStringLiteral("Нет такого[x]"));
    EXPECT_EQ(reports::translateLine(c, QStringLiteral("[szNameFile]")),
              QStringLiteral("[szNameFile]"));
}

TEST(BuiltInDefinition, EveryStaticCaptionIsADictionaryKey) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    const CaptionColumns c = reports::captionColumns();
    // The built-in definition has more than 20 pages, so the scan below covers a real report.
    ASSERT_GT(dm.CommonReport->pageCount(), 20);
    int captions = 0;
    for (engine::Object* o : dm.CommonReport->definition().allObjects()) {
        engine::Memo* m = o->asMemo();
        if (!m || !m->expressionsEnabled) continue;
        for (const QString& line : m->lines()) {
            // The caption is the text before the first '[', or the whole line when it has none.
            const QString caption = line.left(
                line.indexOf(QLatin1Char('[')) < 0 ? line.size() : line.indexOf(QLatin1Char('[')));
            // Program title, page counters, numbers and unit-free signs need no translation.
            if (caption.trimmed().isEmpty() || caption.startsWith(QStringLiteral("Tiberlan")) ||
                caption == QStringLiteral("№") || caption.startsWith(QLatin1Char('/')))
                continue;
            ++captions;
            EXPECT_GE(reports::findCaption(c.russian, caption), 0)
                << o->name.toStdString() << ": " << caption.toStdString();
        }
    }
    // At least 80 captions must be checked, so the test cannot pass by skipping every line.
    EXPECT_GT(captions, 80);
}

TEST(BuiltInDefinition, BandsBindToKnownSwitchesOrDatasets) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    // Collects the userName of every switch definition in every module. Each data band of the main
    // page must name one of them.
    QSet<QString> switches;
    for (tiberlan::reports::SwitchModule* m : dm.Switches().modules)
        for (const tiberlan::reports::SwitchDef& d : m->defs())
            switches << QString::fromUtf8(d.userName);
    QStringList bound;
    for (engine::Object* o : dm.CommonReport->definition().allObjects())
        if (engine::Band* b = o->asBand(); b && !b->dataset.isEmpty()) bound << b->dataset;
    // The 26 sections of the main page, in their order.
    const char* sections[] = {"Печать TitleRTF_TitleRTFPrint", "Заголовок методики_MethodPrint",
                              "Печать хроматограммы_ChromPrint",
                              "Печать параметров управления_ControlPrint"};
    // The main page must exist, and its data bands are listed in definition order.
    engine::Page* main = dm.CommonReport->definition().findPage(QStringLiteral("MainPage"));
    ASSERT_NE(main, nullptr);
    QStringList mainSections;
    for (const auto& b : main->bands())
        if (b->bandKind == engine::BandKind::Data) mainSections << b->dataset;
    ASSERT_EQ(mainSections.size(), 26);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mainSections[i], QString::fromUtf8(sections[i]));
    // Index 5 binds to the same switch as index 3, so both modes print under the control switch.
    EXPECT_EQ(mainSections[5], mainSections[3]);  // modes share the control switch
    EXPECT_EQ(mainSections[25], QStringLiteral("Печать EndRTF_EndRTFPrint"));
    for (const QString& s : mainSections) EXPECT_TRUE(switches.contains(s)) << s.toStdString();
    EXPECT_TRUE(bound.contains(QStringLiteral("Таблица  пиков_PeakDataSet")));
    EXPECT_TRUE(bound.contains(QStringLiteral("Части картинки_BitmapPartDataSet")));
    // Objects the report code and other tests look up by name. A rename in the definition must
    // keep each of them findable.
    for (const char* name : {"PeakTableVertMasterData",
                             "PeakTableHeaderMemo",
                             "PeakTableValueMemo",
                             "PeakTableFooterMemo",
                             "IdentTableVertMasterData",
                             "GroupValueMemo",
                             "JournalTableVertMasterData",
                             "CompStatVerticalMasterData",
                             "SolidPicture",
                             "SplitPicture",
                             "SplitPictureHeader",
                             "TitleRTFRichView",
                             "EndRTFRichView",
                             "ChromCommentMemo",
                             "ProbeCommentMemo",
                             "MethodCommentMemo",
                             "UserFormulaMemo",
                             "AddCalcRichView",
                             "AddCalcTableValueMemo",
                             "GasChargeHeaderTypeGaseMemo0",
                             "GasChargeHeaderTypeGaseMemo5",
                             "MethodCompHeaderMasterData",
                             "MethodGroupHeaderMasterData"})
        EXPECT_NE(dm.CommonReport->findObject(QString::fromLatin1(name)), nullptr) << name;
}

TEST(BuiltInDefinition, EnglishModeTranslatesCaptionsAndUsesTahoma) {
    reportstest::ensureApp();
    TDataModule1 ru(1), en(2);
    const QString ruText = allMemoText(ru.CommonReport->definition());
    const QString enText = allMemoText(en.CommonReport->definition());
    EXPECT_TRUE(ruText.contains(QStringLiteral("Пики")));
    EXPECT_FALSE(enText.contains(QStringLiteral("Пики")));
    EXPECT_TRUE(enText.contains(QStringLiteral("Peaks")));
    EXPECT_TRUE(enText.contains(QStringLiteral("Chromatogram file name")));
    EXPECT_TRUE(enText.contains(QStringLiteral("[szNameFile]")));
    // The English module sets Tahoma on the program title and keeps case-sensitive expressions.
    const auto* memo = en.CommonReport->findObject(QStringLiteral("ProgramTitleMemo"))->asMemo();
    EXPECT_EQ(memo->font.family, QStringLiteral("Tahoma"));
    EXPECT_TRUE(en.CommonReport->options().caseSensitive);
    // Both caption columns are loaded into the module, 444 rows each, matching captionColumns.
    EXPECT_EQ(en.RussianText.size(), 444);
    EXPECT_EQ(en.EnglishText.size(), 444);
}

TEST(DataModule, CreationState) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    // A fresh module starts at width 630 and at index -1, and is neither in design nor matrix
    // mode.
    EXPECT_EQ(dm.LimitPageWidth, 630);
    EXPECT_EQ(dm.IntStandartNumber, -1);
    EXPECT_FALSE(dm.DesignMode);
    EXPECT_FALSE(dm.MatrixMode);
    // The placeholder picture is a 10 x 10 white image until a job supplies one.
    EXPECT_EQ(dm.ReportBitmap.size(), QSize(10, 10));
    EXPECT_EQ(dm.ReportBitmap.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(dm.Counter.PeakColumn, 1);
    // Nine reports, matching the nine LazyReport members that the lazy-reading test lists.
    EXPECT_EQ(dm.Reports().size(), 9u);
}

// --- templates ---

class Templates : public ::testing::Test {
  protected:
    void SetUp() override {
        reportstest::ensureApp();
        ASSERT_TRUE(dir.isValid());
        // Marks the job as a chromatogram job, which uses template slot 1.
        job.CS_CHROM = true;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    TComStrEncode job;
    TTemplates t;
    RecordingSinkScope messages;
};

TEST_F(Templates, AGoodTemplateReplacesTheBuiltInDefinition) {
    TDataModule1 dm(1);
    // Slot 1 is switched on and points to a minimal valid template. Loading it replaces the
    // definition, whose name becomes "Mine", and raises no message.
    t.CheckTemplates[1] = true;
    t.FileTemplates[1] = write(QStringLiteral("my.fr3"),
                               "<?xml version=\"1.0\"?><Report version=\"1\" name=\"Mine\">"
                               "<Page name=\"P\"/></Report>");
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("Mine"));
    EXPECT_TRUE(messages.sink.requests.empty());
}

TEST_F(Templates, ATemplateThatFailsToLoadKeepsTheBuiltInOne) {
    TDataModule1 dm(1);
    const int pages = dm.CommonReport->pageCount();
    t.CheckTemplates[1] = true;
    // The XML stops inside an element, so loading fails. The name and page count stay as built in,
    // and one message starts with the error prefix and the path.
    t.FileTemplates[1] = write(QStringLiteral("broken.fr3"), "<Report version=\"1\"><Page");
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("CommonReport"));
    EXPECT_EQ(dm.CommonReport->pageCount(), pages);
    ASSERT_EQ(messages.sink.requests.size(), 1u);
    EXPECT_TRUE(messages.sink.requests[0].text.startsWith(
        QStringLiteral("Ошибка при загрузке шаблона отчета из файла ") + t.FileTemplates[1]));
}

TEST_F(Templates, AMissingFileIsReportedAndTheBuiltInOneUsed) {
    TDataModule1 dm(1);
    t.CheckTemplates[1] = true;
    t.FileTemplates[1] = dir.filePath(QStringLiteral("absent.fr3"));
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("CommonReport"));
    ASSERT_EQ(messages.sink.requests.size(), 1u);
    // The message puts the path between \r\n line breaks and ends by saying the standard template
    // will be used.
    EXPECT_EQ(messages.sink.requests[0].text,
              QStringLiteral("Невозможно найти файл шаблона отчета \r\n") + t.FileTemplates[1] +
                  QStringLiteral("\r\nБудет использоваться стандартный шаблон"));
}

TEST_F(Templates, SwitchedOffOrEmptySlotsAndOtherKindsAreLeftAlone) {
    TDataModule1 dm(1);
    const QString good = write(QStringLiteral("g.fr3"),
                               "<?xml version=\"1.0\"?><Report version=\"1\" name=\"Mine\"/>");
    // A switched-off slot, or a switched-on slot with an empty path, leaves the definition alone
    // and raises no message.
    t.CheckTemplates[1] = false;
    t.FileTemplates[1] = good;
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("CommonReport"));
    t.CheckTemplates[1] = true;
    t.FileTemplates[1].clear();
    dm.LoadCustomReportTemplate(job, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("CommonReport"));
    EXPECT_TRUE(messages.sink.requests.empty());
    // A method job takes slot 1 too; a noise job takes slot 2 only.
    TComStrEncode method;
    method.CS_METHOD = true;
    t.FileTemplates[1] = good;
    // A method job also takes slot 1 and loads "Mine". A noise job ignores slot 1, so the other
    // module stays built in.
    dm.LoadCustomReportTemplate(method, t);
    EXPECT_EQ(dm.CommonReport->definition().name, QStringLiteral("Mine"));
    TDataModule1 other(1);
    TComStrEncode noise;
    noise.CS_NOISE = true;
    other.LoadCustomReportTemplate(noise, t);
    EXPECT_EQ(other.CommonReport->definition().name, QStringLiteral("CommonReport"));
}

// --- page setup ---

struct AlbumCase {
    const char* what;
    std::function<void(TDataModule1&, TComStrEncode&)> setup;
    QStringList printers;
    int defaultPrinter;
    // The JobPrinter index the case expects after SetAlbumOrientation.
    int printerIndex;  // expected JobPrinter.printerIndex
    // The expected OrientFlag, OrientPrint, PageHeight, LimitPageWidth and JobPrinter paper code,
    // copies and duplex, in that order.
    int orientFlag, orientPrint, pageHeight, limitWidth, paperCode, copies, duplex;
    // Whether every page from index 1 on must be landscape.
    bool landscapePages;
};

TEST(SetAlbumOrientation, Cases) {
    reportstest::ensureApp();
    const QStringList two = {QStringLiteral("A"), QStringLiteral("B")};
    auto chromLandscape = [](TDataModule1& dm, TComStrEncode& j) {
        j.CS_CHROM = true;
        dm.PrintInfo.iPrint_Index = 1;
        dm.PrintInfo.bPrint_Orientation = 1;
        // dmFields marks which devmode values are set. Only the marked ones (paper 8, 3 copies,
        // duplex 2) reach JobPrinter.
        dm.PrintInfo.dmFields = devmode::PaperSize | devmode::Copies | devmode::Duplex;
        dm.PrintInfo.dmPaperSize = 8;
        dm.PrintInfo.dmCopies = 3;
        dm.PrintInfo.dmDuplex = 2;
        dm.PrintInfo.dmOrientation = 1;  // not copied: the orientation flag decides
    };
    const AlbumCase cases[] = {
        {"chromatogram job, landscape A3, 3 copies, duplex", chromLandscape, two, 0, 1, 1, 1, 650,
         650, 8, 3, 2, true},
        {"fields not marked as set are not applied",
         [&](TDataModule1& dm, TComStrEncode& j) {
             chromLandscape(dm, j);
             dm.PrintInfo.dmFields = 0;
         },
         two, 0, 1, 1, 1, 650, 650, 0, 1, 0, true},
        {"index past the printer list: the default printer",
         [&](TDataModule1& dm, TComStrEncode& j) {
             chromLandscape(dm, j);
             dm.PrintInfo.iPrint_Index = 7;
         },
         two, 1, 1, 1, 7, 650, 650, 8, 3, 2, true},
        {"no printer installed: orientation still applied", chromLandscape, QStringList{}, -1, -1,
         1, -2, 650, 650, 0, 1, 0, true},
        {"current printer (-1) keeps its settings",
         [&](TDataModule1& dm, TComStrEncode& j) {
             chromLandscape(dm, j);
             dm.PrintInfo.iPrint_Index = -1;
         },
         two, 0, -1, 1, -1, 650, 650, 0, 1, 0, true},
        {"a later kind wins: noise over chromatogram",
         [&](TDataModule1& dm, TComStrEncode& j) {
             chromLandscape(dm, j);
             j.CS_NOISE = true;
             dm.Noise.iPrint_Index = 0;
             // The noise settings win over the chromatogram settings: printer 0, portrait, page
             // height 1000 and width 650.
             dm.Noise.bPrint_Orientation = 0;
         },
         two, 0, 0, 0, 0, 1000, 650, 0, 1, 0, false},
        {"export type 7 widens the tables",
         [&](TDataModule1& dm, TComStrEncode& j) {
             j.CS_CHROM = true;
             dm.ExportMode = true;
             dm.PrintInfo.bImport_Type = 7;
         },
         two, 0, 0, 0, 0, 1000, 10000, 0, 1, 0, false},
        {"sample passport job: first printer, portrait",
         [](TDataModule1&, TComStrEncode& j) { j.CS_PASPORT_PROBE = true; }, two, 1, 0, 0, 0, 1000,
         650, 0, 1, 0, false},
    };
    for (const AlbumCase& c : cases) {
        TDataModule1 dm(1);
        TComStrEncode job;
        c.setup(dm, job);
        dm.SetAlbumOrientation(job, c.printers, c.defaultPrinter);
        // SCOPED_TRACE adds the case's name to every failure reported below it.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dm.OrientFlag, c.orientFlag);
        EXPECT_EQ(dm.OrientPrint, c.orientPrint);
        EXPECT_EQ(dm.PageHeight, c.pageHeight);
        EXPECT_EQ(dm.LimitPageWidth, c.limitWidth);
        EXPECT_EQ(dm.JobPrinter.printerIndex, c.printerIndex);
        EXPECT_EQ(dm.JobPrinter.paperCode, c.paperCode);
        EXPECT_EQ(dm.JobPrinter.copies, c.copies);
        EXPECT_EQ(dm.JobPrinter.duplex, c.duplex);
        EXPECT_EQ(dm.PrinterInstalled, !c.printers.isEmpty());
        EXPECT_EQ(dm.CommonReport->options().previewPrint, !c.printers.isEmpty());
        // Orientation is checked from page index 1 onward.
        for (int p = 1; p < dm.CommonReport->pageCount(); ++p)
            EXPECT_EQ(dm.CommonReport->page(p)->orientation == engine::Orientation::Landscape,
                      c.landscapePages);
    }
}

// A job reads only the definitions it prints; one read before or after the page setup gets the
// same orientation and Print button.
TEST(SetAlbumOrientation, DefinitionsAreReadOnFirstUseAndGetTheJobsPageSetup) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    // A fresh module has read none of its nine definitions.
    for (const LazyReport* r : {&dm.CommonReport, &dm.NoiseReport, &dm.StaticReport,
                                &dm.RTLReport, &dm.GRAD1Report, &dm.PacketReport, &dm.ShodReport,
                                &dm.PeakPropertyReport, &dm.PasportProbeReport})
        EXPECT_FALSE(r->loaded());
    // Dereferencing NoiseReport reads it before the page setup runs.
    EXPECT_GT(dm.NoiseReport->pageCount(), 1);  // read before the page setup
    TComStrEncode job;
    job.CS_NOISE = true;
    dm.Noise.bPrint_Orientation = 1;
    // An empty printer list, so the Print button (previewPrint) must be off in every report read.
    dm.SetAlbumOrientation(job, {}, -1);
    // The noise setup does not read CommonReport. Reading it afterwards through get() must still
    // give landscape pages and no Print button.
    EXPECT_FALSE(dm.CommonReport.loaded());
    for (engine::Report* r : {dm.NoiseReport.get(), dm.CommonReport.get()}) {
        EXPECT_FALSE(r->options().previewPrint);
        for (int p = 1; p < r->pageCount(); ++p)
            EXPECT_EQ(r->page(p)->orientation, engine::Orientation::Landscape) << p;
    }
    // Case sensitivity differs by report: on for CommonReport, off for ShodReport.
    EXPECT_TRUE(dm.CommonReport->options().caseSensitive);
    EXPECT_FALSE(dm.ShodReport->options().caseSensitive);
}

TEST(SetAlbumOrientation, DesignModeChangesNothing) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    // In design mode the page setup changes nothing: OrientFlag stays 0 and the width stays 630.
    dm.DesignMode = true;
    TComStrEncode job;
    job.CS_CHROM = true;
    dm.PrintInfo.bPrint_Orientation = 1;
    dm.SetAlbumOrientation(job, {QStringLiteral("A")}, 0);
    EXPECT_EQ(dm.OrientFlag, 0);
    EXPECT_EQ(dm.LimitPageWidth, 630);
}

TEST(DecodeModule, NamesTheDetectorOfTheRowAndNothingPastTheTable) {
    reportstest::ensureApp();
    TDataModule1 dm(1);
    TChromModule chrom;
    chrom.DetectorsCount = 2;
    chrom.Detectors[1].Main = 4;
    chrom.Detectors[1].Name = "ДТП-1";
    // MethDetectorNumber selects the Detectors row whose Main number and Name DecodeModule
    // returns: row 1 gives 4 and "ДТП-1".
    dm.Counter.MethDetectorNumber = 1;
    EXPECT_EQ(dm.DecodeModule(chrom).Number, 4);
    EXPECT_EQ(dm.DecodeModule(chrom).Name, QStringLiteral("ДТП-1"));
    // -1, 2 (equal to DetectorsCount) and 1000 all give an empty name.
    for (int bad : {-1, 2, 1000}) {
        dm.Counter.MethDetectorNumber = bad;
        EXPECT_EQ(dm.DecodeModule(chrom).Name, QString());
    }
    // With a count of 255 and row 12, DecodeModule returns Number 0.
    chrom.DetectorsCount = 255;  // a count past the table is clamped
    dm.Counter.MethDetectorNumber = 12;
    EXPECT_EQ(dm.DecodeModule(chrom).Number, 0);
}

// The engine's preview and progress wording is the language module's.
TEST(DataModule, EngineTextsFollowTheLanguageModule) {
    reportstest::ensureApp();
    auto& texts = tiberlan::lang::EngineTexts::instance();
    // Clears and loads the language 1 texts before the module is built.
    texts.clear();
    ASSERT_TRUE(texts.addXml(tiberlan::lang::engineResource(1)));
    TDataModule1 dm(1);
    // uiText returns the loaded text for a known key; the second argument is the fallback.
    EXPECT_EQ(engine::uiText("PreviewPrint", "Print"), QStringLiteral("Печать"));
    texts.clear();
    ASSERT_TRUE(texts.addXml(tiberlan::lang::engineResource(2)));
    EXPECT_EQ(engine::uiText("PreviewClose", "x"), QStringLiteral("Close"));
    texts.clear();  // a name nobody supplies keeps the engine's own text
    // After clear() no text is loaded, so the fallback "Close it" comes back unchanged.
    EXPECT_EQ(engine::uiText("PreviewClose", "Close it"), QStringLiteral("Close it"));
}
