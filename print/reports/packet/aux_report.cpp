#include "reports/packet/aux_report.h"

#include <algorithm>

#include "engine/Model.h"
#include "engine/Prepared.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "reports/export.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kNoPreview =
    "Просмотр отчета без экрана невозможен\r\nThe report cannot be previewed without a display";
constexpr const char* kNoPrinter = "Принтер не установлен\r\nNo printer is installed";

}  // namespace

FormatSettings AuxReportFormat() {
    return FormatSettings{};
}

QString FileNamePart(const QString& path) {
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')});
    return cut >= 0 ? path.mid(cut + 1) : path;
}

void AdjustForSimplePrinting(engine::Object& o, bool matrixMode) {
    if (!matrixMode) return;
    if (engine::Memo* memo = o.asMemo()) {
        memo->fill = engine::kWhite;
        memo->textColor = engine::kBlack;
        memo->frame.lines = engine::Frame::All;
        memo->frame.color = engine::kBlack;
        memo->style.clear();
        memo->highlight = engine::Highlight{};
    }
}

void BindRows(engine::Report& report, const char* userName, int rows, int* cursor,
              std::function<void(int)> row) {
    engine::UserDataset& d = report.registerDataset(QString::fromUtf8(userName), std::max(rows, 0));
    d.onFirst = d.onNext = d.onPrior = [cursor, row = std::move(row)](engine::UserDataset& ds) {
        if (cursor) *cursor = ds.recNo();
        row(ds.recNo());
    };
}

void PrintOrPreview(TDataModule1& dm, engine::Report& report, const TComStrEncode& job,
                    const char* name) {
    const engine::PrepareResult r = report.prepare();
    for (const QString& warning : r.warnings) qWarning("%s: %s", name, qPrintable(warning));
    if (!r.ok) {
        if (!r.cancelled) ShowPrintError(r.error);
        return;
    }
    auto pages = report.preparedShared();
    if (job.CS_PREVIEW) {
        if (!platform::interactive()) {
            // Nobody could close a preview window here: the job ends with a note instead.
            platform::showErrorMessage(LangText(kNoPreview));
            return;
        }
        engine::PreviewOptions po;
        po.printButton = dm.PrinterInstalled;
        po.hiddenFilters = {QStringLiteral("xml"), QStringLiteral("xls"), QStringLiteral("rtf")};
        po.title = QStringLiteral("Tiberlan");
        engine::showPreview(pages, po, dm.JobPrinter);
        return;
    }
    engine::PrintSettings ps = dm.JobPrinter;
    if (!dm.PrinterInstalled) {
        ShowPrintError(LangText(kNoPrinter));
        return;
    }
    // The printer dialog needs a user; without one the job prints on the chosen printer.
    const bool dialog = job.CS_SELPRINT && platform::interactive();
    const engine::PrintResult pr = engine::printReport(*pages, ps, dialog);
    if (!pr.ok && !pr.cancelled) ShowPrintError(pr.error);
}

}  // namespace tiberlan::reports
