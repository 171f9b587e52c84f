// libFuzzer target: any bytes as a report block, handed over through real shared memory the way
// the workstation does. The first byte chooses the loader, the rest is the block. Every loader
// must refuse or cut what it cannot take, never read or write out of bounds, and never ask for
// memory the stored sizes claim beyond the table capacities.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "exchange/block_loaders.h"
#include "fixtures.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_blocks: %s\n", what);
        std::abort();
    }
}

struct Loader {
    TMMFFileType kind;
    bool (*load)(TDataModule1&);
};

const Loader kLoaders[] = {
    {mmf_PRINTINFO, tiberlan::exchange::LoadPrintInfo},
    {mmf_NOISE, tiberlan::exchange::LoadNoise},
    {mmf_STATIST, tiberlan::exchange::LoadStatist},
    {mmf_RTL, tiberlan::exchange::LoadRTL},
    {mmf_BITMAP_RTL, tiberlan::exchange::LoadRTLBitmaps},
    {mmf_GRAD, tiberlan::exchange::LoadGrad},
    {mmf_BITMAP, tiberlan::exchange::LoadBitmapMemory},
    {mmf_BITMAPGRAD_COMPS, tiberlan::exchange::LoadGradBitmapsCompMemory},
    {mmf_BITMAPGRAD_GROUPS, tiberlan::exchange::LoadGradBitmapsGroupMemory},
    {mmf_PACKET, tiberlan::exchange::LoadPackets},
    {mmf_SHOD, tiberlan::exchange::LoadSHOD},
    {mmf_PEAK, tiberlan::exchange::LoadPeak},
    {mmf_PASPORT_PROBE, tiberlan::exchange::LoadPasportProbe},
};
constexpr std::size_t kLoaderCount = sizeof kLoaders / sizeof kLoaders[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tiberlan::platform::RecordingMessageSink* sink = [] {
        auto* s = new tiberlan::platform::RecordingMessageSink;
        tiberlan::platform::setMessageSink(s);
        LangIndex = 2;
        return s;
    }();
    // One module for all inputs, as in the program: what one block leaves must not break the
    // next.
    static TDataModule1* dm = new TDataModule1(2);
    static const std::uint32_t handle = 1500000000u + static_cast<std::uint32_t>(::getpid() % 100000);
    if (size == 0) return 0;
    const Loader& l = kLoaders[data[0] % kLoaderCount];
    sink->requests.clear();
    {
        fixtures::Workstation ws(handle);
        if (!ws.put(l.kind, fixtures::Bytes(data + 1, data + size)) || !ws.publish()) return 0;
        dm->MainHandle = handle;
        l.load(*dm);
    }
    // The counts the reports trust.
    require(dm->PacketCount >= 0 && dm->PacketCount <= TDataModule1::kMaxPackets, "packets");
    require(dm->ShodCount >= 0 && dm->ShodCount <= TDataModule1::kMaxShodRows, "convergence rows");
    require(dm->GradOne.size() <= 1000, "calibration rows");
    require(dm->PasportProbeOne.size() <= 10000, "passport samples");
    require(dm->Noise.bNumComp_FGC <= 25, "noise components");
    require(dm->Statist.bStat_Num <= 15, "statistics runs");
    return 0;
}
