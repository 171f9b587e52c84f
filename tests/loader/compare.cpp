/*
 * Compares two chromatogram modules section by section with gtest checks, in the order header,
 * signal columns, method with its components and groups, peaks, identifications with statistics,
 * result groups, and then the optional results. Every record is compared as raw bytes, and every
 * count and loop bound is read from the expected module. A size mismatch on a list or on the graph
 * count is an ASSERT, so the function returns there and skips the sections after it. With
 * withResults false the calculation text, journal and graphs are not compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"

namespace loadertest {

namespace {
// memcmp also compares padding bytes, so both records must be built the same way (for example,
// both zero-filled) or equal fields can still differ here.
template <class T>
bool sameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void expectSameChrom(const TChromModule& e, const TChromModule& a, bool withResults) {
    EXPECT_TRUE(sameBytes(e.Chrom, a.Chrom)) << "header";
    // The column count comes from the expected header only; the header check above reports a
    // differing count in the actual module.
    for (int c = 0; c < e.Chrom.bNum_BasWrk; ++c)
        EXPECT_EQ(e.Signal[c], a.Signal[c]) << "signal column " << c;
    EXPECT_TRUE(sameBytes(e.method, a.method)) << "method header";
    for (int d = 0; d < e.method.iMax_Comp; ++d) {
        EXPECT_TRUE(sameBytes(e.methCOMPS[d].CompInfo, a.methCOMPS[d].CompInfo))
            << "component " << d;
        EXPECT_TRUE(sameBytes(e.methCOMPS[d].GradInfo, a.methCOMPS[d].GradInfo))
            << "calibration " << d;
        // ASSERT rather than EXPECT: a size mismatch makes the indexed loop below unsafe to run,
        // so the whole comparison stops here.
        ASSERT_EQ(e.methCOMPS[d].GradPointList.size(), a.methCOMPS[d].GradPointList.size());
        for (std::size_t k = 0; k < e.methCOMPS[d].GradPointList.size(); ++k)
            EXPECT_TRUE(sameBytes(e.methCOMPS[d].GradPointList[k], a.methCOMPS[d].GradPointList[k]))
                << "component " << d << " point " << k;
    }
    for (int g = 0; g < e.method.iMax_Group; ++g) {
        EXPECT_TRUE(sameBytes(e.methGROUPS[g].GroupInfo, a.methGROUPS[g].GroupInfo))
            << "group " << g;
        EXPECT_TRUE(sameBytes(e.methGROUPS[g].GradInfo, a.methGROUPS[g].GradInfo));
        ASSERT_EQ(e.methGROUPS[g].GradPointList.size(), a.methGROUPS[g].GradPointList.size());
        for (std::size_t k = 0; k < e.methGROUPS[g].GradPointList.size(); ++k)
            EXPECT_TRUE(
                sameBytes(e.methGROUPS[g].GradPointList[k], a.methGROUPS[g].GradPointList[k]));
    }
    EXPECT_EQ(e.GradDataTimesMax, a.GradDataTimesMax);
    for (int i = 0; i < e.GetChromPeakCount(); ++i)
        EXPECT_TRUE(sameBytes(e.ChromPeak[i], a.ChromPeak[i])) << "peak " << i;
    // The bound is inclusive because iChrom_Ident holds the last index rather than a count: the
    // fixture sets it to 1 for two identifications.
    for (int i = 0; i <= e.Chrom.iChrom_Ident; ++i) {
        EXPECT_TRUE(sameBytes(e.ChromIdent[i], a.ChromIdent[i])) << "identification " << i;
        if (e.Chrom.bOut_Static) {
            EXPECT_TRUE(sameBytes(e.ChromCompStat[i], a.ChromCompStat[i])) << "statistics " << i;
        }
    }
    // Same inclusive rule for groups: iChrom_Group 0 means one result group.
    for (int i = 0; i <= e.Chrom.iChrom_Group; ++i)
        EXPECT_TRUE(sameBytes(e.ChromGroup[i], a.ChromGroup[i])) << "group " << i;
    // Calculation text, journal and graphs are results; a caller checking a read without results
    // stops here.
    if (!withResults) return;
    EXPECT_EQ(e.CalcInfo, a.CalcInfo);
    for (int i = 0; i < e.Chrom.iNum_Journal; ++i)
        EXPECT_TRUE(sameBytes(e.ChromJournal[i], a.ChromJournal[i])) << "journal " << i;
    // Checked before the loop so no graph index past the actual module's count is read.
    ASSERT_EQ(e.AddCalcGraphCount, a.AddCalcGraphCount);
    for (int g = 0; g < e.AddCalcGraphCount; ++g) {
        EXPECT_TRUE(sameBytes(e.AddCalcGraphData[g], a.AddCalcGraphData[g])) << "graph " << g;
        ASSERT_EQ(e.AddCalcGraphDataArray[g].size(), a.AddCalcGraphDataArray[g].size());
        for (std::size_t k = 0; k < e.AddCalcGraphDataArray[g].size(); ++k)
            EXPECT_TRUE(sameBytes(e.AddCalcGraphDataArray[g][k], a.AddCalcGraphDataArray[g][k]));
    }
}

}  // namespace loadertest
