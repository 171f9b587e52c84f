#pragma once
// The peak-property report (PeakPropertyReport): the column efficiency of one peak.
#include <QString>
#include <vector>

#include "records/print.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

// Fixed notation with `decimals` decimals of the value rounded to `precision` significant
// digits; a value with more integer digits than `precision` prints in exponent form
// ("1.234568E+07"). Not-a-number and infinities print "NAN", "INF", "-INF".
QString FixedPrecisionText(double x, int precision, int decimals);

// The value texts of the report, by variable name, in the order the report shows them.
struct PeakValueText {
    const char* name;
    QString text;
};
std::vector<PeakValueText> PeakValueTexts(const INFORM_PEAK_PROPERTY_PRINT& p);

void SetupPeakReport(TDataModule1& dm, const TComStrEncode& job);

// ShowPeakReport: page setup from the peak block, then printed or previewed. The job carries no
// export target of its own, so an export job says so and shows the report instead.
void ShowPeakReport(TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::reports
