// libFuzzer target: any byte stream given to the chromatogram and method readers is refused or
// read with clamped counts, never crashes, and whatever was accepted writes back to a stream
// that reads again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "chrom_module.h"
#include "stream.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_chrom: %s\n", what);
        std::abort();
    }
}

void checkCounts(const TChromModule& m) {
    require(m.GetChromPeakCount() <= TChromModule::kMaxPeaks, "peak count past the table");
    require(m.Chrom.iChrom_Ident < TChromModule::kMaxIdents, "identifications past the table");
    require(m.Chrom.iChrom_Group < TChromModule::kMaxGroups, "groups past the table");
    require(m.method.iMax_Comp >= 0 && m.method.iMax_Comp <= TChromModule::kMaxComps,
            "components past the table");
    require(m.method.iMax_Group >= 0 && m.method.iMax_Group <= TChromModule::kMaxMethodGroups,
            "method groups past the table");
    require(m.AddCalcGraphCount <= TChromModule::kMaxGraphs, "graphs past the table");
    require(m.DetectorsCount >= 0 && m.DetectorsCount <= 10, "detector count");
    for (int i = 0; i < m.DetectorsCount; ++i)
        require(m.Detectors[i].Offset + m.Detectors[i].PeakCount <= TChromModule::kMaxPeaks,
                "detector peaks past the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One module for all inputs, as in a long-lived process: state from one load must not
    // leak into the next.
    static TChromModule* m = [] {
        auto* mod = new TChromModule;
        mod->AllowErrorMessages = false;
        return mod;
    }();
    static TChromModule* again = [] {
        auto* mod = new TChromModule;
        mod->AllowErrorMessages = false;
        return mod;
    }();
    const std::span<const std::uint8_t> bytes(data, size);
    m->AddCalcGraphLoad = size % 2 == 1;
    if (m->LoadChromFromBytes(bytes)) {
        checkCounts(*m);
        // Names and texts over the loaded tables.
        (void)m->WorkDetList();
        (void)m->GetWorkDetector();
        (void)m->GetMyltiDetType();
        (void)m->GetCalcType("x");
        (void)m->GetDeviceType(true);
        std::string text;
        require(m->SignalText(text) && m->SignalTextAmpersand(text), "signal text");
        // What was accepted writes back, and the written stream reads to the same bytes.
        tiberlan::loader::MemoryStream first;
        require(m->SaveChromToStreamAll(first, m->AddCalcGraphLoad), "write after load");
        again->AddCalcGraphLoad = m->AddCalcGraphLoad;
        require(again->LoadChromFromBytes(first.bytes()), "written stream refused");
        tiberlan::loader::MemoryStream second;
        require(again->SaveChromToStreamAll(second, again->AddCalcGraphLoad), "second write");
        require(first.bytes() == second.bytes(), "written stream does not read back the same");
    }
    checkCounts(*m);
    if (m->LoadMethodFromBytes(bytes)) checkCounts(*m);
    return 0;
}
