/*
 * Prepares CommonReport for a method job and then exports it or sends it to output.
 * PrepareMethodReport sets the data module's method flags, widens landscape pages outside design
 * mode, and builds a ChromReportContent and a MethodReportContent. The calls run in a fixed order:
 * common datasets and method tables, then method datasets and switches, then common variables and
 * method title variables, then the common visibles. Both contents are locals captured by reference
 * in the onBeforePrint and onAfterPrint hooks, and the prepare that calls those hooks runs inside
 * PrepareMethodReport while they exist. ShowMethodReport either hands the prepare to the exporter
 * as a callback or prepares and outputs the report itself.
 */
#include "reports/method/method_report.h"

#include <algorithm>
#include <memory>

#include "engine/Model.h"
#include "engine/Preview.h"
#include "engine/Printing.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "reports/output.h"
#include "reports/method/method_content.h"
#include "reports/visibles.h"

namespace tiberlan::reports {

namespace {

// The progress display is used only above this many method components, and only when component
// printing is on.
constexpr int kProgressComps = 200;

// Multiplies horizontal place and width by f for every object, recursing into child bands. Only
// vertical data bands have their own left and width scaled. Example: with f = 1.5, an object at
// left 20 with width 40 moves to left 30 with width 60.
void scaleAcross(engine::Band& band, double f) {
    if (band.bandKind == engine::BandKind::VerticalData) {
        band.left *= f;
        band.width *= f;
    }
    for (const auto& o : band.objects()) {
        o->left *= f;
        o->width *= f;
    }
    for (const auto& b : band.bands()) scaleAcross(*b, f);
}

// Returns the largest right edge found in the band tree. A negative object width counts as zero,
// and bands that are not vertical data bands add only their objects and children.
double rightmost(const engine::Band& band) {
    double r = band.bandKind == engine::BandKind::VerticalData ? band.left + band.width : 0;
    for (const auto& o : band.objects()) r = std::max(r, o->left + std::max(0.0, o->width));
    for (const auto& b : band.bands()) r = std::max(r, rightmost(*b));
    return r;
}

}  // namespace

void WidenLandscapePages(engine::Report& report) {
    // The loop starts at index 1, so page 0 is never widened.
    for (int i = 1; i < report.pageCount(); ++i) {
        engine::Page* page = report.page(i);
        if (!page || page->orientation != engine::Orientation::Landscape) continue;
        const double portrait = page->paperWidth - page->marginLeft - page->marginRight;
        const double landscape = page->pageWidth() - page->marginLeft - page->marginRight;
        // The `!(portrait > 0)` form also skips a NaN body width. Pages whose landscape body is no
        // wider than the portrait one are left unchanged.
        if (!(portrait > 0) || landscape <= portrait) continue;
        double right = 0;
        for (const auto& b : page->bands()) right = std::max(right, rightmost(*b));
        // Laid out for portrait paper (and not widened yet): every place and width across
        // grows by the same factor, so tables span the landscape page.
        if (right > portrait + 1) continue;
        const double f = landscape / portrait;
        for (const auto& b : page->bands()) scaleAcross(*b, f);
    }
}

bool PrepareMethodReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job,
                         QString* error) {
    engine::Report& report = *dm.CommonReport;
    const INFORM_PRINT& pi = dm.PrintInfo;
    // 1-3. Print options, page setup, method mode.
    dm.MethodPrintInfo = MethodPrintOf(pi);
    dm.SetAlbumOrientation(job);
    if (!dm.DesignMode) WidenLandscapePages(report);
    // Matrix mode is possible only outside design mode, and only when simple printing is set.
    dm.MatrixMode = !dm.DesignMode && pi.bPrintSimple != 0;
    dm.MethodPrint = true;
    dm.ChromPrint = false;
    // Emptying the title and closing RTF goes with the onBeforePrint hook below, which also clears
    // and hides their objects.
    dm.TitleRTF.clear();
    dm.EndRTF.clear();

    // One job description is shared by the common content and the method content, so both use the
    // same language, format and output modes.
    ChromJob cj;
    cj.lang = LangIndex;
    cj.fmt = FormatSettings::forLanguage(LangIndex);
    cj.methodPrint = true;
    cj.designMode = dm.DesignMode;
    cj.exportMode = dm.ExportMode;
    cj.exportType = dm.ExportType();
    cj.matrixMode = dm.MatrixMode;
    cj.limitPageWidth = dm.LimitPageWidth;
    cj.pageHeight = dm.PageHeight;
    ChromReportContent content(chrom, pi, report, cj);
    // 4, 8. The method parameter tables: detector rows, valve switchings with their initial
    // position, programs.
    content.RegisterDatasets();
    const MethodParamTables& tables = content.MethodTables();
    // Each program's point count is stored next to its copied points.
    dm.ColumPointMaxCount1 = CopyProgram(tables.Program1(), dm.ColumnPointProg1);
    dm.ColumPointMaxCount2 = CopyProgram(tables.Program2(), dm.ColumnPointProg2);
    // 5. The internal standard.
    dm.IntStandartNumber = InternalStandardIndex(chrom);
    // 6, 7. Row ranges and the method switches.
    MethodReportContent method(chrom, dm.MethodPrintInfo, report, dm.Switches(), dm.Counter,
                               {&dm.CompGradBitmapList, &dm.GroupGradBitmapList}, cj,
                               &content.MethodTables());
    method.RegisterDatasets();
    // Runs after RegisterDatasets because the method switches depend on the component and group
    // row ranges computed there.
    method.SetMethodReportVisibles();
    // 9. The common switches and variables.
    content.SetCommonReportVariables();
    method.SetMethodTitleVariables();
    VisiblesInput in;
    in.chrom = &chrom.Chrom;
    in.method = &chrom.method;
    in.printInfo = &pi;
    in.methodPrint = dm.MethodPrintInfo;
    in.methodJob = true;
    in.chromJob = false;
    in.designMode = dm.DesignMode;
    in.exportJob = dm.ExportMode;
    in.exportType = cj.exportType;
    in.identAddOnEmpty = true;
    in.workingDetectors = QString::fromStdString(chrom.WorkDetList());
    ReportSwitches sw = dm.Switches();
    // The copied switches are applied only when the common visibles report that they changed
    // something.
    if (CommonReportVisibles(in, sw).applied) sw.apply(report);

    report.onBeforePrint = [&content, &method](engine::Object& o) {
        // Common hooks run first, so the method's row switches and pictures are set last on shared
        // objects.
        content.BeforePrint(o);
        method.BeforePrint(o);
        // The method report has no title or closing block (both emptied above): their objects
        // print nothing, not even the empty line that would open a page of its own.
        if (o.name == u"TitleRTFRichView" || o.name == u"EndRTFRichView") {
            if (engine::RichText* rt = o.asRichText()) rt->clear();
            o.visible = false;
        }
    };
    report.onAfterPrint = [&content](engine::Object& o, const engine::PrintPlace& p) {
        content.AfterPrint(o, p);
    };
    // 10. A long component list shows the progress of the prepare.
    const std::int32_t comps = chrom.method.iMax_Comp;
    // Example: 250 components with component printing on show progress; 150 components do not.
    return PrepareWithProgress(report, "CommonReport", comps > kProgressComps && pi.bPrint_Comp != 0, error);
}

void ShowMethodReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job) {
    if (dm.ExportMode) {
        ExportRenderedReport(
            dm, [&](QString* error) { return PrepareMethodReport(dm, chrom, job, error); });
        return;
    }
    QString error;
    if (!PrepareMethodReport(dm, chrom, job, &error)) {
        // A cancelled prepare returns "cancelled" and shows no error.
        if (error != QStringLiteral("cancelled")) ShowPrintError(error);
        return;
    }
    OutputPreparedReport(dm, *dm.CommonReport, job, false);
}

}  // namespace tiberlan::reports
