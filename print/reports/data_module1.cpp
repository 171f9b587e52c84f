/*
 * Holds the report definitions of a print job and the settings they print with. Each of the nine
 * report slots is a LazyReport whose loader, run on first access, reads the built-in definition
 * from the program's resources. The loader then translates captions when the language index is 2,
 * makes expressions case-sensitive where needed and, once SetAlbumOrientation has stored an
 * orientation, applies that orientation and the preview-print flag. LoadCustomReportTemplate may
 * swap a slot's definition for a user template file. SetAlbumOrientation picks the printer
 * settings from the job's flags, fills DevMode and JobPrinter, and sets the page size. It also
 * pushes the orientation into the reports already loaded; reports read later pick it up inside
 * prepareBuiltIn.
 */
#include "reports/data_module1.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "engine/Model.h"
#include "engine/Preview.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "exchange/report_print_module.h"
#include "lang/lang_module.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "platform/message_sink.h"
#include "records/printer.h"
#include "reports/captions.h"
#include "reports/document_name.h"

// Global pointer to the module; the destructor clears it only when it points at the instance being
// destroyed.
TDataModule1* DataModule1 = nullptr;

namespace {

using tiberlan::engine::Report;

// The messages below pass through LangText before they are shown; the failing file name, and any
// engine error text, are appended after them.
constexpr const char* kTemplateLoadError =
    "Ошибка при загрузке шаблона отчета из файла \r\n"
    "Error at loading a pattern of the report from a file";
constexpr const char* kTemplateMissing =
    "Невозможно найти файл шаблона отчета \r\n"
    "It is impossible to find a file of a pattern of the report";
constexpr const char* kStandardTemplate =
    "Будет использоваться стандартный шаблон\r\nThe standard pattern will be used";

// The built-in definition of a report from the program's resources; empty when the program
// has none for it yet.
void loadBuiltIn(Report& report, const QString& name) {
    // The resource path is ":/reports/<name>.fr3", where the name comes from kReportNames.
    QFile f(QStringLiteral(":/reports/") + name + QStringLiteral(".fr3"));
    // A missing resource leaves the report with whatever definition a fresh Report has, and no
    // warning is given.
    if (!f.open(QIODevice::ReadOnly)) return;
    QString error;
    if (!report.loadFromData(f.readAll(), &error))
        qWarning("built-in report %s: %s", qPrintable(name), qPrintable(error));
}

void applyPageOrientation(Report& r, int orientFlag) {
    const auto orientation = orientFlag == 1 ? tiberlan::engine::Orientation::Landscape
                                             : tiberlan::engine::Orientation::Portrait;
    // Only pages from index 1 on are changed; page 0 keeps its orientation. A flag of 1 means
    // landscape and any other value means portrait.
    for (int i = 1; i < r.pageCount(); ++i) r.page(i)->orientation = orientation;
}

void processEvents() {
    // QCoreApplication::processEvents needs an application object, so the call is skipped when
    // none exists yet.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Replaces `report` by the template of slot `k` when the settings ask for it. The template is
// loaded into a fresh report first, so a file that fails to load leaves the definition as it was.
void tryTemplate(const TTemplates& t, int k, Report& report) {
    // Slot 0 and indices past the list are never used. A slot whose check flag is off leaves the
    // report untouched.
    if (k < 1 || k >= static_cast<int>(t.CheckTemplates.size()) || !t.CheckTemplates[k]) return;
    const QString& file = t.FileTemplates[k];
    if (file.isEmpty()) return;
    // A path that exists but is not a regular file is reported as missing, the same as an absent
    // file.
    if (QFileInfo(file).isFile()) {
        Report fresh;
        QString error;
        if (fresh.loadFromFile(file, &error)) {
            // The loaded definition is copied into a new Definition owned by `report`; the
            // temporary report is then discarded.
            report.setDefinition(
                std::make_unique<tiberlan::engine::Definition>(fresh.definition()));
        } else {
            QString text = LangText(kTemplateLoadError) + file;
            if (!error.isEmpty()) text += QStringLiteral("\r\n") + error;
            tiberlan::platform::showErrorMessage(text);
        }
        return;
    }
    // For a missing file the current definition stays in use, which is what the message tells the
    // user.
    tiberlan::platform::showErrorMessage(LangText(kTemplateMissing) + QStringLiteral("\r\n") +
                                         file + QStringLiteral("\r\n") +
                                         LangText(kStandardTemplate));
}

}  // namespace

// Any nonzero flag counts as true. The array positions map fixed options, e.g. bPrint_MetPar[0] to
// Pasport and bPrint_MetPar[10] to UserFormula. The component and group ranges are copied
// unchecked.
TMethodPrint MethodPrintOf(const INFORM_PRINT& pi) {
    TMethodPrint p;
    p.Visible = pi.bPrint_Met != 0;
    p.Pasport = pi.bPrint_MetPar[0] != 0;
    p.Temperatures = pi.bPrint_MetPar[1] != 0;
    p.Gases = pi.bPrint_MetPar[2] != 0;
    p.IdentParams = pi.bPrint_MetPar[3] != 0;
    p.IntegrEvents = pi.bPrint_MetPar[4] != 0;
    p.CalcParams = pi.bPrint_MetPar[5] != 0;
    p.Devices = pi.bPrint_MetPar[6] != 0;
    p.SplitMode = pi.bPrint_MetPar[7] != 0;
    p.EconomMode = pi.bPrint_MetPar[8] != 0;
    p.BlowMode = pi.bPrint_MetPar[9] != 0;
    p.UserFormula = pi.bPrint_MetPar[10] != 0;
    p.Components.Visible = pi.bPrint_Comp != 0;
    p.Components.Pasport = pi.bPrint_CompPar[0] != 0;
    p.Components.Properties = pi.bPrint_CompPar[1] != 0;
    p.Components.Grad = pi.bPrint_CompPar[2] != 0;
    p.Components.Group = pi.bPrint_CompPar[3] != 0;
    p.Components.Diapason = pi.bPrint_CompSelect != 0;
    p.Components.DiapasonStart = pi.iPrint_CompOne;
    p.Components.DiapasonEnd = pi.iPrint_CompLast;
    p.Groups.Visible = pi.bPrint_Group != 0;
    p.Groups.Pasport = pi.bPrint_GroupPar[0] != 0;
    p.Groups.Properties = pi.bPrint_GroupPar[1] != 0;
    p.Groups.Grad = pi.bPrint_GroupPar[2] != 0;
    p.Groups.Diapason = pi.bPrint_GroupSelect != 0;
    p.Groups.DiapasonStart = pi.iPrint_GroupOne;
    p.Groups.DiapasonEnd = pi.iPrint_GroupLast;
    p.Grad.Visible = pi.bPrint_Grad != 0;
    p.Grad.GradGraf = pi.bPrint_GradPar[0] != 0;
    p.Grad.GradCoef = pi.bPrint_GradPar[1] != 0;
    p.Grad.GradPoint = pi.bPrint_GradPar[2] != 0;
    return p;
}

// Delegates to the other constructor with the global LangIndex.
TDataModule1::TDataModule1() : TDataModule1(LangIndex) {}

// The packet and convergence tables are fixed-size arrays kept on the heap.
TDataModule1::TDataModule1(int langIndex)
    : PACKETS(std::make_unique<std::array<PACKET_ENTRY, kMaxPackets>>()),
      ShodData(std::make_unique<std::array<CONVERGENCE_ROW, kMaxShodRows>>()) {
    // 1-2: flags, bitmap lists (empty vectors), the state that the reports start from.
    MatrixMode = false;
    DesignMode = false;
    // The engine's preview, progress and message texts come from the language module.
    tiberlan::engine::setUiTextProvider(
        [](const QString& name) { return tiberlan::lang::EngineTexts::instance().text(name); });
    IntStandartNumber = -1;
    // This starting width is overwritten with 650 or 10000 once SetAlbumOrientation runs.
    LimitPageWidth = 630;
    // 4: the picture and its strip start as small white bitmaps.
    ReportBitmap = QImage(10, 10, QImage::Format_RGB32);
    ReportBitmap.fill(Qt::white);
    PartBitmap = ReportBitmap.copy();
    // Lets pending events run between the slower construction steps.
    processEvents();
    // 5: the caption dictionary.
    const tiberlan::reports::CaptionColumns dict = tiberlan::reports::captionColumns();
    RussianText = dict.russian;
    EnglishText = dict.english;
    processEvents();
    langIndex_ = langIndex;
    // Only installs loaders; no definition is read until a slot is first accessed.
    createReports();
}

LazyReport::LazyReport() = default;
LazyReport::~LazyReport() = default;

// The call is const but builds the report on first use. The loader runs once, and a slot without a
// loader yields an empty report.
Report* LazyReport::get() const {
    if (!report_) {
        report_ = std::make_unique<Report>();
        if (loader_) loader_(*report_);
    }
    return report_.get();
}

TDataModule1::~TDataModule1() {
    // Another module may have been installed in the global since this one was made, so only a
    // matching pointer is cleared.
    if (DataModule1 == this) DataModule1 = nullptr;
}

void TDataModule1::createReports() {
    const std::array<LazyReport*, std::size(kReportNames)> owners = reportSlots();
    // The loader keeps `this` and the slot index. Index i names the same report in kReportNames,
    // reportSlots and kExactNames.
    for (std::size_t i = 0; i < owners.size(); ++i)
        owners[i]->setLoader([this, i](Report& r) { prepareBuiltIn(r, i); });
}

std::array<LazyReport*, std::size(TDataModule1::kReportNames)> TDataModule1::reportSlots() const {
    // The const_cast lets const methods such as Reports() hand out the slots, whose reports are
    // created lazily.
    auto* self = const_cast<TDataModule1*>(this);
    // The order must match kReportNames. For example, index 6 (ShodReport) and index 8
    // (PasportProbeReport) are the ones left case-insensitive by kExactNames.
    return {&self->CommonReport, &self->NoiseReport,        &self->StaticReport,
            &self->RTLReport,    &self->GRAD1Report,        &self->PacketReport,
            &self->ShodReport,   &self->PeakPropertyReport, &self->PasportProbeReport};
}

void TDataModule1::prepareBuiltIn(Report& report, std::size_t index) const {
    loadBuiltIn(report, QString::fromLatin1(kReportNames[index]));
    // 6: English captions in the built-in definitions.
    if (langIndex_ == 2)
        tiberlan::reports::translateDefinition(report.definition(), {RussianText, EnglishText});
    // 7: case-sensitive expressions for the reports whose templates rely on exact names (all but
    // the convergence and passport reports).
    constexpr bool kExactNames[] = {true, true, true, true, true, true, false, true, false};
    static_assert(std::size(kExactNames) == std::size(kReportNames));
    if (kExactNames[index]) report.options().caseSensitive = true;
    // The orientation and preview flag are applied here only after SetAlbumOrientation has stored
    // a non-negative orientation. Before that, loaded reports keep their defaults.
    if (pageOrientation_ >= 0) {
        report.options().previewPrint = PrinterInstalled;
        applyPageOrientation(report, pageOrientation_);
    }
}

// Accessing every slot forces all nine definitions to load; loadedReports does not.
std::vector<Report*> TDataModule1::Reports() const {
    std::vector<Report*> all;
    for (const LazyReport* slot : reportSlots()) all.push_back(slot->get());
    return all;
}

std::vector<Report*> TDataModule1::loadedReports() const {
    std::vector<Report*> loaded;
    for (const LazyReport* slot : reportSlots())
        if (slot->loaded()) loaded.push_back(slot->get());
    return loaded;
}

void TDataModule1::LoadCustomReportTemplate(const TComStrEncode& job, const TTemplates& t) {
    // Both the chromatogram and method jobs use template slot 1 for the common report, so with
    // both flags set the template is applied twice.
    if (job.CS_CHROM) tryTemplate(t, 1, *CommonReport);
    if (job.CS_METHOD) tryTemplate(t, 1, *CommonReport);
    if (job.CS_NOISE) tryTemplate(t, 2, *NoiseReport);
    if (job.CS_STATIST) tryTemplate(t, 3, *StaticReport);
    if (job.CS_RTL) tryTemplate(t, 4, *RTLReport);
    if (job.CS_GRAD) tryTemplate(t, 5, *GRAD1Report);
    if (job.CS_PACKET) tryTemplate(t, 6, *PacketReport);
}

void TDataModule1::SetAlbumOrientation(const TComStrEncode& job) {
    // The reports that write their export file instead of printing never need the printers:
    // the system's list (a round trip to the print server, and the printing plug-in's start-up)
    // is asked only by jobs that may print or preview.
    const bool exportsOnly = job.CS_EXPORT && (job.CS_CHROM || job.CS_METHOD || job.CS_STATIST ||
                                               job.CS_SHOD || job.CS_PEAK || job.CS_PROTOCOL);
    if (exportsOnly && !DesignMode) {
        // An empty printer list and a default of -1 make PrinterInstalled false and OrientPrint
        // -2, so no printer settings are filled in.
        SetAlbumOrientation(job, QStringList(), -1);
        return;
    }
    QStringList printers = tiberlan::engine::printerNames();
    SetAlbumOrientation(job, printers, tiberlan::engine::defaultPrinterIndex());
}

void TDataModule1::SetAlbumOrientation(const TComStrEncode& job, const QStringList& printers,
                                       int defaultPrinter) {
    // In design mode the orientation, page size and printer settings are all left unchanged.
    if (DesignMode) return;
    using tiberlan::records::printerSettings;
    OrientFlag = 0;
    OrientPrint = 0;
    std::optional<tiberlan::records::PrinterSettings> s;
    // Later flags override earlier ones. For example, a job with both CS_CHROM and CS_PEAK ends up
    // with the PeakProperty settings.
    if (job.CS_CHROM || job.CS_METHOD || job.CS_GRAD || job.CS_PACKET)
        s = printerSettings(PrintInfo);
    if (job.CS_STATIST) s = printerSettings(Statist);
    if (job.CS_RTL) s = printerSettings(RTL);
    if (job.CS_NOISE) s = printerSettings(Noise);
    if (job.CS_SHOD) s = printerSettings(SHOD);
    if (job.CS_PEAK) s = printerSettings(PeakProperty);
    // With no matching flag, OrientFlag and OrientPrint stay 0, which gives portrait and the first
    // saved printer index.
    if (s) {
        DevMode.dmFields = s->dmFields;
        DevMode.dmPaperSize = s->dmPaperSize;
        DevMode.dmPaperLength = s->dmPaperLength;
        DevMode.dmPaperWidth = s->dmPaperWidth;
        DevMode.dmScale = s->dmScale;
        DevMode.dmCopies = s->dmCopies;
        DevMode.dmDefaultSource = s->dmDefaultSource;
        DevMode.dmPrintQuality = s->dmPrintQuality;
        DevMode.dmColor = s->dmColor;
        DevMode.dmDuplex = s->dmDuplex;
        DevMode.dmYResolution = s->dmYResolution;
        DevMode.dmTTOption = s->dmTTOption;
        DevMode.dmCollate = s->dmCollate;
        OrientFlag = s->orientation;
        OrientPrint = s->index;
    }
    LimitPageWidth = 650;
    // Landscape gets a page height of 650 and portrait 1000. Export type 7 lifts the width limit
    // to 10000.
    PageHeight = OrientFlag == 1 ? 650 : 1000;
    if (ExportMode && ExportType() == 7) LimitPageWidth = 10000;

    PrinterInstalled = !printers.isEmpty();
    // A value of -2 keeps the printer block below from running.
    if (!PrinterInstalled) OrientPrint = -2;
    for (Report* r : loadedReports()) r->options().previewPrint = PrinterInstalled;

    JobPrinter = tiberlan::engine::PrintSettings{};
    const tiberlan::reports::DocumentName name = tiberlan::reports::JobDocumentName(*this, job);
    JobPrinter.documentName = name.title;
    JobPrinter.documentSubject = name.subject;
    // For example, with OrientPrint 3 and only two printers, a default of 1 selects printer 1,
    // while a default of -1 leaves no printer chosen.
    if (OrientPrint >= 0) {
        // An index past the system list (a printer removed since the settings were saved)
        // falls back to the default printer.
        JobPrinter.printerIndex = OrientPrint < printers.size()
                                      ? OrientPrint
                                      : (defaultPrinter >= 0 ? defaultPrinter : -1);
        // Each DevMode value is copied only when its dmFields bit is set and the value is in
        // range; duplex must lie between 1 and 3.
        const std::int32_t f = DevMode.dmFields;
        if ((f & devmode::PaperSize) && DevMode.dmPaperSize > 0)
            JobPrinter.paperCode = DevMode.dmPaperSize;
        if ((f & devmode::PaperWidth) && DevMode.dmPaperWidth > 0)
            JobPrinter.paperWidth = DevMode.dmPaperWidth;
        if ((f & devmode::PaperLength) && DevMode.dmPaperLength > 0)
            JobPrinter.paperLength = DevMode.dmPaperLength;
        JobPrinter.orientation = OrientFlag == 1 ? 1 : 0;
        // The paper bin is always reset to 0, whatever dmDefaultSource holds.
        JobPrinter.bin = 0;
        if ((f & devmode::Copies) && DevMode.dmCopies > 0) JobPrinter.copies = DevMode.dmCopies;
        if ((f & devmode::Duplex) && DevMode.dmDuplex >= 1 && DevMode.dmDuplex <= 3)
            JobPrinter.duplex = DevMode.dmDuplex;
    }
    // The pages follow the job's orientation, also without a printer (preview and export);
    // definitions read later get it when they are read.
    pageOrientation_ = OrientFlag;
    // Only loaded reports are updated here; slots read later take pageOrientation_ in
    // prepareBuiltIn.
    for (Report* r : loadedReports()) applyPageOrientation(*r, OrientFlag);
}

TDecodeModule TDataModule1::DecodeModuleOf(const TChromModule& chrom, int row) {
    TDecodeModule d;
    // The count is clamped to the detector list. For example, DetectorsCount 5 with three
    // detectors gives 3, so rows 3 and 4 return an empty TDecodeModule.
    const int count = std::clamp(chrom.DetectorsCount, 0, static_cast<int>(chrom.Detectors.size()));
    if (row < 0 || row >= count) return d;
    const TDetector& det = chrom.Detectors[static_cast<std::size_t>(row)];
    d.Number = det.Main;
    d.Name = QString::fromStdString(det.Name);
    return d;
}

TDecodeModule TDataModule1::DecodeModule(const TChromModule& chrom) const {
    // The row is the method's detector number held in Counter.
    return DecodeModuleOf(chrom, Counter.MethDetectorNumber);
}
