// The RTL report (RTLReport): up to three retention-time-locking calibrations of a method, each
// with its five (pressure, retention time) points, its graph picture and, when a locking
// calculation was made, the time to lock and the pressure or pressure rate computed for it.
// Everything arrives computed in the RTL block; this program lays it out.
#pragma once

#include <QImage>
#include <QString>
#include <array>

#include "records/print.h"
#include "reports/content/chrom_content.h"
#include "reports/switches.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
class Object;
}  // namespace tiberlan::engine

namespace tiberlan::reports::rtl {

inline constexpr int kCalibrations = 3;
inline constexpr int kPoints = 5;
inline constexpr const char* kPointDataset = "Калибровка совместимости_RTLDataset";

// The switches of TRTLVisibles for calibration k = 1..3 (index k - 1).
struct Switches {
    std::array<bool, kCalibrations> page{};    // RTLPage k: the section prints
    std::array<bool, kCalibrations> calibr{};  // RTL_Calibr k: point table and picture
    std::array<bool, kCalibrations> time{};    // RTLTime k ("RTL-время k")
    std::array<bool, kCalibrations> press{};   // RTLPress k ("RTL-давление k")
};
Switches ComputeSwitches(const INFORM_RTL& r);

// Point i (0-based) of calibration k (1..3): pressure and retention time; NaN outside the block.
double PointPressure(const INFORM_RTL& r, int k, int i);
double PointTime(const INFORM_RTL& r, int k, int i);

// The two unit captions, by bPressure_PSI, in language `lang`.
QString PressureHeader(const INFORM_RTL& r, int lang);
QString SpeedHeader(const INFORM_RTL& r, int lang);

// Binds the RTL block to a report: switches, variables, the point dataset (five rows whatever a
// template says) and the pictures. The module and the report must outlive the prepare.
class RTLReportContent {
  public:
    RTLReportContent(TDataModule1& dm, engine::Report& report, int lang, FormatSettings fmt);
    void Bind();
    void BeforePrint(engine::Object& obj);

  private:
    void setPoint(int i);
    TDataModule1& dm_;
    engine::Report& report_;
    int lang_;
    FormatSettings fmt_;
    // The program's switch module; a report driven without the program gets its own.
    TRTLVisibles ownSwitches_;
};

// Prepares RTLReport for the job (page setup, switches, variables, pages). A calibration
// whose picture is missing prints without it, with a warning on stderr. False with *error
// when the engine could not prepare the pages.
bool PrepareRTLReport(TDataModule1& dm, const TComStrEncode& job, QString* error = nullptr);

}  // namespace tiberlan::reports::rtl
