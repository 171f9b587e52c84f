// Working copy of the parameter block, validation, integration events, bunch size and full scale.
#include <algorithm>
#include <cstring>

#include "proc_internal.h"

namespace proc {

// Events of method detector m sit at index 10 * i + m. Events with a NaN time are dropped, and
// each kept event's point is its time times p. Then, for each code, the points are sorted and
// best[k] holds the largest list index among the first k + 1 of them. Example: list indices 0, 1
// and 2 at points 5, 3 and 8 sort to 1, 0, 2, which gives best 1, 1, 2.
void Events::build(const TYPE_METHOD& meth, int m, int count, double p, double pInt, int64_t len) {
    n_ = 0;
    for (int i = 0; i < count; ++i) {
        const double t = meth.dProc_TimeEvent[10 * i + m];
        if (t != t) continue;  // a NaN time is no event
        type_[n_] = meth.bProc_TypeEvent[10 * i + m];
        time_[n_] = t;
        value_[n_] = meth.dProc_ValueEvent[10 * i + m];
        pt_[n_] = t * p;
        ++n_;
    }
    // The per-code tables are cleared before counting, so codes from an earlier build do not
    // linger.
    for (auto& b : byCode_) b = ByCode{};
    for (int code = 0; code < kCodes; ++code) {
        ByCode& b = byCode_[code];
        int idx[kMaxEvents];
        for (int i = 0; i < n_; ++i)
            if (type_[i] == code) idx[b.n++] = i;
        // Stable order by point; ties keep list order, which the prefix maximum ignores anyway.
        std::stable_sort(idx, idx + b.n, [&](int a, int c) { return pt_[a] < pt_[c]; });
        int best = -1;
        for (int k = 0; k < b.n; ++k) {
            b.pts[k] = pt_[idx[k]];
            best = std::max(best, idx[k]);
            b.best[k] = best;
            b.maxPt = std::max(b.maxPt, b.pts[k]);
        }
    }
    // Paired intervals: an opening event runs to the first closing event after it in the list (or
    // to the end of the data); openings in between are swallowed.
    auto pairs = [&](int open, int close, std::vector<Interval>& out) {
        out.clear();
        int i = 0;
        while (i < n_) {
            if (type_[i] != open) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n_ && type_[j] != close) ++j;
            if (j < n_) {
                // Interval bounds use pInt, not the points kept above; an opening with no closing
                // after it runs to len.
                out.push_back({pInt * time_[i], pInt * time_[j]});
                i = j + 1;
            } else {
                out.push_back({pInt * time_[i], static_cast<double>(len)});
                break;
            }
        }
    };
    // Code 6 opens and 5 closes negative intervals, 8 and 7 frame valley intervals, and 15 and 16
    // frame one-peak intervals.
    pairs(6, 5, neg_);
    pairs(8, 7, valley_);
    pairs(15, 16, onePeak_);
}

// For the paired codes, either member of the pair counts as the kind being present.
bool Events::hasKind(int k) const {
    switch (k) {
        case 3:
        case 4:
            return any(3) || any(4);
        case 5:
        case 6:
            return any(5) || any(6);
        case 7:
        case 8:
            return any(7) || any(8);
        case 15:
        case 16:
            return any(15) || any(16);
        default:
            return any(k);
    }
}

// The upper bound counts points at or before x, the lower bound only points before x; the result
// is the latest list index among them, or -1 when there are none.
int Events::lastBefore(int code, double x, bool orEqual) const {
    const ByCode& b = byCode_[code];
    const double* end = b.pts + b.n;
    const double* it = orEqual ? std::upper_bound(b.pts, end, x) : std::lower_bound(b.pts, end, x);
    const auto k = it - b.pts;
    return k ? b.best[k - 1] : -1;
}

// True when a point of the code lies in [a, bnd).
bool Events::anyIn(int code, double a, double bnd) const {
    const ByCode& b = byCode_[code];
    const double* it = std::lower_bound(b.pts, b.pts + b.n, a);
    return it != b.pts + b.n && *it < bnd;
}

// Every code other than 6 and 8 gets the one-peak intervals.
const std::vector<Interval>& Events::intervals(int openCode) const {
    if (openCode == 6) return neg_;
    if (openCode == 8) return valley_;
    return onePeak_;
}

bool Events::insideNegative(double x) const {
    for (const Interval& iv : neg_)
        if (x > iv.from && x < iv.to) return true;
    return false;
}

static bool finitePositive(double v) {
    return std::isfinite(v) && v > 0;
}

