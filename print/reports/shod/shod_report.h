#pragma once
// The convergence report (ShodReport): the repeatability of each component over a series of
// chromatograms.
#include <QString>

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

// A convergence in percent as the report shows it: general 8/5, or "not determined" for -1
// (the workstation's mark). A value that is not a number is not determined either.
QString ShodText(double convergence, int lang);

// Sets the variables and both tables on ShodReport; the report is then ready to be prepared.
void SetupShodReport(TDataModule1& dm, const TComStrEncode& job);

// ShowShodReport: page setup from the convergence block, then printed or previewed. The job
// carries no export target of its own, so an export job says so and shows the report instead
// of exporting another one.
void ShowShodReport(TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::reports
