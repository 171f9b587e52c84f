// libFuzzer target: any bytes as the blank chromatogram file. The blank is outside input; a file
// that is refused must leave the signal exactly as it was, and nothing may read or write out of
// bounds (built with the sanitizers).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "proc_internal.h"
#include "records/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/proc_fuzz_blank_" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    INFORM_CHROM head{};
    TYPE_METHOD method{};
    head.bBasWrk[0] = head.bBasWrk[1] = 1;
    head.bBasWrkMet[1] = 1;
    head.bNum_BasWrk = 2;
    head.fChrom_Acp = 10;
    head.dOne_MV = 100;
    head.lChrom_Long = 300;
    head.bProc_SubChrom = 1;
    tiberlan::records::setFixedText(head.szStart_SubChrom, path);
    std::vector<int32_t> signal(600);
    for (size_t j = 0; j < signal.size(); ++j)
        signal[j] = static_cast<int32_t>(1000 + (j * 7919) % 97);
    const std::vector<int32_t> before = signal;
    PROC_STATE states[10]{};
    SLOPE_STAT slope{};
    PROC_PARAMS p{};
    p.pData = signal.data();
    for (int d = 0; d < 10; ++d) p.pState[d] = &states[d];
    p.pChrom = &head;
    p.pSlope = &slope;
    p.pMethod = &method;
    p.bPreProc = 1;
    static proc::Context ctx;
    proc::runSlope(ctx, p);
    if ((p.bError & PROC_ERR_BLANK) && (signal != before || head.bProc_SubChrom != 1)) std::abort();
    return 0;
}