// Pointers and header values are copied into w. Inconsistent input sets PROC_ERR_REJECTED and
// returns false. col[d] is d's position among the working detectors: flags 1, 0, 1 give columns 0,
// -1, 1.
bool makeWorkCopy(const PROC_PARAMS& p, Work& w, Outcome& out, bool needDet) {
    w = Work{};
    w.data = p.pData;
    for (int d = 0; d < 10; ++d) {
        w.peak[d] = p.pPeak[d];
        w.state[d] = p.pState[d];
    }
    w.chrom = static_cast<INFORM_CHROM*>(p.pChrom);
    w.slope = p.pSlope;
    w.method = static_cast<TYPE_METHOD*>(p.pMethod);
    w.filtrMet = p.bFiltrMet;
    w.preProc = p.bPreProc;
    w.iDet = p.iDet;
    auto reject = [&] {
        out.err |= PROC_ERR_REJECTED;
        return false;
    };
    if (!w.chrom || !w.method || !w.slope) return reject();
    const INFORM_CHROM& c = *w.chrom;
    int working = 0;
    for (int d = 0; d < 10; ++d) {
        w.basWrk[d] = c.bBasWrk[d];
        w.basWrkMet[d] = c.bBasWrkMet[d];
        w.col[d] = -1;
        if (w.basWrk[d]) w.col[d] = working++;
    }
    w.numBasWrk = c.bNum_BasWrk;
    w.acp = static_cast<double>(c.fChrom_Acp);
    w.oneMV = c.dOne_MV;
    w.adcMax = c.dADCMax;
    w.len = c.lChrom_Long;
    w.device = c.bType_Device;
    w.multiDet = c.bType_MultiDet;
    // A row width that disagrees with the working flags would run columns into the next row.
    if (w.numBasWrk != working) return reject();
    // The negated test also catches NaN.
    if (!finitePositive(w.acp) || !finitePositive(w.oneMV)) return reject();
    if (w.len < 0) return reject();
    if (w.len > 0 && working > 0 && !w.data) return reject();
    for (int d = 0; d < 10; ++d) {
        if (!w.basWrk[d]) continue;
        // A method index of 10 or more cannot index the per-method arrays. That detector is left
        // unusable, but the call goes on with the error bit set.
        if (w.basWrkMet[d] >= 10) {
            out.err |= PROC_ERR_REJECTED;  // this detector is skipped
            continue;
        }
        w.usable[d] = true;
    }
    const TYPE_METHOD& m = *w.method;
    for (int k = 0; k < 10; ++k) {
        int n = m.iProc_NumEvent[k];
        // Out-of-range event counts are clamped to [0, kMaxEvents], so later loops never run past
        // the event arrays.
        if (n < 0 || n > kMaxEvents) {
            // Only an index a working detector uses counts as rejected input.
            for (int d = 0; d < 10; ++d)
                if (w.usable[d] && w.basWrkMet[d] == k) out.err |= PROC_ERR_REJECTED;
            n = std::clamp(n, 0, kMaxEvents);
        }
        w.numEvents[k] = n;
    }
    if (needDet) {
        // Detection needs iDet in range, working, usable, and with both a state buffer and a peak
        // buffer.
        if (w.iDet < 0 || w.iDet > 9 || !w.basWrk[w.iDet] || !w.state[w.iDet]) return reject();
        if (!w.usable[w.iDet] || !w.peak[w.iDet]) return reject();
    }
    return true;
}

Column column(const Work& w, int d) {
    Column c;
    // A detector without a column falls back to column 0; without data, the length is 0, so no
    // point is read.
    c.base = w.data ? w.data + (w.col[d] < 0 ? 0 : w.col[d]) : nullptr;
    // Consecutive points of one detector lie one row width apart.
    c.stride = w.numBasWrk > 0 ? w.numBasWrk : 1;
    c.len = c.base ? w.len : 0;
    return c;
}

BunchSize bunchSize(const TYPE_METHOD& meth, const Events& ev, int m, double acp) {
    const double w = meth.dPeak_Width[2 * m];
    auto fromWidth = [&](double v) {
        // The width in seconds times acp, divided by 18 and rounded, at least 1. Example: width 9
        // and acp 10 give 5.5, truncated to 5.
        const int64_t n = satTrunc(v * acp / 18 + 0.5);
        return n < 1 ? int64_t{1} : n;
    };
    // A zero width means automatic width, starting at 5 points per bunch.
    BunchSize b{w == 0 ? 5 : fromWidth(w), w == 0};
    if (ev.any(0)) {
        int first = -1;
        for (int i = 0; i < ev.count() && first < 0; ++i)
            if (ev.type(i) == 0) first = i;
        // The first code-0 event's value sets the size unless the method width is nonzero and that
        // event's time is nonzero.
        if (!(w != 0 && ev.time(first) != 0)) b.n = fromWidth(ev.value(first));
    }
    return b;
}

