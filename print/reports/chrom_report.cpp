/*
 * Runs the chromatogram print job. PrepareChromReport copies the job's options, title and closing
 * blocks, table widths and list data into the data module and builds a ChromReportContent that
 * makes the picture, datasets and variables. It then works out which sections show, installs
 * per-object print hooks that capture the content and module by reference, and lets the engine
 * prepare the pages, clearing the hooks afterwards. On the path without a prepare the hooks stay
 * installed and the content goes out through keepContent. ShowChromReport sends export jobs to
 * ExportReport and otherwise prepares and hands the pages to OutputReport.
 */
#include "reports/chrom_report.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/output.h"
#include "reports/visibles.h"

namespace tiberlan::reports {

namespace {

// Both languages are joined by CRLF and passed through LangText; the file name is appended after.
constexpr const char* kCannotOpen =
    "Невозможно открыть/загрузить файл \r\nIt is impossible to open/load a file";
// Caps the rows of the additional calculation graph dataset.
constexpr int kMaxGraphs = 100;
// Ties the file limit to the rich-text object's limit, so a block that passes ReadRichTextBlock
// also fits the object.
static_assert(kMaxRichTextFile == engine::RichText::kMaxBytes);

// The temperature program tables: one cursor for both, rows as the method's programs hold them.
void registerTempPrograms(TDataModule1& dm, engine::Report& report, const ColumnPrograms& p,
                          const FormatSettings& fmt) {
    // The module keeps its own copies because the row handlers read them during the prepare, after
    // `p` is gone.
    std::copy(p.prog1.begin(), p.prog1.end(), dm.ColumnPointProg1.begin());
    std::copy(p.prog2.begin(), p.prog2.end(), dm.ColumnPointProg2.begin());
    dm.ColumPointMaxCount1 = p.count1;
    dm.ColumPointMaxCount2 = p.count2;
    // fmt is captured by value: the handlers run during the prepare, after this function returns,
    // when a reference to the parameter would dangle.
    auto bind = [&dm, &report, fmt](const char* name, int rows, bool first) {
        engine::UserDataset& d = report.registerDataset(QString::fromUtf8(name), rows);
        // One handler serves first, next and prior: each reloads the three texts for the cursor's
        // new record. Record 2 of the first table prints ColumnPointProg1[2]; a record outside the
        // array prints zeros.
        d.onFirst = d.onNext = d.onPrior = [&dm, &report, fmt, first](engine::UserDataset& ds) {
            const int r = ds.recNo();
            std::array<double, 3> v{};
            if (first && r >= 0 && r < static_cast<int>(dm.ColumnPointProg1.size()))
                v = dm.ColumnPointProg1[static_cast<std::size_t>(r)];
            if (!first && r >= 0 && r < static_cast<int>(dm.ColumnPointProg2.size()))
                v = dm.ColumnPointProg2[static_cast<std::size_t>(r)];
            // Col_Point tells columnProgramRow which row is printing.
            dm.Counter.Col_Point = r;
            report.setText(QStringLiteral("PrgrColumnTemp"), NumberText(v[0], fmt));
            report.setText(QStringLiteral("PrgrColumnTime"), NumberText(v[1], fmt));
            report.setText(QStringLiteral("PrgrColumnSpeed"), NumberText(v[2], fmt));
        };
    };
    bind(kTempProgrDataSet1, p.count1, true);
    bind(kTempProgrDataSet2, p.count2, false);
}

// The row hook of the column program table: the last row is the final temperature, which has
// no hold time and no rate.
void columnProgramRow(const TDataModule1& dm, engine::Object& o) {
    // With ColumPointMaxCount1 = 4, rows 0 to 2 print time and rate and row 3 hides both.
    if (o.name == u"PrgrColumnTimeMemo" || o.name == u"PrgrColumnSpeedMemo")
        o.printable = dm.Counter.Col_Point < dm.ColumPointMaxCount1 - 1;
}

// The title and closing blocks: the file's rich text with its formatting, or nothing. The
// module keeps each block's bytes one character per byte (Latin-1), as RTF is 8-bit.
void richTextBlocks(const TDataModule1& dm, engine::Object& o) {
    const bool title = o.name == u"TitleRTFRichView";
    if (!title && o.name != u"EndRTFRichView") return;
    const bool wanted =
        title ? dm.PrintInfo.bFlag_PageFirst != 0 : dm.PrintInfo.bFlag_PageLast != 0;
    // toLatin1 undoes the fromLatin1 of PrepareChromReport, so the file's bytes reach the
    // rich-text object unchanged.
    const QByteArray bytes = wanted ? (title ? dm.TitleRTF : dm.EndRTF).toLatin1() : QByteArray();
    if (engine::RichText* rt = o.asRichText()) {
        if (bytes.isEmpty())
            rt->clear();
        else
            rt->loadFromData(bytes);  // RTF, or plain text when it is none; never fails
    } else if (engine::Memo* m = o.asMemo()) {
        // A template that shows the block in a memo gets its plain text.
        engine::RichText plain;
        plain.loadFromData(bytes);
        m->text = bytes.isEmpty() ? QString() : plain.plainText();
        // Text taken from the file is printed as it is, not read as report expressions.
        m->expressionsEnabled = false;
    } else {
        // Other object kinds under these names keep their visibility.
        return;
    }
    // An unwanted or empty block hides the object entirely, rather than printing it blank.
    o.visible = !bytes.isEmpty();
}

}  // namespace

QByteArray ReadRichTextBlock(const QString& fileName) {
    QFile f(fileName);
    // The size is checked before opening; reading one byte past the limit below also catches a
    // file that grew meanwhile. A file of 4 MiB plus 10 bytes reads as 4 MiB plus 1 and is
    // refused.
    const qint64 size = QFileInfo(fileName).size();
    if (size > kMaxRichTextFile || !f.open(QIODevice::ReadOnly)) {
        platform::showErrorMessage(LangText(kCannotOpen) + fileName);
        return {};
    }
    const QByteArray bytes = f.read(kMaxRichTextFile + 1);
    if (bytes.size() > kMaxRichTextFile || f.error() != QFileDevice::NoError) {
        platform::showErrorMessage(LangText(kCannotOpen) + fileName);
        return {};
    }
    // A file holding only blanks becomes empty, so its block is hidden.
    return bytes.trimmed();
}

bool PrepareChromReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job,
                        QString* error, std::unique_ptr<ChromReportContent>* keepContent,
                        bool preparePages) {
    engine::Report& report = *dm.CommonReport;
    const INFORM_PRINT& pi = dm.PrintInfo;
    const int exportType = dm.ExportType();
    // 2. Method print options and page setup.
    dm.MethodPrintInfo = MethodPrintOf(pi);
    dm.SetAlbumOrientation(job);
    // Matrix mode is never used in design mode.
    dm.MatrixMode = !dm.DesignMode && pi.bPrintSimple != 0;
    // 4. Title and closing blocks.
    dm.TitleRTF.clear();
    dm.EndRTF.clear();
    if (!dm.DesignMode) {
        const QString first = FieldText(pi.szFirst_Name, sizeof pi.szFirst_Name);
        const QString last = FieldText(pi.szLast_Name, sizeof pi.szLast_Name);
        // A missing path or a folder gives no block and no message; only an existing file that
        // cannot be read is reported.
        if (pi.bFlag_PageFirst && !first.isEmpty() && QFileInfo(first).isFile())
            dm.TitleRTF = QString::fromLatin1(ReadRichTextBlock(first));
        if (pi.bFlag_PageLast && !last.isEmpty() && QFileInfo(last).isFile())
            dm.EndRTF = QString::fromLatin1(ReadRichTextBlock(last));
    }
    // 5. The job kind.
    dm.MethodPrint = false;
    dm.ChromPrint = true;

    ChromJob cj;
    cj.lang = LangIndex;
    cj.fmt = FormatSettings::system();
    cj.methodPrint = false;
    cj.designMode = dm.DesignMode;
    cj.exportMode = dm.ExportMode;
    cj.exportType = exportType;
    cj.matrixMode = dm.MatrixMode;
    cj.limitPageWidth = dm.LimitPageWidth;
    cj.pageHeight = dm.PageHeight;
    auto contentOwner = std::make_unique<ChromReportContent>(chrom, pi, report, cj);
    ChromReportContent& content = *contentOwner;

    // 7. Column widths of the five tables.
    content.ComputeTableWidths();
    const TableWidths& w = content.Widths();
    // Copies start at index 1: slot 0 of each module array is not filled here.
    std::copy(w.peak.begin(), w.peak.end(), dm.PeakWidths.begin() + 1);
    std::copy(w.ident.begin(), w.ident.end(), dm.IdentWidths.begin() + 1);
    std::copy(w.group.begin(), w.group.end(), dm.GroupWidths.begin() + 1);
    std::copy(w.journal.begin(), w.journal.end(), dm.JournalWidths.begin() + 1);
    std::copy(w.stat.begin(), w.stat.end(), dm.CompStatWidths.begin() + 1);
    // 8. Text exports print no picture.
    if (dm.ExportMode && (exportType == 9 || exportType == 10)) chrom.method.bPrint_Chrom = 0;
    // 9. The picture, whole or in strips.
    content.PreparePicture(dm.ReportBitmap);
    // 10. Additional calculation lists.
    content.CollectLists();
    // The module holds at most 10 entries: with 13 from the content, 10 are copied.
    dm.AddCalcCoefsCount = std::min<int>(content.AddCalcCoefsCount(), 10);
    for (int i = 0; i < dm.AddCalcCoefsCount; ++i)
        dm.AddCalcCoefs[static_cast<std::size_t>(i)] = {
            content.AddCalcCoefs()[static_cast<std::size_t>(i)].Header,
            content.AddCalcCoefs()[static_cast<std::size_t>(i)].Value};
    const auto& nd = content.NonDetectedComps();
    // Runs over the module's whole array, resetting the slots beyond the content's list so no
    // earlier job's entries remain.
    for (std::size_t i = 0; i < dm.NonDetectedComps.size(); ++i)
        dm.NonDetectedComps[i] = i < nd.size()
                                     ? TOneNonDetectComp{nd[i].Name, nd[i].Conc, nd[i].ConcU}
                                     : TOneNonDetectComp{};
    // 3, 11. Row counts and handlers of the tables and lists.
    content.RegisterDatasets();
    // 12. Variables, switches, graphs.
    content.SetCommonReportVariables();
    dm.IntStandartNumber = content.IntStandartNumber();

    VisiblesInput in;
    in.chrom = &chrom.Chrom;
    in.method = &chrom.method;
    in.printInfo = &pi;
    in.methodPrint = dm.MethodPrintInfo;
    in.methodJob = dm.MethodPrint;
    in.chromJob = dm.ChromPrint;
    in.designMode = dm.DesignMode;
    in.exportJob = dm.ExportMode;
    in.exportType = exportType;
    in.addCalcCoefsCount = dm.AddCalcCoefsCount;
    in.identAddOnEmpty = content.IdentAddOn().trimmed().isEmpty();
    // The count is clamped to the array, so a negative count visits no detector and a larger one
    // stops at the last slot.
    const int detectors =
        std::clamp(chrom.DetectorsCount, 0, static_cast<int>(chrom.Detectors.size()));
    for (int d = 0; d < detectors; ++d)
        in.anyDetectorVisible |= chrom.Detectors[static_cast<std::size_t>(d)].Visible;
    in.workingDetectors = QString::fromStdString(chrom.WorkDetList());
    ReportSwitches sw = dm.Switches();
    // The picture decides its own form; the switch module keeps what it chose.
    if (const engine::UserDataset* solid =
            report.dataset(QString::fromUtf8(ds::ChromPicturePrintSolid)))
        sw.setRows("ChromPicturePrintSolid", solid->rangeEndCount());
    const VisiblesResult vis = CommonReportVisibles(in, sw);
    // When the switches are not applied, the temperature program tables are not registered either.
    if (vis.applied) {
        sw.apply(report);
        // Six memos, suffixes 0 to 5.
        for (int k = 0; k <= 5; ++k)
            if (engine::Object* o =
                    report.findObject(QStringLiteral("GasChargeHeaderTypeGaseMemo%1").arg(k)))
                o->visible = !vis.hideGasChargeHeaders;
        registerTempPrograms(dm, report, columnPrograms(chrom.method), cj.fmt);
    }
    // A graph count of 150 registers 100 rows; a negative one registers none.
    report.registerDataset(QString::fromUtf8(ds::AddCalcGraphsDataSet),
                           std::clamp(chrom.AddCalcGraphCount, 0, kMaxGraphs));

    // The content's hook runs first, so the two module hooks decide last for the objects they
    // handle.
    report.onBeforePrint = [&content, &dm](engine::Object& o) {
        content.BeforePrint(o);
        richTextBlocks(dm, o);
        columnProgramRow(dm, o);
    };
    report.onAfterPrint = [&content, &dm](engine::Object& o, const engine::PrintPlace& p) {
        content.AfterPrint(o, p);
        if (o.name == u"SplitPictureHeader")
            dm.FirstBitmapPartHeight = content.FirstBitmapPartHeight();
    };
    if (!preparePages) {
        if (keepContent) *keepContent = std::move(contentOwner);
        return true;
    }
    // A long table shows the progress of the prepare.
    const TYPE_METHOD& m = chrom.method;
    // Progress is shown only above 200 peaks, and only when the peak or identification table
    // prints.
    report.options().showProgress =
        chrom.GetChromPeakCount() > 200 && (m.bPrint_Peak || m.bPrint_Ident);
    std::unique_ptr<engine::ProgressWindow> progress;
    // A progress window appears only when the run is interactive.
    if (report.options().showProgress && platform::interactive()) {
        progress = std::make_unique<engine::ProgressWindow>();
        report.onProgress = progress->handler();
    } else {
        report.onProgress = nullptr;
    }
    const engine::PrepareResult r = report.prepare();
    // The handlers refer to this frame's content.
    report.onBeforePrint = nullptr;
    report.onAfterPrint = nullptr;
    report.onProgress = nullptr;
    for (const QString& warning : r.warnings) qWarning("CommonReport: %s", qPrintable(warning));
    // A cancel is reported as "cancelled", which ShowChromReport recognises to show nothing; the
    // error is written only when a pointer is given.
    if (!r.ok && error) *error = r.cancelled ? QStringLiteral("cancelled") : r.error;
    // On failure the content is destroyed when this function returns.
    if (r.ok && keepContent) *keepContent = std::move(contentOwner);
    return r.ok;
}

void ShowChromReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job) {
    if (dm.ExportMode) {
        // Export jobs go to ExportReport and are not prepared here.
        ExportReport(dm, chrom, job);
        return;
    }
    QString error;
    if (!PrepareChromReport(dm, chrom, job, &error)) {
        // Every failure other than a cancel is shown, even one without text.
        if (error != QStringLiteral("cancelled")) ShowPrintError(error);
        return;
    }
    OutputReport(dm, dm.CommonReport->preparedShared(), job, 1);
}

}  // namespace tiberlan::reports
