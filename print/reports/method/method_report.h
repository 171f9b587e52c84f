#pragma once
// The method report: CommonReport in method mode (ShowMethodReport), from the loaded method and
// the print settings through the switches, the method tables and the report content to print,
// preview or a file.
#include <QString>

struct TComStrEncode;
class TDataModule1;
class TChromModule;
namespace tiberlan::engine {
class Report;
}

namespace tiberlan::reports {

// Landscape pages of a definition laid out for portrait paper: every place and width across is
// widened by the ratio of the two body widths, so tables use the landscape page's width. A page
// already wider than portrait is left as it is.
void WidenLandscapePages(engine::Report& report);

// Prepares CommonReport for the method job (steps 1 to 9 of the job and the prepare itself).
// False with `error` when the engine could not prepare the pages.
bool PrepareMethodReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job,
                         QString* error = nullptr);

// ShowMethodReport: prepares the report and prints, previews or exports it as the job says.
void ShowMethodReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job);

}  // namespace tiberlan::reports
