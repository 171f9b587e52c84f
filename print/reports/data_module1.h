#pragma once
// TDataModule1, the report module: the report definitions of the program, the print data of a
// job as the block loaders fill them, and the shared state the report assembly works on.
// Exactly one instance exists while the program runs.
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Printing.h"
#include "records/print.h"
#include "reports/benzin_protocol.h"
#include "reports/report_types.h"
#include "reports/switches.h"

struct TComStrEncode;
struct TTemplates;
class TChromModule;

namespace tiberlan::engine {
class Report;
}

// A report definition that is read when it is first used, so that a job parses only the
// definitions it prints. Reads like a pointer to the report; `loaded()` asks without reading.
class LazyReport {
  public:
    using Loader = std::function<void(tiberlan::engine::Report&)>;
    LazyReport();
    ~LazyReport();
    LazyReport(const LazyReport&) = delete;
    LazyReport& operator=(const LazyReport&) = delete;
    void setLoader(Loader loader) { loader_ = std::move(loader); }
    tiberlan::engine::Report* get() const;
    tiberlan::engine::Report& operator*() const { return *get(); }
    tiberlan::engine::Report* operator->() const { return get(); }
    bool loaded() const { return report_ != nullptr; }

  private:
    mutable std::unique_ptr<tiberlan::engine::Report> report_;
    Loader loader_;
};

class TDataModule1 {
  public:
    static constexpr int kMaxPackets = 101;
    static constexpr int kMaxShodRows = 1000;

    // DataModuleCreate: definitions, bitmaps, dictionary and, for language 2, the English
    // captions. `langIndex` is the program language (1 Russian, 2 English, 3 Spanish).
    explicit TDataModule1(int langIndex);
    TDataModule1();  // in the program's language (LangIndex)
    // DataModuleDestroy.
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Report definitions (built-in ones from the program's resources), each read on first use.
    LazyReport CommonReport;
    LazyReport NoiseReport;
    LazyReport StaticReport;
    LazyReport RTLReport;
    LazyReport GRAD1Report;
    LazyReport PacketReport;
    LazyReport ShodReport;
    LazyReport PeakPropertyReport;
    LazyReport PasportProbeReport;
    // The report objects, in the order of their names in kReportNames (reads every definition).
    std::vector<tiberlan::engine::Report*> Reports() const;
    static constexpr const char* kReportNames[] = {
        "CommonReport", "NoiseReport", "StaticReport",       "RTLReport",         "GRAD1Report",
        "PacketReport", "ShodReport",  "PeakPropertyReport", "PasportProbeReport"};

    // Switch datasets of the report definitions.
    TReportVisibles ReportVisibles;
    TMethodReportVisibles MethodReportVisibles;
    TMethodReportVisibles2 MethodReportVisibles2;
    tiberlan::reports::ReportSwitches Switches() {
        return {&ReportVisibles, &MethodReportVisibles, &MethodReportVisibles2};
    }

    // --- module state, in the order of declaration ---
    TDevMode DevMode{};
    QStringList EnglishText, RussianText;
    TNonDetectedComps NonDetectedComps{};
    int OrientFlag = 0;   // 1 landscape, otherwise portrait
    int OrientPrint = 0;  // >= 0 printer index, -1 current printer, -2 no printer installed
    int LimitPageWidth = 630;
    QString TitleRTF, EndRTF;
    bool ExportMode = false;
    bool DesignMode = false;
    bool MatrixMode = false;
    TMethodPrint MethodPrintInfo{};
    std::array<TAddCalcCoef, 10> AddCalcCoefs{};
    int AddCalcCoefsCount = 0;
    std::array<int, 13> PeakWidths{};      // [1..12]
    std::array<int, 12> IdentWidths{};     // [1..11]
    std::array<int, 12> GroupWidths{};     // [1..11]
    std::array<int, 5> JournalWidths{};    // [1..4]
    std::array<int, 15> CompStatWidths{};  // [1..14]
    QImage ReportBitmap;
    QImage PartBitmap;
    INFORM_PRINT PrintInfo{};
    INFORM_NOISE_SLOPE Noise{};
    INFORM_METROLOG_PRINT SHOD{};
    INFORM_PEAK_PROPERTY_PRINT PeakProperty{};
    INFORM_STATIC_PRINT Statist{};
    INFORM_RTL RTL{};
    TCounter Counter{};
    bool MethodPrint = false;
    bool ChromPrint = false;
    int IntStandartNumber = -1;
    std::vector<QImage> CompGradBitmapList;
    std::vector<QImage> GroupGradBitmapList;
    QImage RTLBitmap1, RTLBitmap2, RTLBitmap3;
    int PartHeight = 0;
    int PageHeight = 1000;
    int FirstBitmapPartHeight = 0;
    int PartBitmapLine = 0;
    // Rows of the two column temperature programs: temperature, time, rate.
    std::array<std::array<double, 3>, 35> ColumnPointProg1{};
    int ColumPointMaxCount1 = 0;
    std::array<std::array<double, 3>, 5> ColumnPointProg2{};
    int ColumPointMaxCount2 = 0;

    // --- print data of the other report kinds, as the block loaders fill them ---
    TBenzinProtocol BenzinResult{};
    TYPE_GRAD Grad{};
    std::vector<TYPE_GRAD_ONE> GradOne;
    TYPE_PACKET Packet{};
    std::unique_ptr<std::array<PACKET_ENTRY, kMaxPackets>> PACKETS;
    int PacketCount = 0;
    std::unique_ptr<std::array<CONVERGENCE_ROW, kMaxShodRows>> ShodData;
    int ShodCount = 0;
    TYPE_PASSPORT PasportProbe{};
    std::vector<TYPE_PASSPORT_ONE> PasportProbeOne;

    // Workstation window handle that names the blocks; set by the print-job driver.
    std::uint32_t MainHandle = 0;

    // The printer settings of the job as the page setup chose them, and whether a printer is
    // installed (without one the preview offers no Print button).
    tiberlan::engine::PrintSettings JobPrinter;
    bool PrinterInstalled = true;

    // Replaces the definitions of the job's report kinds by the user's templates where the
    // template settings ask for it. A template that cannot be found or loaded leaves the
    // built-in definition in use (with a message).
    void LoadCustomReportTemplate(const TComStrEncode& job, const TTemplates& templates);
    // Page setup of the job: printer, paper, orientation, copies and duplex. `printers` is the
    // system printer list (index = position) and `defaultPrinter` its default (-1 none).
    void SetAlbumOrientation(const TComStrEncode& job);
    void SetAlbumOrientation(const TComStrEncode& job, const QStringList& printers,
                             int defaultPrinter);
    // The detector module of the detector under Counter.MethDetectorNumber.
    TDecodeModule DecodeModule(const TChromModule& chrom) const;
    // The same lookup for any detector row (empty result for a row that is not loaded).
    static TDecodeModule DecodeModuleOf(const TChromModule& chrom, int detectorRow);

    // The export type of the job's print settings (0..14).
    int ExportType() const { return PrintInfo.bImport_Type; }

  private:
    void createReports();
    std::array<LazyReport*, std::size(kReportNames)> reportSlots() const;
    // The reports whose definitions have been read.
    std::vector<tiberlan::engine::Report*> loadedReports() const;
    // What every built-in definition gets when it is read: English captions, the case rule and,
    // once the job's page setup has run, the preview's Print button and the page orientation.
    void prepareBuiltIn(tiberlan::engine::Report& report, std::size_t index) const;

    int langIndex_ = 1;
    int pageOrientation_ = -1;  // OrientFlag once the job's page setup has run
};

extern TDataModule1* DataModule1;
