// The print-job driver: command line, dispatch, messages and the end message.
#include <QFile>
#include <chrono>

#include "job_fixture.h"
#include "platform/end_message.h"

using namespace fixtures;
using namespace std::chrono_literals;
using tiberlan::exchange::decodeCommandLine;

// The flag word must be a whole decimal number in range, with an optional plus sign: empty,
// letters, trailing junk or too many digits decode as no job. The handle is taken only when the
// flags parsed, which is why the first rows give 0 and 4096 gives 77; it must be decimal and fit
// 32 bits, so 4294967295 is kept while -5, 4294967296 and "../x" give 0. Example: 1025 = 1 + 1024
// sets the chromatogram and group-print fields.
TEST(CommandLine, DecodesTheFlagWordAndTheHandle) {
    struct Case {
        const char* flags;
        const char* handle;
        std::uint32_t mainHandle;
        bool none, chrom, method, groupPrint, exportJob, preview;
    } cases[] = {
        {"", "77", 0, true, false, false, false, false, false},
        {"0", "77", 0, true, false, false, false, false, false},
        {"abc", "77", 0, true, false, false, false, false, false},
        {"1x", "77", 0, true, false, false, false, false, false},
        {"99999999999", "77", 0, true, false, false, false, false, false},
        {"1", "77", 77, false, true, false, false, false, false},
        {"+1", "77", 77, false, true, false, false, false, false},
        {"1025", "77", 77, false, true, false, true, false, false},
        {"4096", "77", 77, true, false, false, false, false, false},
        {"3", "4294967295", 4294967295u, false, true, true, false, false, false},
        {"73729", "5", 5, false, true, false, false, true, true},  // 1 + 8192 + 65536
        {"1", "", 0, false, true, false, false, false, false},
        {"1", "12ab", 0, false, true, false, false, false, false},
        {"1", "-5", 0, false, true, false, false, false, false},
        {"1", "4294967296", 0, false, true, false, false, false, false},
        {"1", "../x", 0, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        const auto d = decodeCommandLine(c.flags, c.handle);
        SCOPED_TRACE(std::string(c.flags) + " " + c.handle);
        EXPECT_EQ(d.mainHandle, c.mainHandle);
        EXPECT_EQ(d.job.CS_NONE, c.none);
        EXPECT_EQ(d.job.CS_CHROM, c.chrom);
        EXPECT_EQ(d.job.CS_METHOD, c.method);
        EXPECT_EQ(d.job.CS_GROUPPRINT, c.groupPrint);
        EXPECT_EQ(d.job.CS_EXPORT, c.exportJob);
        EXPECT_EQ(d.job.CS_PREVIEW, c.preview);
    }
    // Every bit lands in its own field and back.
    for (std::uint32_t bit = 0; bit < 17; ++bit) {
        // 4096 decodes as no job (see the table), so that bit has no field to come back from.
        if (bit == 12) continue;
        // Bits 0 to 16 each on their own: encodeFlagWord must rebuild exactly the word that was
        // decoded.
        const auto d = decodeCommandLine(std::to_string(1u << bit), "1");
        EXPECT_EQ(tiberlan::exchange::encodeFlagWord(d.job), 1u << bit) << bit;
    }
}

namespace {

// One command line run against the driver: the seam calls and English message lines it must cause,
// whether the end message arrives, the print settings version published and whether template
// loading throws.
struct JobRow {
    const char* flags;
    const char* handle;  // "H" stands for the workstation's handle
    std::vector<std::string> calls;
    std::vector<QString> messages;  // English lines, in order
    bool endMessage;
    // 16 is the version the rows expect to pass; the row with 15 expects the version message
    // followed by message 1.
    std::int32_t printVersion = 16;
    bool throwOnTemplates = false;
};

}  // namespace

class DriverTable : public JobTest {};

// Every row publishes the same blocks under a new handle and changes only flags, handle, version
// and template failure. The row that throws from the template step still reaches ShowChromReport
// but adds the transfer message; the rows whose handle does not parse read no settings and post no
// end message.
TEST_F(DriverTable, CommandLinesAgainstDispatchMessagesAndEndMessage) {
    const QString noSettings = english(tiberlan::exchange::kNoPrintSettings);
    const QString version = english(tiberlan::exchange::kVersionMismatch);
    const QString transfer = english(tiberlan::exchange::kTransferError);
    const std::vector<JobRow> rows = {
        // No job: the template step runs with nothing to replace, no report, no message.
        {"0", "H", {"LoadCustomReportTemplate"}, {}, false},
        {"", "H", {"LoadCustomReportTemplate"}, {}, false},
        {"abc", "H", {"LoadCustomReportTemplate"}, {}, false},
        {"1025", "H", {"LoadCustomReportTemplate", "ShowChromReport"}, {}, true},
        {"4096", "H", {"LoadCustomReportTemplate"}, {}, true},
        {"3", "H", {"LoadCustomReportTemplate", "ShowChromReport"}, {}, true},
        {"12", "H", {"LoadCustomReportTemplate", "ShowNoiseReport"}, {}, true},
        {"4", "H", {"LoadCustomReportTemplate", "ShowStatistReport"}, {}, true},
        // No handle: plain block names, which this workstation did not write; no end message.
        {"1", "12ab", {"LoadCustomReportTemplate"}, {noSettings, english(1)}, false},
        {"1", "", {"LoadCustomReportTemplate"}, {noSettings, english(1)}, false},
        {"1", "H", {"LoadCustomReportTemplate"}, {version, english(1)}, true, 15},
        {"1", "H", {"LoadCustomReportTemplate", "ShowChromReport"}, {transfer}, true, 16, true},
        {"2", "H", {"LoadCustomReportTemplate"}, {english(2)}, true},
        {"512", "H", {"LoadCustomReportTemplate"}, {english(9)}, true},
        {"2048", "H", {"LoadCustomReportTemplate"}, {english(9)}, true},
        {"16", "H", {"LoadCustomReportTemplate"}, {english(5)}, true},
        {"32", "H", {"LoadCustomReportTemplate"}, {english(6)}, true},
        {"128", "H", {"LoadCustomReportTemplate"}, {english(8)}, true},
        {"64", "H", {"LoadCustomReportTemplate"}, {english(7)}, true},
    };
    for (const JobRow& row : rows) {
        SCOPED_TRACE(std::string(row.flags) + " " + row.handle);
        sink.requests.clear();
        reports.calls.clear();
        reports.throwOnTemplates = row.throwOnTemplates;
        // A new data module per row, also set as the global DataModule1, so state loaded by one
        // row cannot satisfy the next.
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        // A fresh handle per row keeps each row from reading blocks left by another.
        const std::uint32_t h = freshHandle();
        Workstation ws(h);
        ASSERT_TRUE(ws.put(mmf_PRINTINFO, printSettings(row.printVersion)));
        ASSERT_TRUE(ws.put(mmf_CHROM, chromStream()));
        ASSERT_TRUE(ws.put(mmf_BITMAP, bmp(20, 10, Qt::red)));
        ASSERT_TRUE(ws.put(mmf_NOISE, Bytes(1602, 1)));
        ASSERT_TRUE(ws.put(mmf_STATIST, Bytes(2762, 1)));
        ASSERT_TRUE(ws.publish());
        tiberlan::platform::WindowMessageQueue window(h);
        ASSERT_TRUE(window.valid());
        {
            TReportPrintModule module(reports);
            module.SetCommandLine(row.flags,
                                  std::string(row.handle) == "H" ? std::to_string(h) : row.handle);
            // Every row expects PrintReports to return false.
            EXPECT_FALSE(module.PrintReports());
        }  // the module goes: the end message leaves now
        EXPECT_EQ(reports.calls, row.calls);
        QStringList expected;
        for (const QString& m : row.messages) expected << m;
        EXPECT_EQ(messages(), expected);
        // Two seconds where the message is expected, 50 ms where it must not come, so rows without
        // one do not slow the table.
        const auto m = window.wait(row.endMessage ? 2000ms : 50ms);
        EXPECT_EQ(m.has_value(), row.endMessage);
        if (m) {
            EXPECT_EQ(m->msg, 1127u);
        }
    }
}

// onShow runs inside ShowChromReport, so its checks see the data as the report would: 40 points
// whose last value is 39 * 10 = 390, as chromStream writes them.
TEST_F(DriverTable, ChromatogramJobReachesTheSeamWithTheLoadedDataAndClearsTheFlags) {
    const std::uint32_t h = freshHandle();
    Workstation ws(h);
    Bytes settings = printSettings();
    ASSERT_TRUE(ws.put(mmf_PRINTINFO, settings));
    ASSERT_TRUE(ws.put(mmf_CHROM, chromStream(40)));
    ASSERT_TRUE(ws.put(mmf_BITMAP, bmp(30, 12, Qt::blue)));
    ASSERT_TRUE(ws.publish());
    reports.onShow = [&] {
        EXPECT_EQ(val(ChromModule->Chrom.lChrom_Long), 40);
        ASSERT_EQ(ChromModule->Signal[0].size(), 40u);
        EXPECT_EQ(ChromModule->Signal[0][39], 390);
        EXPECT_EQ(DataModule1->ReportBitmap.size(), QSize(30, 12));
        EXPECT_EQ(val(DataModule1->PrintInfo.iPrint_Version), 16);
        EXPECT_EQ(DataModule1->MainHandle, h);
        EXPECT_EQ(ChromModule->MainHandle, h);
    };
    {
        TReportPrintModule module(reports);
        // 73729 = 1 + 8192 + 65536, which the decode table maps to chromatogram, export and
        // preview.
        module.SetCommandLine("73729", std::to_string(h));  // chromatogram, export, preview
        module.PrintReports();
        // ExportMode is read while the module still exists, before its scope ends.
        EXPECT_TRUE(dm->ExportMode);
    }
    ASSERT_EQ(reports.calls.size(), 2u);
    EXPECT_TRUE(reports.lastJob.CS_PREVIEW);
    // Read after the module is gone: the ready flags of the taken blocks must be back at 0.
    const TMemConfig after = ws.readBack();
    EXPECT_EQ(val(after.ChromReady), 0);
    EXPECT_EQ(val(after.BitmapReady), 0);
    EXPECT_EQ(val(after.PrintInfoFileSize), 1346);
}

// The first CreateProgKey writes the settings file and six template pairs, checks at 0 and files
// empty, and no seventh.
TEST_F(DriverTable, TemplateChoicesFirstStartAndRoundTrip) {
    TReportPrintModule module(reports);
    module.CreateProgKey();
    const QString file = config.path() + "/Orvessa/TiberlanPrint.ini";
    ASSERT_TRUE(QFile::exists(file));
    tiberlan::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(TReportPrintModule::kTemplateKey, false));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(reg.readInteger(QString("TemplateCheck%1").arg(i)), 0);
        EXPECT_TRUE(reg.valueExists(QString("TemplateFile%1").arg(i)));
        EXPECT_TRUE(reg.readString(QString("TemplateFile%1").arg(i)).isEmpty());
    }
    EXPECT_FALSE(reg.valueExists("TemplateCheck7"));
    reg.closeKey();

    // The entry set to checked and the Cyrillic path must survive WriteInfoToReg and a new
    // module's read; TemplateCheck5 = 7 is read back as CheckTemplates[5].
    module.Templates.CheckTemplates[2] = true;
    module.Templates.FileTemplates[2] = QString::fromUtf8("/home/u/шум.fr3");
    module.WriteInfoToReg();
    // A stored 7 reads as checked; a value written by hand is kept, not overwritten.
    ASSERT_TRUE(reg.openKey(TReportPrintModule::kTemplateKey, false));
    reg.writeInteger("TemplateCheck5", 7);
    reg.closeKey();
    TReportPrintModule again(reports);
    again.CreateProgKey();
    EXPECT_TRUE(again.Templates.CheckTemplates[2]);
    EXPECT_EQ(again.Templates.FileTemplates[2], QString::fromUtf8("/home/u/шум.fr3"));
    EXPECT_TRUE(again.Templates.CheckTemplates[5]);
    EXPECT_FALSE(again.Templates.CheckTemplates[1]);
}

// LoadCustomReportTemplate stays silent; each Show operation posts an error in the language
// LangIndex selects: 1 gives Russian text, 2 English.
TEST(UnavailableReports, TellTheUserInTheCurrentLanguage) {
    tiberlan::platform::RecordingMessageSink sink;
    tiberlan::platform::setMessageSink(&sink);
    LangIndex = 1;
    tiberlan::exchange::UnavailableReportOperations ops;
    TComStrEncode job;
    ops.LoadCustomReportTemplate(job);
    EXPECT_TRUE(sink.requests.empty());
    ops.ShowChromReport(job);
    LangIndex = 2;
    ops.ShowPacketReport(job);
    tiberlan::platform::setMessageSink(nullptr);
    ASSERT_EQ(sink.requests.size(), 2u);
    EXPECT_TRUE(sink.requests[0].text.contains(QString::fromUtf8("хроматограмма")));
    EXPECT_EQ(sink.requests[1].text,
              "The packet report is not available in this build of the print program");
    EXPECT_EQ(sink.requests[1].icon, tiberlan::platform::MessageIcon::Error);
}
