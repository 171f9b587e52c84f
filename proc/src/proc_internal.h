// Internal interface of the processing library: numeric conventions, the working copy of the
// parameter block, the integration-event tables and the per-call context. Tests and benchmarks
// use these directly; hosts use only TiberlanProc.h.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "TiberlanProc.h"
#include "records/chrom.h"
#include "records/method.h"

namespace proc {

// ---- Numeric conventions (one place) -----------------------------------------------------------
// trunc(x): toward zero, saturated to int32, NaN gives 0. A plain cast would be undefined out of
// range.
inline int32_t satTrunc(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}
// The same into 64 bits, for point positions.
inline int64_t satTrunc64(double x) {
    if (!(x == x)) return 0;
    if (x >= 9.2e18) return std::numeric_limits<int64_t>::max() / 4;
    if (x <= -9.2e18) return std::numeric_limits<int64_t>::min() / 4;
    return static_cast<int64_t>(x);
}
// rnd(x) = trunc(x + 0.5) exactly; not lround: rnd(-2.7) = -2, rnd(-0.7) = 0.
inline int32_t rnd(double x) {
    return satTrunc(x + 0.5);
}
inline int32_t sat32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
// Clears the sign bit: no branch, where a compare-and-negate would mispredict on noise.
inline double absd(double x) {
    return std::fabs(x);
}
// a when c is 1, b when c is 0, bit for bit and without a branch: for choices that are coin
// tosses on noisy data.
inline double pick(unsigned c, double a, double b) {
    const uint64_t mask = uint64_t{0} - c;
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) |
                                 (std::bit_cast<uint64_t>(b) & ~mask));
}

// Noise is capped so that its growth after a never-ending plateau cannot reach infinity.
inline constexpr double kNoiseCap = 1e300;

// ---- Detector state bits (wFlags) and peak record bits (wStype) -------------------------------
// Two separate types, so that a detector bit is never tested on a record by mistake.
enum class DF : uint16_t {
    Stop = 0x0001,
    Double = 0x0008,
    LevelWatch = 0x0010,
    RiderEnded = 0x0020,
    ApexPassed = 0x0040,
    InPeak = 0x0080,
    Negative = 0x0100,
};
enum class PK : uint16_t {
    EndBase = PROC_PK_END_BASE,
    StartBase = PROC_PK_START_BASE,
    SegEnd = PROC_PK_SEG_END,
    SegStart = PROC_PK_SEG_START,
    Doubled = PROC_PK_DOUBLED,
    Tail = PROC_PK_TAIL,
    Rider = PROC_PK_RIDER,
    Mother = PROC_PK_MOTHER,
    Overload = PROC_PK_OVERLOAD,
    NegPeak = PROC_PK_NEGATIVE,
    SignEnd = PROC_PK_SIGN_END,
    Confirmed = PROC_PK_CONFIRMED,
    TailBase = PROC_PK_TAIL_BASE,
    Abandoned = PROC_PK_ABANDONED,
};
inline bool has(const PROC_PEAK& r, PK b) {
    return (r.wStype & static_cast<uint16_t>(b)) != 0;
}
inline void set(PROC_PEAK& r, PK b) {
    r.wStype = static_cast<uint16_t>(r.wStype | static_cast<uint16_t>(b));
}
inline void clr(PROC_PEAK& r, PK b) {
    r.wStype = static_cast<uint16_t>(r.wStype & ~static_cast<uint16_t>(b));
}

// ---- Integration events of one method detector -------------------------------------------------
inline constexpr int kMaxEvents = 50;
inline constexpr int kCodes = 22;

struct Interval {
    double from, to;  // points
};

class Events;

// A forward-only cursor over the events of one code, for questions asked at a position that
// never goes back (the bunch position of a detection walk): each question costs the events
// passed since the last one, not a search. The answers are those of Events::lastBefore and
// Events::anyIn.
class EventCursor {
  public:
    EventCursor() = default;
    EventCursor(const Events& ev, int code);
    // lastBefore(code, x, true) / lastBefore(code, x, false), x never smaller than before.
    int lastAtOrBefore(double x) {
        while (k_ < n_ && pts_[k_] <= x) ++k_;
        return k_ ? best_[k_ - 1] : -1;
    }
    int lastBefore(double x) {
        while (k_ < n_ && pts_[k_] < x) ++k_;
        return k_ ? best_[k_ - 1] : -1;
    }
    // anyIn(code, a, b), a never smaller than before.
    bool anyIn(double a, double b) {
        while (k_ < n_ && pts_[k_] < a) ++k_;
        return k_ < n_ && pts_[k_] < b;
    }
    // The point of the first event not yet passed (infinite when none is left): the answers
    // above stay the same for positions before it.
    double next() const { return k_ < n_ ? pts_[k_] : HUGE_VAL; }

  private:
    const double* pts_ = nullptr;
    const int* best_ = nullptr;
    int n_ = 0, k_ = 0;
};

