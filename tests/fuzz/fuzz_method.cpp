// libFuzzer target: any bytes as a method stream (the method block of a method job). What is
// refused is refused whole; what is accepted has its counts within the tables and writes back to
// a stream that reads again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "chrom_module.h"
#include "stream.h"

namespace {
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_method: %s\n", what);
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
    if (!m->LoadMethodFromBytes(std::span<const std::uint8_t>(data, size))) return 0;
    require(m->method.iMax_Comp >= 0 && m->method.iMax_Comp <= TChromModule::kMaxComps,
            "components past the table");
    require(m->method.iMax_Group >= 0 && m->method.iMax_Group <= TChromModule::kMaxMethodGroups,
            "groups past the table");
    for (int i = 0; i < m->method.iMax_Comp; ++i)
        require(m->methCOMPS[static_cast<std::size_t>(i)].GradPointList.size() <= 500,
                "calibration points past the table");
    tiberlan::loader::MemoryStream first;
    require(m->SaveMethodToStream(first), "write after load");
    require(again->LoadMethodFromBytes(first.bytes()), "written method refused");
    tiberlan::loader::MemoryStream second;
    require(again->SaveMethodToStream(second), "second write");
    require(first.bytes() == second.bytes(), "written method does not read back the same");
    return 0;
}
