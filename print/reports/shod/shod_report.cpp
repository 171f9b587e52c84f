/*
 * Fills ShodReport from the convergence block. Two user datasets, chromatograms and components,
 * each move their own cursor, and both call one routine that rewrites every row variable from both
 * cursors. SetupShodReport resets the cursors, clamps the row counts and sets the header
 * variables. ShowShodReport either runs the setup inside the auxiliary export path or sets up and
 * then prints or previews, sending any std::exception to the shared print-error handling.
 */
#include "reports/shod/shod_report.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/packet/aux_report.h"

namespace tiberlan::reports {

namespace {

constexpr const char* kChromDataSet = "Сходимость-Хроматограммы_ShodChromDataSet";
constexpr const char* kCompDataSet = "Сходимость-Компоненты_ShodCompDataSet";
// Chromatogram rows are clamped to this count, and a cursor outside it gives an empty file name.
constexpr int kMaxChromNames = 18;

// The row variables of both tables, from both cursors.
void setRowVariables(const TDataModule1& dm, engine::Report& report, int lang) {
    const INFORM_METROLOG_PRINT& s = dm.SHOD;
    const int chrom = dm.Counter.ShodChrom;
    const int comp = dm.Counter.ShodComp;
    // Both cursors are range-checked because either dataset can move while the other's cursor
    // stays where it was.
    report.setText(QStringLiteral("ChromFileName"),
                   chrom >= 0 && chrom < kMaxChromNames ? FieldText(s.szChrom_Name[chrom])
                                                        : QString());
    const bool hasComp = comp >= 0 && comp < dm.ShodCount;
    // Component rows come from ShodData and are bounded by ShodCount, not by the block's own
    // count.
    const CONVERGENCE_ROW* row = hasComp ? &(*dm.ShodData)[static_cast<std::size_t>(comp)] : nullptr;
    report.setText(QStringLiteral("ComponentName"), row ? FieldText(row->szComp_Name) : QString());
    report.setText(QStringLiteral("Shod"), row ? ShodText(row->dConv, lang) : QString());
}

}  // namespace

QString ShodText(double convergence, int lang) {
    // Both the -1 mark and NaN give the language's "not determined" line; any other value,
    // infinity included, goes to GeneralText.
    if (convergence == -1 || std::isnan(convergence))
        return LangLine("Не определено\r\nUnknown", lang);
    return GeneralText(convergence, 8, 5, AuxReportFormat());
}

void SetupShodReport(TDataModule1& dm, const TComStrEncode& job) {
    engine::Report& report = *dm.ShodReport;
    const INFORM_METROLOG_PRINT& s = dm.SHOD;
    const int lang = LangIndex;
    dm.SetAlbumOrientation(job);
    dm.MatrixMode = false;
    // Both tables start at their first row on each setup.
    dm.Counter.ShodChrom = dm.Counter.ShodComp = 0;
    // Copies: the record is packed.
    const int numChrom = s.iNum_Chrom, numComp = s.iNum_Comp;
    const int chroms = std::clamp(numChrom, 0, kMaxChromNames);
    // A negative count binds no rows; a component count above what ShodData holds is cut down,
    // e.g. iNum_Comp = 40 with ShodCount = 25 binds at most 25 rows.
    const int comps = std::clamp(numComp, 0, std::min(dm.ShodCount, TDataModule1::kMaxShodRows));
    // One callback serves both tables: it ignores its argument and reads both cursors from the
    // module.
    auto rows = [&dm, &report, lang](int) { setRowVariables(dm, report, lang); };
    BindRows(report, kChromDataSet, chroms, &dm.Counter.ShodChrom, rows);
    BindRows(report, kCompDataSet, comps, &dm.Counter.ShodComp, rows);
    report.setInteger(QStringLiteral("bNum_Chrom"), s.bNum_Chrom);
    report.setText(QStringLiteral("szNameChrom"), FieldText(s.szNameChrom));
    report.setText(QStringLiteral("Operator"), FieldText(s.szNameMan));
    report.setText(QStringLiteral("Conc"), FieldText(s.szNameConc));
    // Clearing both handlers leaves no earlier print handler attached to this report.
    report.onBeforePrint = nullptr;  // never printed in simple mode
    report.onAfterPrint = nullptr;
}

void ShowShodReport(TDataModule1& dm, const TComStrEncode& job) {
    try {
        if (dm.ExportMode) {
            // In export mode the setup runs inside ExportAuxReport as a callback instead of before
            // it.
            ExportAuxReport(dm, *dm.ShodReport, "ShodReport",
                            "отчета сходимости\r\na convergence report",
                            [&] { SetupShodReport(dm, job); });
        } else {
            SetupShodReport(dm, job);
            PrintOrPreview(dm, *dm.ShodReport, job, "ShodReport");
        }
    } catch (const std::exception&) {
        // Any std::exception from setup, export or printing ends here; exceptions of other types
        // pass through.
        HandlePrintException();
    }
    // Runs on every path, after success or after a caught exception.
    dm.ShodReport->onBeforePrint = nullptr;
}

}  // namespace tiberlan::reports