class Events {
  public:
    // Builds the tables for method detector m; events with a NaN time are left out. p = points
    // per minute (acp * 60), pInt = trunc(acp * 60) for the paired intervals, len = lChrom_Long.
    void build(const TYPE_METHOD& meth, int m, int count, double p, double pInt, int64_t len);

    int count() const { return n_; }
    int type(int i) const { return type_[i]; }
    double time(int i) const { return time_[i]; }
    double value(int i) const { return value_[i]; }
    double point(int i) const { return pt_[i]; }  // t * p
    bool any(int code) const { return code >= 0 && code < kCodes && byCode_[code].n > 0; }
    // Events of kind k; a paired kind answers for both members of its pair.
    bool hasKind(int k) const;

    // List index of the last event (list order) of this code whose point is <= x (orEqual) or
    // < x, -1 if none.
    int lastBefore(int code, double x, bool orEqual) const;
    // Any event of this code with a point in [a, b).
    bool anyIn(int code, double a, double b) const;
    double maxPoint(int code) const { return byCode_[code].maxPt; }

    // Paired intervals (6 -> 5, 8 -> 7, 15 -> 16) in points trunc(acp*60)*t.
    const std::vector<Interval>& intervals(int openCode) const;
    // Strictly inside one of the code-6 intervals.
    bool insideNegative(double x) const;

  private:
    friend class EventCursor;
    struct ByCode {
        int n = 0;
        double pts[kMaxEvents];  // ascending
        int best[kMaxEvents];    // max list index over pts[0..k]
        double maxPt = -HUGE_VAL;
    };
    int n_ = 0;
    uint8_t type_[kMaxEvents] = {};
    double time_[kMaxEvents] = {};
    double value_[kMaxEvents] = {};
    double pt_[kMaxEvents] = {};
    ByCode byCode_[kCodes];
    std::vector<Interval> neg_, valley_, onePeak_;
};

inline EventCursor::EventCursor(const Events& ev, int code) {
    const Events::ByCode& b = ev.byCode_[code];
    pts_ = b.pts;
    best_ = b.best;
    n_ = b.n;
}

// ---- Working copy of the parameter block ------------------------------------------------------
struct Work {
    int32_t* data = nullptr;
    PROC_PEAK* peak[10] = {};
    PROC_STATE* state[10] = {};
    INFORM_CHROM* chrom = nullptr;
    SLOPE_STAT* slope = nullptr;
    TYPE_METHOD* method = nullptr;
    uint8_t filtrMet = 0, preProc = 0;
    int iDet = 0;
    uint8_t basWrk[10] = {}, basWrkMet[10] = {};
    int numBasWrk = 0;
    double acp = 0, oneMV = 0, adcMax = 0;
    int64_t len = 0;  // lChrom_Long
    uint8_t device = 0, multiDet = 0;
    int col[10] = {};      // column of detector d, -1 when it does not work
    bool usable[10] = {};  // working, with a valid method index
    int numEvents[10] = {};
};

// Result flags of a call, OR-ed into bError at the end.
struct Outcome {
    uint8_t err = 0;
};

// Copies and validates the block; false when the call must not go on (bit 16 set in out).
bool makeWorkCopy(const PROC_PARAMS& p, Work& w, Outcome& out, bool needDet);

// Signal access: column of a detector; loads clamp the index (a read past the end repeats the
// last point, as the sequential scans expect), stores outside [0, len) do nothing.
struct Column {
    int32_t* base = nullptr;
    int64_t stride = 1;
    int64_t len = 0;
    int32_t at(int64_t j) const {
        if (j >= len) j = len - 1;
        if (j < 0) j = 0;
        return len > 0 ? base[j * stride] : 0;
    }
    int32_t& ref(int64_t j) const { return base[j * stride]; }
    void put(int64_t j, int32_t v) const {
        if (j >= 0 && j < len) base[j * stride] = v;
    }
};
Column column(const Work& w, int d);

// Bunch size of detector d (method detector m) and whether it is in automatic-width mode.
struct BunchSize {
    int64_t n;
    bool autoWidth;
};
BunchSize bunchSize(const TYPE_METHOD& meth, const Events& ev, int m, double acp);
// Full-scale level from device t, detector set k, detector d.
int32_t fullScale(int t, int k, int d, double adcMax, double oneMV);

