// Runs the processing library the way the workstation does: one parameter block, one table of
// 2000 peak records of 191 bytes, ten detector states and one SLOPE_STAT; Fproc_Real_Slope once,
// then Fproc_Real for every working detector in ascending order; then the 191-byte records are
// converted to INFORM_PEAK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TiberlanProc.h"
#include "records/chrom.h"
#include "records/method.h"

namespace synth {

struct ProcApi {
    LoadDataBeginDLL_fn load = nullptr;
    Fproc_Real_Slope_fn slope = nullptr;
    Fproc_Real_fn real = nullptr;
};

// libTiberlanProc.so opened with dlopen and its three entry points looked up by name.
class ProcLibrary {
  public:
    explicit ProcLibrary(const std::string& path);
    ~ProcLibrary();
    ProcLibrary(const ProcLibrary&) = delete;
    ProcLibrary& operator=(const ProcLibrary&) = delete;
    bool ok() const { return api_.load && api_.slope && api_.real; }
    const std::string& error() const { return error_; }
    const ProcApi& api() const { return api_; }

  private:
    void* handle_ = nullptr;
    ProcApi api_;
    std::string error_;
};

struct ProcRun {
    std::vector<INFORM_PEAK> peaks;  // all working detectors, one after another
    int count[10] = {};              // peaks per detector
    int offset[10] = {};             // index of each detector's first peak in `peaks`
    uint8_t error = 0;               // bError after the run
    SLOPE_STAT slope{};
    std::vector<uint8_t> table;  // the raw 2000 x 191 table as the library left it
};

struct ProcOptions {
    bool filtrMet = true;
    bool preProc = true;
    bool slopeCall = true;  // false: detection only, with a cleared SLOPE_STAT
};

// Processes in place: the signal and the header flags change as the library changes them; the
// header's iChrom_NP is set from the results.
ProcRun runProcessing(const ProcApi& api, INFORM_CHROM& head, TYPE_METHOD& method,
                      std::vector<int32_t>& signal, const ProcOptions& opt = {});

// 191-byte record to the 201-byte INFORM_PEAK: the common bytes, the rest zero.
INFORM_PEAK toInformPeak(const PROC_PEAK& r);

}  // namespace synth
