/*
 * Loads the processing library at run time and drives it for one chromatogram. ProcLibrary opens
 * the library and resolves its three entry points, keeping a message if either step fails.
 * runProcessing takes the parameter block from load and points it at buffers it owns: one shared
 * peak table, ten detector states and a slope record. It calls slope once and then real once for
 * each working detector, and copies each detector's peaks out of the table as INFORM_PEAK. The
 * library writes through these pointers, so the buffers must stay alive until runProcessing
 * returns.
 */
#include "runner.h"

#include <dlfcn.h>

#include <cstring>

namespace synth {

ProcLibrary::ProcLibrary(const std::string& path) {
    // RTLD_NOW resolves every symbol at open time, so a library with unresolved references fails
    // here instead of at its first call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = ::dlerror();
        error_ = e ? e : "dlopen failed";
        return;
    }
    api_.load = reinterpret_cast<LoadDataBeginDLL_fn>(::dlsym(handle_, "LoadDataBeginDLL"));
    api_.slope = reinterpret_cast<Fproc_Real_Slope_fn>(::dlsym(handle_, "Fproc_Real_Slope"));
    api_.real = reinterpret_cast<Fproc_Real_fn>(::dlsym(handle_, "Fproc_Real"));
    // Any missing entry point leaves ok() false; the handle stays open until destruction.
    if (!ok()) error_ = path + ": an entry point is missing";
}

ProcLibrary::~ProcLibrary() {
    if (handle_) ::dlclose(handle_);
}

INFORM_PEAK toInformPeak(const PROC_PEAK& r) {
    INFORM_PEAK p;
    // The 201-byte target is zeroed first, and then the 191 common bytes are copied over its
    // start.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    std::memcpy(static_cast<void*>(&p), &r, sizeof r);
    return p;
}

ProcRun runProcessing(const ProcApi& api, INFORM_CHROM& head, TYPE_METHOD& method,
                      std::vector<int32_t>& signal, const ProcOptions& opt) {
    ProcRun run;
    run.table.assign(static_cast<size_t>(PROC_PEAK_TABLE_SIZE) * PROC_PEAK_STRIDE, 0);
    std::vector<PROC_STATE> states(10);
    std::memset(static_cast<void*>(states.data()), 0, states.size() * sizeof(PROC_STATE));
    SLOPE_STAT slope;
    std::memset(static_cast<void*>(&slope), 0, sizeof slope);

    // The parameter block comes from the library. Every pointer placed in it refers to locals of
    // this function.
    PROC_PARAMS* p = api.load();
    p->pData = signal.empty() ? nullptr : signal.data();
    auto* table = reinterpret_cast<PROC_PEAK*>(run.table.data());
    // Every detector starts on the table's first record and on its own state. The loop below moves
    // each working detector's start past the peaks already stored.
    for (int d = 0; d < 10; ++d) {
        p->pPeak[d] = table;
        p->pState[d] = &states[static_cast<size_t>(d)];
    }
    p->pChrom = &head;
    p->pSlope = &slope;
    p->pMethod = &method;
    p->bFiltrMet = opt.filtrMet ? 1 : 0;
    p->bPreProc = opt.preProc ? 1 : 0;
    // With slopeCall false the library never fills slope, so it stays all zero.
    if (opt.slopeCall) api.slope();

    int used = 0;
    for (int d = 0; d < 10; ++d) {
        // -1 means no peaks; detectors that are not working keep this value and get a count of 0.
        head.iChrom_NP[d] = -1;
        if (!head.bBasWrk[d]) continue;
        // Each detector's array starts after the peaks of the detectors before it.
        p->pPeak[d] = table + used;
        p->iDet = d;
        api.real();
        int32_t last;
        // Reads the four bytes at offset 300 of this detector's state as the index of its last
        // peak, so the peak count is that index plus one.
        std::memcpy(&last, reinterpret_cast<const uint8_t*>(&states[static_cast<size_t>(d)]) + 300,
                    4);
        int count = last + 1;
        if (count < 0) count = 0;
        // The count is clipped so that no detector's peaks run past the shared table's
        // PROC_PEAK_TABLE_SIZE records.
        if (used + count > PROC_PEAK_TABLE_SIZE) count = PROC_PEAK_TABLE_SIZE - used;
        run.offset[d] = static_cast<int>(run.peaks.size());
        run.count[d] = count;
        for (int i = 0; i < count; ++i) {
            PROC_PEAK r;
            std::memcpy(&r, run.table.data() + static_cast<size_t>(used + i) * PROC_PEAK_STRIDE,
                        sizeof r);
            run.peaks.push_back(toInformPeak(r));
        }
        // The header receives the index of the last stored peak, so a clipped count also gives a
        // clipped index.
        head.iChrom_NP[d] = count - 1;
        used += count;
    }
    run.error = p->bError;
    run.slope = slope;
    return run;
}

}  // namespace synth