// ---- Per-detector state, aligned working form of PROC_STATE ------------------------------------
struct DetState {
    // The rings are stored twice over (entry k also at k + 12, or k + 6), so that entry i counted
    // from the write position is one load without a wrap.
    double dSum[24] = {};
    double dSumArea[24] = {};
    double dDeriv[12] = {};
    double dAccum = 0, dDrift = 0, dLevel = 0;
    int64_t iLevelPos = 0;
    int iSkip = 0;
    uint16_t wFlags = 0;
    uint8_t bHold = 0;
    int64_t iCountdown = 0, iBunch = 0;
    int64_t iGroup = 0;
    int64_t iPos = 0;
    int iRing = 0, iDerivRing = 0;
    int iLastPeak = 0, iClusterPeak = 0, iMotherPeak = 0;
    double dNoiseStart = 0, dNoise = 0, dThreshold = 0;
    int iNoiseShift = 0;
    int iWarmup = 0;
    int bEndCount = 0, bRiderCount = 0;
    int iPeakBunches = 0;
    uint8_t bEndSeen = 0, bLevelCount = 0, bThrByEvent = 0, bPlateauByEvent = 0, bSetBaseline = 0,
            bTempProg = 0, bInterval21 = 0;
    size_t markCursor = 0;  // marking-interval cursor (codes 1 and 2)

    // S0..S11, A0..A11 (oldest to newest) and D0..D5 relative to the write positions.
    double S(int i) const { return dSum[iRing + i]; }
    double A(int i) const { return dSumArea[iRing + i]; }
    double D(int i) const { return dDeriv[iDerivRing + i]; }
    // Physical positions computed without a branch: which way the wrap goes changes with every
    // bunch.
    void setS(int i, double v) {
        const int p = iRing + i - 12 * static_cast<int>(iRing + i >= 12);
        dSum[p] = dSum[p + 12] = v;
    }
    void setA(int i, double v) {
        const int p = iRing + i - 12 * static_cast<int>(iRing + i >= 12);
        dSumArea[p] = dSumArea[p + 12] = v;
    }
    void setD(int i, double v) {
        const int p = iDerivRing + i - 6 * static_cast<int>(iDerivRing + i >= 6);
        dDeriv[p] = dDeriv[p + 6] = v;
    }
    // Stores a completed bunch sum at the write position and moves it on.
    void pushBunch(double sum) {
        dSum[iRing] = dSum[iRing + 12] = sum;
        dSumArea[iRing] = dSumArea[iRing + 12] = sum;
        iRing = iRing == 11 ? 0 : iRing + 1;
    }
    void pushSlope(double v) {
        dDeriv[iDerivRing] = dDeriv[iDerivRing + 6] = v;
        iDerivRing = iDerivRing == 5 ? 0 : iDerivRing + 1;
    }

    bool f(DF b) const { return (wFlags & static_cast<uint16_t>(b)) != 0; }
    void on(DF b) { wFlags = static_cast<uint16_t>(wFlags | static_cast<uint16_t>(b)); }
    void off(DF b) { wFlags = static_cast<uint16_t>(wFlags & ~static_cast<uint16_t>(b)); }
};
void exportState(const DetState& s, PROC_STATE* out);

// Hold decision of a bunch at iPos (codes 9, 1, 2 and the processing delay).
bool heldAt(const Events& ev, const TYPE_METHOD& meth, int m, double p, int64_t iPos,
            size_t& cursor);

// ---- Entry points behind the C exports --------------------------------------------------------
// All working state of one call; one static instance serves the C exports, tests and benchmarks
// may keep their own.
struct Context {
    Work w;
    Events ev[10];
    std::vector<PROC_PEAK> peaks;  // working copy of the detector's records
    std::vector<uint8_t> loaded;   // record i copied in from the host table
    int64_t capacity = 0;          // records this detector may use
    int64_t touched = 0;           // records [0, touched) to write back
    // Slope values of the statistics pass 0 kept for pass 1, at most this many (9 bytes each,
    // for the duration of the call); beyond them pass 1 walks the signal again.
    int64_t statKeepLimit = int64_t{1} << 21;
};

void runSlope(Context& ctx, PROC_PARAMS& params);
void runDetect(Context& ctx, PROC_PARAMS& params);

// ---- Pieces, exposed for tests -----------------------------------------------------------------
namespace filt {
void median3(const Column& c);
void median(const Column& c, int window);  // odd window, recursive
void movingAverage(const Column& c, int W);
void savitzkyGolay(const Column& c, int W);
void binomial(const Column& c, int order);  // order q, q + 1 points
void outliers(const Column& c, int W);
void smooth31(const Column& c);
int medianWindow(int W);        // points of the method median for width W (clamped)
int movingAverageWidth(int W);  // clamped W
int polyWidth(int W);
int binomialWidth(int W);
}  // namespace filt

// Negative-dip removal over [P, Q) of one column; n = bunch size.
void removeDips(const Column& c, int64_t P, int64_t Q, int64_t n, double oneMV);

// Blank subtraction; false when the blank could not be used (nothing changed).
bool subtractBlank(Work& w);

// Post-processing of the detector's records (Part of Fproc_Real after the walk).
struct PostInput {
    const Work* w;
    const Events* ev;
    const TYPE_METHOD* meth;
    int m;
    int32_t F;
    double noiseStart;
    Column col;
};
void postProcess(const PostInput& in, std::vector<PROC_PEAK>& recs);

}  // namespace proc
