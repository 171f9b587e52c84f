// The library as a host sees it: loaded with dlopen, driven through its plain C entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "runner.h"
#include "synth.h"

namespace {

// Path of the built library, taken from a compile-time macro; both the nm scan and ProcLibrary use
// it, so the symbols checked belong to the file that is actually loaded.
const char* kLib = TIBERLAN_PROC_LIB;

// Runs nm -D --defined-only on the library and keeps each line that parses into address, type and
// name with an uppercase type letter from TDBRVW, so lowercase local symbols are skipped. A failed
// popen returns an empty set, and the equality check in the test then fails.
std::set<std::string> exportedNames() {
    std::set<std::string> names;
    const std::string cmd = std::string("nm -D --defined-only '") + kLib + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3 &&
            std::strchr("TDBRVW", type[0]))
            names.insert(name);
    }
    ::pclose(p);
    return names;
}

}  // namespace

// The match must be exact: an extra exported helper fails this test just as a missing entry point
// does.
TEST(ProcAbi, ExportsExactlyTheEntryPoints) {
    const std::set<std::string> want = {
        "LoadDataBeginDLL",     "Fproc_Real_Slope",      "Fproc_Real",
        "Fproc_dll_Initialize", "Fproc_dll_Finalize",    "Fprocr_dll_Initialize",
        "Fprocr_dll_Finalize",  "Fprocs_dll_Initialize", "Fprocs_dll_Finalize",
        "Data_dll_Initialize",  "Data_dll_Finalize",
    };
    EXPECT_EQ(exportedNames(), want);
    synth::ProcLibrary lib(kLib);
    ASSERT_TRUE(lib.ok()) << lib.error();
}

TEST(ProcAbi, LoadDataBeginClearsTheWholeBlock) {
    synth::ProcLibrary lib(kLib);
    ASSERT_TRUE(lib.ok()) << lib.error();
    PROC_PARAMS* p = lib.api().load();
    // Every byte is filled with 0x5A, so any byte the next load leaves uncleared shows up as
    // nonzero.
    std::memset(static_cast<void*>(p), 0x5A, sizeof *p);
    p->bError = 12;
    PROC_PARAMS* q = lib.api().load();
    // Repeated loads hand back the same block rather than a new one.
    EXPECT_EQ(p, q);
    const auto* bytes = reinterpret_cast<const unsigned char*>(q);
    for (size_t i = 0; i < sizeof *q; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Pins the layout with no padding between the fields: on a 64-bit host this is 4 + 24 * 8 + 3
    // = 199 bytes.
    EXPECT_EQ(sizeof(PROC_PARAMS), 4 + 24 * sizeof(void*) + 3);
}

TEST(ProcAbi, SameInputSameBytesThroughTheLibrary) {
    synth::ProcLibrary lib(kLib);
    ASSERT_TRUE(lib.ok()) << lib.error();
    synth::Scenario sc = synth::demoScenario(2024);
    sc.detectors = 2;
    const synth::Chrom c = synth::generate(sc);
    synth::ProcRun runs[2];
    std::vector<int32_t> signals[2];
    INFORM_CHROM heads[2];
    for (int k = 0; k < 2; ++k) {
        // Each run gets its own header and signal copy, because the library writes to them and
        // both are compared after the two runs.
        heads[k] = *c.head;
        TYPE_METHOD method = *c.method;
        heads[k].bFlag_FiltrReal = 1;
        method.bFlag_FiltrMed[0] = method.bFlag_FiltrBin[1] = 1;
        method.iFiltr_WidthMed[0] = 5;
        method.iFiltr_WidthBin[1] = 3;
        signals[k] = c.signal;
        runs[k] = synth::runProcessing(lib.api(), heads[k], method, signals[k]);
    }
    // Both detectors must find peaks, so equal tables cannot be two empty ones.
    EXPECT_GT(runs[0].count[0], 10);
    EXPECT_GT(runs[0].count[1], 10);
    EXPECT_EQ(runs[0].error, 0);
    EXPECT_EQ(runs[0].table, runs[1].table);
    EXPECT_EQ(signals[0], signals[1]);
    // The slope statistics and the headers are compared byte for byte.
    EXPECT_EQ(std::memcmp(&runs[0].slope, &runs[1].slope, sizeof(SLOPE_STAT)), 0);
    EXPECT_EQ(std::memcmp(&heads[0], &heads[1], sizeof(INFORM_CHROM)), 0);
}

TEST(ProcAbi, RejectedDetectorIsReportedNotProcessed) {
    synth::ProcLibrary lib(kLib);
    ASSERT_TRUE(lib.ok()) << lib.error();
    const synth::Chrom c = synth::generate(synth::demoScenario(5));
    INFORM_CHROM head = *c.head;
    TYPE_METHOD method = *c.method;
    std::vector<int32_t> signal = c.signal;
    std::vector<uint8_t> table(PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE);
    // Zero-initialised, so iLastPeak starts at 0; the -1 checked later can only have been written
    // by the library.
    PROC_STATE states[10] = {};
    SLOPE_STAT slope = {};
    PROC_PARAMS* p = lib.api().load();
    p->pData = signal.data();
    // All ten detector slots point at real storage, so whichever index the library reads is
    // backed.
    for (int d = 0; d < 10; ++d) {
        p->pPeak[d] = reinterpret_cast<PROC_PEAK*>(table.data());
        p->pState[d] = &states[d];
    }
    p->pChrom = &head;
    p->pSlope = &slope;
    p->pMethod = &method;
    // 12 lies outside the ten detector slots.
    p->iDet = 12;
    lib.api().real();
    EXPECT_EQ(p->bError, PROC_ERR_REJECTED);
    p->iDet = 0;
    // A valid detector with a zero acquisition rate must be refused as well.
    head.fChrom_Acp = 0;
    lib.api().real();
    // Unary plus turns the field into a plain value before EXPECT_EQ takes it by reference.
    EXPECT_EQ(+states[0].iLastPeak, -1);
    EXPECT_EQ(p->bError, PROC_ERR_REJECTED);  // still set: only LoadDataBeginDLL clears it
}
