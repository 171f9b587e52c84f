#pragma once
// The section switches of the chromatogram and method reports, computed from the loaded data
// and the print settings alone, so the rules can be checked without a report engine.
#include <QString>
#include <array>

#include "records/chrom.h"
#include "records/method.h"
#include "records/print.h"
#include "reports/report_types.h"
#include "reports/switches.h"

namespace tiberlan::reports {

// Detectors of a method, as the detector test finds them.
struct DetectorMarks {
    bool tcd1 = false, tcd2 = false, tcd3 = false, fgc = false, ecd1 = false, ecd2 = false,
         ccd = false;
    bool operator==(const DetectorMarks&) const = default;
};
// `workingDetectors` is the list of working detectors of the chromatogram. Labels are matched
// in both languages, whatever the program language, so a method prints the same rows in both.
DetectorMarks detectorTest(int deviceType, int multiDet, const QString& workingDetectors);

// The two column temperature programs of a method (rows: temperature, time, rate).
struct ColumnPrograms {
    std::array<std::array<double, 3>, 35> prog1{};
    int count1 = 0;
    std::array<std::array<double, 3>, 5> prog2{};
    int count2 = 0;
};
ColumnPrograms columnPrograms(const TYPE_METHOD& m);

struct VisiblesInput {
    const INFORM_CHROM* chrom = nullptr;
    const TYPE_METHOD* method = nullptr;
    const INFORM_PRINT* printInfo = nullptr;
    TMethodPrint methodPrint;  // MethodPrintInfo
    bool methodJob = false;    // MethodPrint
    bool chromJob = false;     // ChromPrint
    bool designMode = false;
    bool exportJob = false;
    int exportType = 0;
    int addCalcCoefsCount = 0;
    bool identAddOnEmpty = true;      // the identification add-on line is empty
    bool anyDetectorVisible = false;  // some detector of the chromatogram is marked visible
    QString workingDetectors;         // for the detector test
};

struct VisiblesResult {
    bool applied = false;               // false in design mode: nothing was changed
    bool hideGasChargeHeaders = false;  // hide "GasChargeHeaderTypeGaseMemo0".."5"
    int tempProgr1Rows = 0;             // TempProgrDataSet1
    int tempProgr2Rows = 0;             // TempProgrDataSet2
};

// Sets every section switch from the input, in the fixed order; a switch whose rule says
// nothing for the case keeps its row count.
VisiblesResult CommonReportVisibles(const VisiblesInput& in, ReportSwitches& sw);

// User names of the two temperature program datasets.
inline constexpr const char* kTempProgrDataSet1 =
    "Таблица программирования температуры 1_TempProgrDataSet1";
inline constexpr const char* kTempProgrDataSet2 =
    "Таблица программирования температуры 2_TempProgrDataSet2";

}  // namespace tiberlan::reports