int32_t fullScale(int t, int k, int d, double adcMax, double oneMV) {
    auto in = [](int v, std::initializer_list<int> set) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    // Later assignments override earlier ones, so the last matching rule wins; for example t = 3
    // with no positive adcMax ends at 62000.
    int32_t F = 1442000;
    if (d == 0) F = 62000;
    if (t == 2 && in(k, {4, 5}) && in(d, {1, 2})) F = 62000;
    if (t == 3) F = 62000;
    if (in(t, {4, 5, 6})) F = k == 6 ? 16677214 : 8338607;
    if (t == 12) F = 16677214;
    if (t == 0) {
        F = 100670000;
        if (d == 2) F = 1044455;
        if (in(k, {1, 2, 9, 11, 13, 14, 15}) && in(d, {1, 2})) F = 4177820;
        if (k == 17 && d == 2) F = 4177820;
        if (in(k, {18, 21}) && d == 1) F = 1044455;
        if (in(k, {19, 22})) F = 100670000;
        if (k == 23 && d == 1) F = 4177820;
    }
    if (t == 1) F = 1044455;
    if (t == 8) F = 26214300;
    if (t == 9) {
        F = 100670000;
        if (in(k, {4, 5}) && in(d, {0, 1})) F = 1044455;
        if (in(k, {0, 1, 2}) && d == 0) F = 2088000;
    }
    if (t == 11) F = 20000000;
    if (t == 13) F = 4177820;
    // For these device types a positive adcMax replaces the table value with adcMax * oneMV *
    // 1000.
    if (in(t, {1, 3, 4, 5, 6, 12}) && adcMax > 0) F = satTrunc(adcMax * oneMV * 1000);
    return F;
}

void exportState(const DetState& s, PROC_STATE* out) {
    if (!out) return;
    PROC_STATE r;
    // The record is built in a zeroed local and copied out whole, so padding bytes in out are zero
    // too.
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < 12; ++i) {
        r.dSum[i] = s.dSum[i];
        r.dSumArea[i] = s.dSumArea[i];
    }
    for (int i = 0; i < 6; ++i) r.dDeriv[i] = s.dDeriv[i];
    r.dAccum = s.dAccum;
    r.dDrift = s.dDrift;
    r.dLevel = s.dLevel;
    // Wide counters saturate to 32 bits, and the two byte counters stop at 255.
    r.iLevelPos = sat32(s.iLevelPos);
    r.iSkip = s.iSkip;
    r.wFlags = s.wFlags;
    r.bHold = s.bHold;
    r.iCountdown = sat32(s.iCountdown);
    r.iBunch = sat32(s.iBunch);
    r.iGroup = sat32(s.iGroup);
    r.iPos = sat32(s.iPos);
    r.iRing = s.iRing;
    r.iDerivRing = s.iDerivRing;
    r.iLastPeak = s.iLastPeak;
    r.iClusterPeak = s.iClusterPeak;
    r.iMotherPeak = s.iMotherPeak;
    r.dNoiseStart = s.dNoiseStart;
    r.dNoise = s.dNoise;
    r.dThreshold = s.dThreshold;
    r.iNoiseShift = s.iNoiseShift;
    r.iWarmup = s.iWarmup;
    r.bEndCount = static_cast<uint8_t>(std::min(s.bEndCount, 255));
    r.bRiderCount = static_cast<uint8_t>(std::min(s.bRiderCount, 255));
    r.iPeakBunches = s.iPeakBunches;
    r.bEndSeen = s.bEndSeen;
    r.bLevelCount = s.bLevelCount;
    r.bThrByEvent = s.bThrByEvent;
    r.bPlateauByEvent = s.bPlateauByEvent;
    r.bSetBaseline = s.bSetBaseline;
    r.bTempProg = s.bTempProg;
    r.bInterval21 = s.bInterval21;
    std::memcpy(static_cast<void*>(out), &r, sizeof r);
}

bool heldAt(const Events& ev, const TYPE_METHOD& meth, int m, double p, int64_t iPos,
            size_t& cursor) {
    const double pos = static_cast<double>(iPos);
    // With no events, only the processing delay holds.
    if (ev.count() == 0) return pos < meth.dProc_TimeNoProc[m] * p;
    // When code-9 events exist, any code-9 point still ahead of pos holds, and the processing
    // delay is then ignored.
    if (ev.any(9)) {
        if (ev.maxPoint(9) > pos) return true;
    } else if (pos < meth.dProc_TimeNoProc[m] * p) {
        return true;
    }
    if (!ev.any(1)) return false;
    // Marking disabled from a code-1 event up to the code-2 event after it. One interval is
    // looked at per bunch: once its code 2 has passed, the cursor moves past it for good and
    // this bunch is free; a later interval is first looked at by the next bunch.
    const size_t n = static_cast<size_t>(ev.count());
    size_t i = cursor;
    while (i < n && !(ev.type(static_cast<int>(i)) == 1 && ev.point(static_cast<int>(i)) < pos)) ++i;
    if (i >= n) return false;
    size_t j = i + 1;
    while (j < n && ev.type(static_cast<int>(j)) != 2) ++j;
    // A code 1 with no code 2 after it holds every bunch to the end.
    if (j >= n) return true;
    if (ev.point(static_cast<int>(j)) <= pos) {
        cursor = j + 1;
        return false;
    }
    return true;
}

}  // namespace proc
