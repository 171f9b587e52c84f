// Small chromatograms built in code, and a host-side harness around a processing context.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "proc_internal.h"

namespace proctest {

// One or more detectors, zeroed header and method, sane defaults.
struct Fixture {
    // The constructor zeroes the header and method with memset, so every field not set below
    // starts at zero.
    std::unique_ptr<INFORM_CHROM> head = std::make_unique<INFORM_CHROM>();
    std::unique_ptr<TYPE_METHOD> method = std::make_unique<TYPE_METHOD>();
    std::vector<int32_t> signal;
    std::vector<uint8_t> table;  // 2000 records plus a canary tail
    PROC_STATE states[10];
    SLOPE_STAT slope;
    PROC_PARAMS params;
    proc::Context ctx;
    static constexpr size_t kCanary = 4096;

    // The first `detectors` entries of bBasWrk are marked as working. bBasWrkMet[d] = d maps each
    // detector slot to method index d. Both peak widths of every method start at 1.0.
    explicit Fixture(int detectors = 1, double acp = 10, double oneMV = 100) {
        std::memset(static_cast<void*>(head.get()), 0, sizeof(INFORM_CHROM));
        std::memset(static_cast<void*>(method.get()), 0, sizeof(TYPE_METHOD));
        std::memset(static_cast<void*>(states), 0, sizeof states);
        std::memset(static_cast<void*>(&slope), 0, sizeof slope);
        head->bChrom_Version = 14;
        head->bType_Device = 8;
        for (int d = 0; d < 10; ++d) {
            head->bBasWrk[d] = d < detectors ? 1 : 0;
            head->bBasWrkMet[d] = static_cast<uint8_t>(d);
        }
        head->bNum_BasWrk = static_cast<uint8_t>(detectors);
        head->fChrom_Acp = static_cast<float>(acp);
        head->dOne_MV = oneMV;
        for (int m = 0; m < 10; ++m) {
            method->dPeak_Width[2 * m] = method->dPeak_Width[2 * m + 1] = 1.0;  // n = 1 at 10 Hz
        }
        // The whole buffer is first filled with 0xA5 and then only the peak region is cleared, so
        // the kCanary tail alone keeps the pattern that canaryIntact checks.
        table.assign(PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE + kCanary, 0xA5);
        std::memset(table.data(), 0, PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE);
    }
    int detectors() const { return head->bNum_BasWrk; }
    // Signal from one column per detector.
    void setSignal(const std::vector<std::vector<int32_t>>& cols) {
        // Samples are interleaved row by row: with two columns, sample 3 of detector 1 lands at
        // index 7. Every column is read to the length of the first. An empty list gives an empty
        // signal and a length of 0.
        const size_t n = cols.empty() ? 0 : cols[0].size();
        signal.assign(n * cols.size(), 0);
        for (size_t j = 0; j < n; ++j)
            for (size_t d = 0; d < cols.size(); ++d) signal[j * cols.size() + d] = cols[d][j];
        head->lChrom_Long = static_cast<int32_t>(n);
    }
    void addEvent(int m, int code, double tMin, double value = 0) {
        // Events of method m sit with a stride of 10, so event i is at index 10 * i + m; the third
        // event of method 2 goes to index 22.
        const int i = method->iProc_NumEvent[m]++;
        method->bProc_TypeEvent[10 * i + m] = static_cast<uint8_t>(code);
        method->dProc_TimeEvent[10 * i + m] = tMin;
        method->dProc_ValueEvent[10 * i + m] = value;
    }
    // Call this after setSignal, because pData takes signal.data() and assign may reallocate. Each
    // detector gets its own state, and every detector's peak pointer starts at the table's
    // beginning.
    PROC_PARAMS& bind() {
        std::memset(static_cast<void*>(&params), 0, sizeof params);
        params.pData = signal.empty() ? nullptr : signal.data();
        for (int d = 0; d < 10; ++d) {
            params.pPeak[d] = reinterpret_cast<PROC_PEAK*>(table.data());
            params.pState[d] = &states[d];
        }
        params.pChrom = head.get();
        params.pSlope = &slope;
        params.pMethod = method.get();
        params.bFiltrMet = 1;
        params.bPreProc = 1;
        return params;
    }
    // Calling order of a host: slope once, then every working detector with its array placed
    // after the peaks of the detectors before it. Returns the peaks per detector.
    std::vector<std::vector<PROC_PEAK>> runAll(bool slopeCall = true) {
        bind();
        if (slopeCall) proc::runSlope(ctx, params);
        std::vector<std::vector<PROC_PEAK>> out(10);
        // `used` counts the records already written, so each working detector's array starts after
        // the peaks of the earlier ones. An iLastPeak of -1 gives a count of 0.
        int used = 0;
        for (int d = 0; d < 10; ++d) {
            if (!head->bBasWrk[d]) continue;
            params.iDet = d;
            params.pPeak[d] = reinterpret_cast<PROC_PEAK*>(table.data()) + used;
            proc::runDetect(ctx, params);
            const int count = std::max(0, states[d].iLastPeak + 1);
            for (int i = 0; i < count; ++i) {
                PROC_PEAK r;
                std::memcpy(&r, table.data() + static_cast<size_t>(used + i) * PROC_PEAK_STRIDE,
                            sizeof r);
                out[static_cast<size_t>(d)].push_back(r);
            }
            used += count;
        }
        return out;
    }
    bool canaryIntact() const {
        for (size_t i = PROC_PEAK_TABLE_SIZE * PROC_PEAK_STRIDE; i < table.size(); ++i)
            if (table[i] != 0xA5) return false;
        return true;
    }
};

// A noiseless Gaussian of the given height, apex and sigma (points), added to a column.
inline void addGauss(std::vector<int32_t>& col, double apex, double height, double sigma) {
    for (size_t j = 0; j < col.size(); ++j) {
        const double x = (static_cast<double>(j) - apex) / sigma;
        // Points farther than sqrt(200), about 14.1 sigma, from the apex are skipped, since their
        // term would round to zero.
        if (x * x < 200)
            col[j] += static_cast<int32_t>(std::lround(height * std::exp(-0.5 * x * x)));
    }
}

inline proc::Column columnOf(std::vector<int32_t>& v, int stride = 1, int col = 0) {
    proc::Column c;
    c.base = v.data() + col;
    c.stride = stride;
    // Only whole rows count: 7 values with stride 2 give a length of 3, and `col` picks the column
    // within each row.
    c.len = static_cast<int64_t>(v.size()) / stride;
    return c;
}

}  // namespace proctest
