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
};

// Sets every section switch from the input, in the fixed order; a switch whose rule says
// nothing for the case keeps its row count.
VisiblesResult CommonReportVisibles(const VisiblesInput& in, ReportSwitches& sw);

}  // namespace tiberlan::reports
