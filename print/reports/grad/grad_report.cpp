/*
 * Fills the calibration certificate report from TDataModule1::Grad and its GradOne rows, then
 * prepares its pages. PrepareGradReport sets the header variables, registers two switch datasets
 * and a row dataset, and installs a before-print hook. The row dataset's first, next and prior
 * callbacks move dm.Counter.GradOnePoint and reload that row through setRowVariables. The
 * callbacks hold dm and the report by reference, so both must outlive any run of the report. The
 * before-print hook hides the comment band when there is no comment and applies matrix mode; it is
 * reset once prepare returns.
 */
#include "reports/grad/grad_report.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"

namespace tiberlan::reports {

namespace {

// Units of bGrad_Size, spelt as the workstation shows them.
constexpr const char* kUnits[] = {
    " мкг/мл\r\nmcg/ml",     " мг/мл\r\nmg/ml",        " мг/л\r\nmg/l",
    " мг/м3\r\nmg/m3",       " мг/кг\r\nmg/kg",        " г/100м3\r\ng/100m3",
    "г\r\ng",                "мл\r\nml",               "обьемные %\r\nvolume %",
    "массовые %\r\nmass %",  "обьемные‰\r\nvolume‰",   "массовые‰\r\nMass‰",
    " ppm обьем.\r\n ppp volum.", " ppm мас.\r\nppm mas.", "г/л\r\ng/l",
    "%мол.\r\n%mol.",        "ppm мол.\r\nppm mol.",   "мкг/мкл\r\nmkg/mkl"};

// Indexed by bTypeGasGCO; GradTypeGasGCOText gives no text for codes outside 0..3.
constexpr const char* kGases[] = {"Азот\r\nNitrogen", "Гелий\r\nHelium", "Аргон\r\nArgon",
                                  "Метан\r\nMethane"};

// Looked up by name in the definition: without a memo of this name the comment is not set, and
// without a band of that name nothing is hidden.
constexpr const char* kCommentMemo = "GradCommentMemo";
constexpr const char* kCommentBand = "GradCommentMasterData";

// A certified value as a number; a value the workstation could not compute prints as "-".
void setValue(engine::Report& report, const QString& name, double v) {
    // NaN and infinities print as "-"; any finite value, zero included, is set as a number.
    if (std::isfinite(v))
        report.setNumber(name, v);
    else
        report.setText(name, QStringLiteral("-"));
}

// The row variables of component GradOnePoint; outside the loaded rows nothing is set.
void setRowVariables(const TDataModule1& dm, engine::Report& report, int lang) {
    // In design mode, or with no rows loaded, not even the caption is set.
    if (dm.DesignMode || dm.GradOne.empty()) return;
    report.setText(QStringLiteral("bGrad_Size"), GradConcentrationCaption(dm.Grad.bGrad_Size, lang));
    // The counter can be moved past either end by onNext or onPrior; those calls return here and
    // leave the previous row's values in place.
    const int p = dm.Counter.GradOnePoint;
    if (p < 0 || p >= static_cast<int>(dm.GradOne.size())) return;
    const TYPE_GRAD_ONE& one = dm.GradOne[static_cast<std::size_t>(p)];
    report.setText(QStringLiteral("szComp_Name"), LiteralShown(FieldText(one.szComp_Name)));
    setValue(report, QStringLiteral("dConc_Grad"), one.dConc_Grad);
    setValue(report, QStringLiteral("dConc_Error"), one.dConc_Error);
}

}  // namespace

QString GradConcentrationCaption(int gradSize, int lang) {
    QString caption = LangLine("Концентрация, \r\nConcentration, ", lang);
    if (gradSize >= 0 && gradSize < static_cast<int>(std::size(kUnits)))
        caption += LangLine(kUnits[gradSize], lang);
    return caption;
}

// Code 0 gives an empty text, which clears the variable; any code above 2 or below 0 gives
// nothing, so the report keeps its value.
std::optional<QString> GradTypeGCOText(int code, int lang) {
    switch (code) {
        case 0: return QString();
        case 1: return LangLine("СО-ИПГ\r\nSO-IPG", lang);
        case 2: return LangLine("СО-ПГМ\r\nSO-PGM", lang);
        default: return std::nullopt;
    }
}

std::optional<QString> GradTypeGasGCOText(int code, int lang) {
    if (code < 0 || code >= static_cast<int>(std::size(kGases))) return std::nullopt;
    return LangLine(kGases[code], lang);
}

// Read against kUnits, codes 3, 13 and 16 are "mg/m3", "ppm mas." and "ppm mol.".
bool GradPrintsSolventGas(int gradSize) {
    return gradSize == 3 || gradSize == 13 || gradSize == 16;
}

bool PrepareGradReport(TDataModule1& dm, const TComStrEncode& job, QString* error) {
    engine::Report& report = *dm.GRAD1Report;
    const TYPE_GRAD& g = dm.Grad;
    const int lang = LangIndex;
    // Dates of the report language; numbers with the system's separator, as the engine's own.
    const FormatSettings fmt = FormatSettings::forLanguage(lang);
    dm.SetAlbumOrientation(job);
    // Read by the before-print hook; design mode always turns it off.
    dm.MatrixMode = !dm.DesignMode && dm.PrintInfo.bPrintSimple != 0;

    // Rows that were loaded, never more than the header announces.
    const std::int32_t announced = g.iMax_Grad;  // a packed field: copied, never bound
    // For example, a header announcing 12 rows with 8 loaded gives 8; a negative count gives 0.
    const int rows = std::clamp(announced, 0, static_cast<int>(dm.GradOne.size()));
    const QString comment = FieldText(g.szComment);
    if (!dm.DesignMode) {
        report.setText(QStringLiteral("szName"), LiteralShown(FieldText(g.szName)));
        report.setText(QStringLiteral("szNameFile"), LiteralShown(FieldText(dm.PrintInfo.szNameFile)));
        report.setText(QStringLiteral("szNumDoc"), LiteralShown(FieldText(g.szNumDoc)));
        report.setText(QStringLiteral("dtDateTimeDoc"), DateText(g.dtDateTimeDoc, fmt));
        if (const auto gas = GradTypeGasGCOText(g.bTypeGasGCO, lang))
            report.setText(QStringLiteral("bTypeGasGCO"), *gas);
        if (const auto gco = GradTypeGCOText(g.bTypeGCO, lang))
            report.setText(QStringLiteral("bTypeGCO"), *gco);
        if (engine::Object* o = report.findObject(QString::fromLatin1(kCommentMemo))) {
            if (engine::Memo* memo = o->asMemo()) {
                memo->text = comment;
                memo->expressionsEnabled = false;  // the comment is the user's text, "[" and all
            }
        }
        // A switch is a dataset with one row when on and none when off.
        report.registerDataset(QString::fromUtf8(kGradDataSetGSO), g.bTypeGCO != 0 ? 1 : 0);
        report.registerDataset(QString::fromUtf8(kGradSolventGas),
                               GradPrintsSolventGas(g.bGrad_Size) ? 1 : 0);

        engine::UserDataset& ds = report.registerDataset(QString::fromUtf8(kGradDataSet), rows);
        // The callbacks capture dm and report by reference and lang by value.
        ds.onFirst = [&dm, &report, lang](engine::UserDataset&) {
            // Starting from 0 makes every pass over the dataset begin at the first row, whatever
            // the counter held before.
            dm.Counter.GradOnePoint = 0;
            setRowVariables(dm, report, lang);
        };
        ds.onNext = [&dm, &report, lang](engine::UserDataset&) {
            ++dm.Counter.GradOnePoint;
            setRowVariables(dm, report, lang);
        };
        ds.onPrior = [&dm, &report, lang](engine::UserDataset&) {
            --dm.Counter.GradOnePoint;
            setRowVariables(dm, report, lang);
        };
    }

    // Whether the comment is empty is worked out once, here; a comment of only blanks counts as
    // empty.
    report.onBeforePrint = [&dm, emptyComment = comment.trimmed().isEmpty()](engine::Object& o) {
        if (dm.DesignMode) return;
        if (dm.MatrixMode) SimplePrintObject(o);
        // Without a comment its caption would stand alone.
        if (o.name == QLatin1String(kCommentBand)) o.visible = !emptyComment;
    };
    // Cleared so that no handler left on the report from an earlier use fires during this prepare.
    report.onAfterPrint = nullptr;
    report.onProgress = nullptr;
    report.options().showProgress = false;
    const engine::PrepareResult r = report.prepare();
    // Reset because the hook holds dm by reference and would otherwise run again on later prints
    // of this report.
    report.onBeforePrint = nullptr;
    for (const QString& warning : r.warnings) qWarning("GRAD1Report: %s", qPrintable(warning));
    // A cancelled prepare is reported as "cancelled" rather than as the engine's error text; a
    // null `error` only receives the return value.
    if (!r.ok && error) *error = r.cancelled ? QStringLiteral("cancelled") : r.error;
    return r.ok;
}

}  // namespace tiberlan::reports
