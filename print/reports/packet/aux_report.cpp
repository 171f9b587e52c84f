/*
 * Helpers shared by the secondary reports: an empty format setting, the file-name cut of a
 * workstation path, a user dataset whose navigation events fill one row, and the two ways a job
 * ends. One prepares the report and then prints or previews it. The other runs the caller's setup
 * and preparation inside the export step.
 */
#include "reports/packet/aux_report.h"

#include <algorithm>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "reports/data_module1.h"
#include "reports/export.h"

namespace tiberlan::reports {

FormatSettings AuxReportFormat() {
    return FormatSettings{};
}

QString FileNamePart(const QString& path) {
    // Takes the later of the last backslash and the last slash, so "C:\a/b.met" gives "b.met".
    // With neither present both are -1, and the whole path comes back.
    const qsizetype cut = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')});
    return cut >= 0 ? path.mid(cut + 1) : path;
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
    QString error;
    if (!PrepareWithProgress(report, name, false, &error)) {
        if (error != QStringLiteral("cancelled")) ShowPrintError(error);
        return;
    }
    OutputPreparedReport(dm, report, job, false);
}

void ExportAuxReport(TDataModule1& dm, engine::Report& report, const char* name,
                     const char* reportName, const std::function<void()>& setup) {
    ExportRenderedReport(dm, report, reportName, [&](QString* error) {
        setup();
        return PrepareWithProgress(report, name, false, error);
    });
}

}  // namespace tiberlan::reports
