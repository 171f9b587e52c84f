// A small chromatogram built in code: two detectors, a few peaks, identifications, groups,
// journal entries and component statistics.
#pragma once

#include <cstring>
#include <memory>

#include "chrom_module.h"
#include "records/text.h"

namespace fixture {

// Writes the UTF-8 text into an n-byte record field through the ANSI code page, truncating or
// zero-filling like any record field.
inline void setName(char* field, std::size_t n, const char* utf8) {
    tiberlan::records::setAnsiText(field, n, utf8);
}
// Takes the width from the array type, so callers never pass a size by hand.
template <std::size_t N>
void setName(char (&field)[N], const char* utf8) {
    setName(field, N, utf8);
}

inline std::unique_ptr<TChromModule> chromatogram() {
    auto c = std::make_unique<TChromModule>();
    TChromModule& ch = *c;
    ch.LangIndex = 1;  // English names from the loader
    INFORM_CHROM& h = ch.Chrom;
    TYPE_METHOD& m = ch.method;
    m.iMax_Comp = 3;
    m.iMax_Group = 2;
    m.bIdent_Type = 0;
    m.bPrint_Chrom = 1;
    setName(m.szName, "Gas method");
    const char* comps[3] = {"Methane", "Ethane", "Propane"};
    for (int i = 0; i < 3; ++i) {
        // Three components at retention times 1, 2 and 3, each on the main detector; component 2
        // is marked as the internal standard below.
        TYPE_COMP& k = ch.methCOMPS[std::size_t(i)].CompInfo;
        setName(k.szComp_Name, comps[i]);
        k.dComp_Time = 1.0 + i;
        k.dRTime_DTM = 0.1;
        k.bComp_MainD = 1;
    }
    ch.methCOMPS[2].CompInfo.bComp_IntSt = 1;
    for (int g = 0; g < 2; ++g) {
        TYPE_GROUP& gr = ch.methGROUPS[std::size_t(g)].GroupInfo;
        setName(gr.szGroup_Name, g == 0 ? "Light" : "Heavy");
        // Group 0 spans 0.5 to 2.25 and group 1 spans 2.5 to 4.25.
        gr.dGroup_TimeBeg = 0.5 + g * 2;
        gr.dGroup_TimeEnd = 2.25 + g * 2;
    }
    // Two detectors: channel 0 with 3 peaks, channel 1 with 2.
    h.iChrom_NP[0] = 2;
    // Counts are stored minus one: 2 and 1 stand for 3 and 2 peaks, five in all, filling
    // ChromPeak[0..4].
    h.iChrom_NP[1] = 1;
    h.fChrom_Acp = 10;
    ch.DetectorsCount = 2;
    ch.Detectors[0] = TDetector{"FID", 0, 0, 0, 3, true, true, 0, 1, 0};
    ch.Detectors[1] = TDetector{"TCD", 1, 1, 3, 2, true, true, 1, 1, 0};
    for (int p = 0; p < 5; ++p) {
        INFORM_PEAK& pk = ch.ChromPeak[std::size_t(p)];
        pk.dRetime = 1.0 + p * 0.5;
        pk.dHeight = 10.0 * (p + 1);
        pk.dArea = 100.0 * (p + 1);
        // For peak 0 this gives 600 - 15 = 585.
        pk.lNbpp = int(pk.dRetime * 600) - 15;  // 1.5 s before the apex
        // Peaks 0 to 2 are matched to the three components; peaks 3 and 4 are unmatched.
        pk.iComp = p < 3 ? p : -1;
        pk.wStype = 3;
        pk.wGroup1 = 1;
        pk.wGroup3 = 2;
    }
    m.bMet_ModDet[0] = 0;
    m.bMet_ModDet[1] = 1;
    h.dChrom_SumPar[0] = 600;  // module 0: area, height
    h.dChrom_SumPar[1] = 60;
    h.dProc_NoKnow = 2;
    // Identifications: components 0 and 1 (peak 0 of channel 0, peak 1 of channel 1).
    h.iChrom_Ident = 1;
    ch.ChromIdent[0].bCanMain = 0;
    ch.ChromIdent[0].iMainPeak = 0;
    ch.ChromIdent[0].iNumIdent = 0;
    ch.ChromIdent[0].dConcen = 12.5;
    ch.ChromIdent[1].bCanMain = 1;
    ch.ChromIdent[1].iMainPeak = 1;
    ch.ChromIdent[1].iNumIdent = 1;
    ch.ChromIdent[1].dConcen = 87.5;
    for (int s = 0; s < 16; ++s) ch.ChromCompStat[0].dStat[s] = s;
    // 0 means one group.
    h.iChrom_Group = 0;
    ch.ChromGroup[0].bCanMain = 1;
    ch.ChromGroup[0].iNumGroup = 1;
    ch.ChromGroup[0].dConcen = 50;
    h.iNum_Journal = 2;
    // The vector is sized to the header's count so both agree; the entries are not in time order
    // (90, then 30).
    ch.ChromJournal.resize(2);
    ch.ChromJournal[0].lTime = 90;
    setName(ch.ChromJournal[0].szName, "Valve");
    ch.ChromJournal[0].bType = 1;
    ch.ChromJournal[1].lTime = 30;
    ch.ChromJournal[1].bType = 7;
    setName(h.szNameChrom, "Chrom 'A'");
    setName(h.szNameMan, "Ivanov");
    setName(h.szComm, "comment [PAGE#]");
    setName(h.szName_Conc1, "%vol");
    h.dtDateTime = 45000.5;
    h.dtDateTimeProba = 45000.25;
    h.dVolume = 1.5;
    return c;
}

inline INFORM_PRINT printInfo() {
    // Starts from zero, then switches on every peak, component, group and statistics column with a
    // width: 12, 11, 11 and 14 columns.
    INFORM_PRINT pi{};
    for (int i = 0; i < 12; ++i) {
        pi.bOut_TabPeak[i] = 1;
        pi.fWidth_TabPeak[i] = 8;
        pi.bNum_TabPeak[i] = 1;
    }
    for (int i = 0; i < 11; ++i) {
        pi.bOut_TabComp[i] = pi.bOut_TabGroup[i] = 1;
        pi.fWidth_TabComp[i] = pi.fWidth_TabGroup[i] = 8;
        pi.bNum_TabComp[i] = pi.bNum_TabGroup[i] = 1;
    }
    for (int i = 0; i < 14; ++i) {
        pi.bOut_TabStatic[i] = 1;
        pi.fWidth_TabStatic[i] = 5;
        pi.bNum_TabStatic[i] = 0;
    }
    for (int i = 0; i < 4; ++i) pi.fWidth_TabBook[i] = 10;
    setName(pi.szNameFile, "run1");
    return pi;
}

}  // namespace fixture
