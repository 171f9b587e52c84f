// What every data export of a chromatogram (text report, protocol, values, workbook, LIMS
// document) reads: the loaded chromatogram, the job's print settings, the report content whose
// table texts it repeats, and the job's language and format settings.
#pragma once

#include "reports/content/chrom_content.h"

namespace tiberlan::reports {

struct DataExportInput {
    const TChromModule& chrom;
    const INFORM_PRINT& pi;
    // Datasets registered (RegisterDatasets) and lists collected (CollectLists).
    ChromReportContent& content;
    int lang = 1;  // 1 Russian, 2 English
    FormatSettings fmt;
};

}  // namespace tiberlan::reports
