#pragma once
// Small records of the report module: what a method report prints, the cursors of the user
// datasets, the device-mode values of a job and the lists the chromatogram report collects.
#include <QString>
#include <array>
#include <cstdint>

// Which parts of one method table (components or groups) are printed.
struct TMethCompPrint {
    bool Visible = false;
    bool Pasport = false;
    bool Properties = false;
    bool Grad = false;
    bool Group = false;
    bool Diapason = false;
    std::int32_t DiapasonStart = 0;
    std::int32_t DiapasonEnd = 0;
};

struct TMethodGradPrint {
    bool Visible = false;
    bool GradGraf = false;
    bool GradCoef = false;
    bool GradPoint = false;
};

// Which parts of a method a report prints.
struct TMethodPrint {
    bool Visible = false;
    bool Pasport = false;
    bool Temperatures = false;
    bool Gases = false;
    bool CalcParams = false;
    bool IntegrEvents = false;
    bool IdentParams = false;
    bool Devices = false;
    bool SplitMode = false;
    bool EconomMode = false;
    bool BlowMode = false;
    bool UserFormula = false;
    TMethCompPrint Components;
    TMethCompPrint Groups;
    TMethodGradPrint Grad;
};

struct INFORM_PRINT;
// The method print options of the print settings.
TMethodPrint MethodPrintOf(const INFORM_PRINT& pi);

struct TOneNonDetectComp {
    QString Name;
    double Conc = 0;
    double ConcU = 0;
};
using TNonDetectedComps = std::array<TOneNonDetectComp, 10>;

struct TAddCalcCoef {
    QString Header;
    double Value = 0;
};

// The detector module of a detector: its channel and its name.
struct TDecodeModule {
    int Number = 0;
    QString Name;
};

// Device-mode values of the job's printer settings (the mask tells which are set).
struct TDevMode {
    std::int32_t dmFields = 0;
    std::int16_t dmPaperSize = 0;
    std::int16_t dmPaperLength = 0;  // tenths of a millimetre
    std::int16_t dmPaperWidth = 0;   // tenths of a millimetre
    std::int16_t dmScale = 0;
    std::int16_t dmCopies = 0;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 0;
    std::int16_t dmColor = 0;
    std::int16_t dmDuplex = 0;
    std::int16_t dmYResolution = 0;
    std::int16_t dmTTOption = 0;
    std::int16_t dmCollate = 0;
};

// Bits of the device-mode mask, as the workstation's printer settings store them.
namespace devmode {
inline constexpr std::int32_t Orientation = 0x1;
inline constexpr std::int32_t PaperSize = 0x2;
inline constexpr std::int32_t PaperLength = 0x4;
inline constexpr std::int32_t PaperWidth = 0x8;
inline constexpr std::int32_t Copies = 0x100;
inline constexpr std::int32_t Duplex = 0x1000;
}  // namespace devmode

// One cursor per user dataset.
struct TCounter {
    int PeakNumber = 0;
    int PeakOffset = 0;  // not a cursor: first peak of the current detector
    int GroupNumber = 0;
    int CompNumber = 0;
    int PeakColumn = 1;
    int CompColumn = 1;
    int GroupColumn = 1;
    int MethCompNumber = 0;
    int Detector = 0;
    int MethDetectorNumber = 0;
    int Col_Point = 0;
    int Col_Point_1 = 0;
    int IntEventNumber = 0;
    int InverseEventNumber = 0;
    int DensityGasPoint = 0;
    int GradCompPoint = 0;
    int MethGroupNumber = 0;
    int BitmapPart = 0;
    int CalibrPoint = 0;
    int GradOnePoint = 0;
    int CompStatColumn = 1;
    int JournalNumber = 0;
    int JournalColumn = 1;
    int AddCalcCoefNumber = 0;
    int CompStatChrom = 0;
    int SKOColumn1 = 1;
    int SKOColumn2 = 1;
    int SKOResult = 1;
    int SKONumber = 0;
    int Packet = 0;
    int ShodChrom = 0;
    int ShodComp = 0;
    int IdentStatComp = 0;
    int DenseClapan = 0;
    int AverageChromatogram = 0;
};
