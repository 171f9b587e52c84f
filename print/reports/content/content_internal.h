// Small helpers shared by the content sources.
#pragma once

#include <algorithm>

#include "chrom_module.h"
#include "reports/content/chrom_content.h"

namespace tiberlan::reports::detail {

// Method components and groups loaded: the validated count, never more than the tables hold.
inline int compCount(const TChromModule& c) {
    const int n = c.method.iMax_Comp;
    return std::clamp(n, 0, int(c.methCOMPS.size()));
}
inline int groupCount(const TChromModule& c) {
    const int n = c.method.iMax_Group;
    return std::clamp(n, 0, int(c.methGROUPS.size()));
}
inline bool validComp(const TChromModule& c, long long i) {
    return i >= 0 && i < compCount(c);
}
inline bool validGroup(const TChromModule& c, long long i) {
    return i >= 0 && i < groupCount(c);
}

// Rows stored in the loaded lists: header count + 1 for identifications and groups, bounded by
// the list; the journal by its count.
inline int identRows(const TChromModule& c) {
    const long long n = (long long)c.Chrom.iChrom_Ident + 1;
    return int(std::clamp<long long>(n, 0, (long long)c.ChromIdent.size()));
}
// The component rows every output lists (report table, text report, values, workbook, LIMS
// document): with "list components not found" (bOutNoIdent) every loaded method component, found
// or not; otherwise the identification records.
inline int listedComponentRows(const TChromModule& c, const INFORM_PRINT& pi) {
    return pi.bOutNoIdent ? compCount(c) : identRows(c);
}
inline int groupRows(const TChromModule& c) {
    const long long n = (long long)c.Chrom.iChrom_Group + 1;
    return int(std::clamp<long long>(n, 0, (long long)c.ChromGroup.size()));
}
inline int journalRows(const TChromModule& c) {
    const long long n = c.Chrom.iNum_Journal;
    return int(std::clamp<long long>(n, 0, (long long)c.ChromJournal.size()));
}
// First index, in the whole peak list, of the peaks of the detector whose Work is `work`; 0 when
// no loaded detector has it (a single-detector file).
inline int detectorPeakOffset(const TChromModule& c, int work) {
    const int n = std::clamp(c.DetectorsCount, 0, 10);
    for (int i = 0; i < n; ++i)
        if (c.Detectors[std::size_t(i)].Work == work)
            return std::max(0, c.Detectors[std::size_t(i)].Offset);
    return 0;
}
inline int statRows(const TChromModule& c) {
    return std::min(identRows(c), int(c.ChromCompStat.size()));
}

// Name of slot `i` of a field holding `count` names of `width` bytes each.
template <std::size_t N>
QString slotText(const char (&field)[N], int i, int width) {
    if (i < 0 || width <= 0 || std::size_t(i + 1) * std::size_t(width) > N) return {};
    return FieldText(field + std::size_t(i) * std::size_t(width), std::size_t(width));
}

inline QString L(const char* bilingual, int lang) {
    return LangLine(bilingual, lang);
}

}  // namespace tiberlan::reports::detail
