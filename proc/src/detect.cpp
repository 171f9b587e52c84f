// Bunch-wise peak detection of one detector (Fproc_Real): the signal is walked as if it were
// arriving from the instrument; after every completed bunch a state machine decides on starts,
// apexes, valleys, riders and ends.
#include <algorithm>
#include <array>
#include <cstring>

#include "proc_internal.h"

namespace proc {
namespace {

constexpr int kTableSize = PROC_PEAK_TABLE_SIZE;

// 2^-e for the shift codes of the drift and noise trackers: multiplying by it gives exactly the
// quotient of dividing by 2^e, without the latency of a division.
double inversePow2(int e) {
    static constexpr auto table = [] {
        std::array<double, 32> t{};
        double v = 1.0;
        for (double& x : t) {
            x = v;
            v *= 0.5;
        }
        return t;
    }();
    return table[static_cast<size_t>(e & 31)];
}

// The start tests of the baseline on the slopes D[0..5] (oldest first): a falling start (a
// negative peak or a level to watch) and a rising one. Every test is evaluated (no branch per
// test): on noise the outcome is unpredictable.
bool fallingStartOn(const double* D, double thr) {
    unsigned ok = D[2] <= 0;
    ok &= D[3] <= 0;
    ok &= D[4] <= 0;
    ok &= D[5] <= 0;
    ok &= absd(D[4]) > 2 * thr;
    ok &= absd(D[5]) > 3 * thr;
    return ok != 0;
}
bool risingStartOn(const double* D, double noise, double thr) {
    unsigned ok = D[2] > 0;
    ok &= D[3] > 0;
    ok &= D[4] > 0;
    ok &= D[5] > 0;
    ok &= absd(D[1]) > noise;
    ok &= absd(D[2]) > noise;
    ok &= absd(D[3]) > noise;
    ok &= absd(D[4]) > thr;
    ok &= absd(D[5]) > thr;
    return ok != 0;
}

bool inSet(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

class Detector {
  public:
    Detector(Context& ctx, int d, uint8_t& err)
        : ctx_(ctx),
          w_(ctx.w),
          meth_(*ctx.w.method),
          d_(d),
          m_(ctx.w.basWrkMet[d]),
          ev_(ctx.ev[m_]),
          col_(column(ctx.w, d)),
          err_(err) {}

    // Returns false when the table has no room for even one record.
    bool init(int64_t usedBefore);
    void walk();
    DetState& state() { return s_; }
    int32_t fullScaleLevel() const { return F_; }

  private:
    Context& ctx_;
    Work& w_;
    const TYPE_METHOD& meth_;
    int d_, m_;
    const Events& ev_;
    Column col_;
    uint8_t& err_;
    DetState s_;
    bool auto_ = false;
    int32_t F_ = 0;
    double p_ = 0;
    int64_t used_ = 0;
    int mIdx_ = -2;
    double mVal_ = 4.0;
    // Which per-bunch questions can have an answer at all for this method detector.
    bool ev17_ = false, evTemp_ = false, ev21_ = false, ev0_ = false;
    // Method width rule: w = trunc(iPos * widthSlope_ + widthBase_).
    double widthSlope_ = 0, widthBase_ = 0;
    int64_t widthBunch_ = -1;
    bool widthWants_ = false;
    double noProcPts_ = 0;  // processing delay of the method, in points
    bool simpleHold_ = true;  // no code-9 or code-1 events: the processing delay alone holds
    int64_t lastStart_ = INT64_MIN;  // the latest start given to a record in this walk
    // Questions asked every bunch at the bunch position, which never goes back.
    EventCursor thr13_, plateau14_, set17_, temp18_, temp19_, int20_, int21_;
    // Their answers change only where the position reaches an event, so they are asked again
    // only there: from askAgainAt_ on, or when a bunch would reach past askAgainEnd_ (code 17
    // looks at the whole bunch).
    struct Asked {
        bool setBase = false, temp = false, int21 = false;
        double M = 4.0;  // threshold multiplier
    };
    Asked asked_;
    double askAgainAt_ = -HUGE_VAL, askAgainEnd_ = -HUGE_VAL;
    const Asked& askEvents(double x, double nd) {
        if (x >= askAgainAt_ || x + nd > askAgainEnd_) askAgain(x, nd);
        return asked_;
    }
    void askAgain(double x, double nd);

    double S(int i) const { return s_.S(i); }
    double A(int i) const { return s_.A(i); }
    double D(int i) const { return s_.D(i); }
    double n() const { return static_cast<double>(s_.iBunch); }
    double pos() const { return static_cast<double>(s_.iPos); }

    PROC_PEAK& rec(int k) {
        const auto i = static_cast<size_t>(k);
        if (!ctx_.loaded[i]) {
            std::memcpy(&ctx_.peaks[i],
                        reinterpret_cast<const uint8_t*>(w_.peak[d_]) + i * sizeof(PROC_PEAK),
                        sizeof(PROC_PEAK));
            ctx_.loaded[i] = 1;
            ctx_.touched = std::max<int64_t>(ctx_.touched, k + 1);
        }
        return ctx_.peaks[i];
    }

    double multiplier() { return multiplierAt(pos()); }
    double multiplierAt(double x) {
        if (!s_.bThrByEvent) return 4.0;
        const int i = thr13_.lastAtOrBefore(x);
        if (i != mIdx_) {
            mIdx_ = i;
            const double v = i < 0 ? 0.0 : ev_.value(i);
            mVal_ = v > 0 ? std::pow(4.0, v) : 4.0;
        }
        return mVal_;
    }
    double plateau() {
        if (!s_.bPlateauByEvent) return 0;
        const int i = plateau14_.lastAtOrBefore(pos());
        return i < 0 ? 0.0 : ev_.value(i);
    }
    bool negAllowed(double x) const {
        if (ev_.hasKind(5)) return ev_.insideNegative(x);
        return meth_.bPeak_Minus[m_] != 0;
    }
    void setNoise(double v) {
        if (!(v == v)) v = kNoiseCap;
        s_.dNoise = std::min(v, kNoiseCap);
    }
    void advance() { s_.iPos += s_.iBunch; }
    void resetEnd() { s_.bEndCount = s_.bRiderCount = s_.bEndSeen = 0; }
    void clearEndCounts() { s_.bEndCount = s_.bRiderCount = 0; }
    const double* slopes() const { return s_.dDeriv + s_.iDerivRing; }  // D0 .. D5
    bool fallingStart() { return fallingStartOn(slopes(), s_.dThreshold); }
    double E(int k) {
        const PROC_PEAK& C = rec(s_.iClusterPeak);
        const double x = k ? absd(s_.dDrift) + s_.dNoise : 0.0;
        return (static_cast<double>(C.lBpp) * n() - S(2)) * 28 +
               (s_.dDrift + x) * static_cast<double>(s_.iPos - C.lNbpp) / n();
    }
    int64_t halfLevel() const {
        const int t = w_.device, k = w_.multiDet;
        const bool threeQuarters =
            (t == 0 && ((inSet(k, {0, 4, 6, 8, 12, 16, 18, 21, 23}) && d_ == 2) ||
                        (inSet(k, {18, 21}) && d_ == 1))) ||
            (t == 2 && d_ == 0) || (t == 9 && inSet(k, {0, 1, 2}) && d_ == 0);
        return threeQuarters ? 3 * static_cast<int64_t>(F_) / 4 : static_cast<int64_t>(F_) / 2;
    }

    void completeBunch();
    bool baselineRunFits() const;
    void baselineRun(int64_t& j);
    void bunchEvents();
    void bunchStep();
    void doubleBunch();
    void widthCheck(int apexRec);
    void forceBaseline();
    void baselineState();
    void baselineDecide();
    void openPeak();
    void peakState();
    void rising();
    void apex();
    void apexValue(PROC_PEAK& R, int c);
    void riderTest();
    void afterApex();
    void valleyTail();
    void signChange();
    void endSign(int kind);
    void closeA();
    void closeB();
    void finishClose(int kind);
    bool tableFull() {
        if (used_ + s_.iLastPeak + 1 >= kTableSize) {
            s_.iLastPeak -= 1;
            s_.on(DF::Stop);
            err_ |= PROC_ERR_TABLE_FULL;
            return true;
        }
        return false;
    }
    void finalStep();
};

bool Detector::init(int64_t usedBefore) {
    used_ = usedBefore;
    p_ = w_.acp * 60;
    const BunchSize b = bunchSize(meth_, ev_, m_, w_.acp);
    auto_ = b.autoWidth;
    F_ = fullScale(w_.device, w_.multiDet, d_, w_.adcMax, w_.oneMV);
    s_ = DetState{};
    s_.iBunch = s_.iCountdown = s_.iPos = b.n;
    s_.iGroup = 1;
    s_.iWarmup = -10;
    double noise = 1.0;
    const SLOPE_STAT& st = *w_.slope;
    if (st.iSlopeNum[d_] != 0) {
        const double num = st.iSlopeNum[d_];
        const double drift = st.dSlopeSum[d_] / num;
        s_.dDrift = std::isfinite(drift) ? drift : 0.0;
        noise = st.dNoiseSum[d_] / num;
        if (noise == 0 || !std::isfinite(noise)) noise = 1.0;
    }
    setNoise(noise);
    s_.dNoiseStart = s_.dNoise;
    thr13_ = EventCursor(ev_, 13);
    plateau14_ = EventCursor(ev_, 14);
    set17_ = EventCursor(ev_, 17);
    temp18_ = EventCursor(ev_, 18);
    temp19_ = EventCursor(ev_, 19);
    int20_ = EventCursor(ev_, 20);
    int21_ = EventCursor(ev_, 21);
    s_.bThrByEvent = ev_.any(13);
    s_.bPlateauByEvent = ev_.any(14);
    s_.dThreshold = multiplier() * s_.dNoise;
    s_.iNoiseShift = 24;
    ev17_ = ev_.any(17);
    evTemp_ = ev_.any(18) || ev_.any(19);
    ev21_ = ev_.any(20) || ev_.any(21);
    ev0_ = ev_.any(0);
    simpleHold_ = !ev_.any(9) && !ev_.any(1);
    noProcPts_ = meth_.dProc_TimeNoProc[m_] * p_;
    {
        const double W0 = meth_.dPeak_Width[2 * m_], W1 = meth_.dPeak_Width[2 * m_ + 1];
        double sl = (W1 - W0) * w_.acp;
        if (w_.len != 0) sl /= static_cast<double>(w_.len);
        if (sl < 0) sl = 0;
        widthSlope_ = sl;
        widthBase_ = W0 * w_.acp;
    }
    const int64_t capacity = kTableSize - usedBefore;
    ctx_.capacity = capacity < 0 ? 0 : capacity;
    // Records are copied in from the host table when first used, so only the flags start over.
    if (ctx_.peaks.size() < static_cast<size_t>(ctx_.capacity))
        ctx_.peaks.resize(static_cast<size_t>(ctx_.capacity));
    ctx_.loaded.assign(static_cast<size_t>(ctx_.capacity), 0);
    ctx_.touched = 0;
    return capacity >= 1;
}

void Detector::walk() {
    const int64_t len = col_.len;
    const int32_t* base = col_.base;
    const int64_t stride = col_.stride;
    int64_t j = 0;
    while (j < len) {
        if (s_.f(DF::Stop)) {
            // The countdown no longer runs; the rest only adds to the running sum.
            int64_t sum = 0;
            for (; j < len; ++j) sum += base[j * stride];
            s_.dAccum += static_cast<double>(sum);
            break;
        }
        if (s_.iCountdown == s_.iBunch && len - j >= s_.iBunch && s_.dAccum == 0 &&
            baselineRunFits()) {
            baselineRun(j);
            continue;
        }
        const int64_t k = std::min(s_.iCountdown, len - j);
        int64_t sum = 0;
        const int32_t* p = base + j * stride;
        if (stride == 1) {
            for (int64_t i = 0; i < k; ++i) sum += p[i];
        } else {
            for (int64_t i = 0; i < k; ++i) sum += p[i * stride];
        }
        // Integer sums below 2^53 are exact in double, so summing the bunch first changes nothing.
        s_.dAccum += static_cast<double>(sum);
        j += k;
        s_.iCountdown -= k;
        if (s_.iCountdown == 0) completeBunch();
    }
    finalStep();
    s_.iLastPeak -= 1;
}

void Detector::completeBunch() {
    s_.pushBunch(s_.dAccum);
    s_.dAccum = 0;
    s_.iCountdown = s_.iBunch;
    s_.iWarmup += 1;
    bunchEvents();
    bunchStep();
}

// The usual bunch of a detection walk rests on the baseline: no peak, no level watch, no hold,
// no doubling, nothing from the events, and the bunch step only moves drift, noise and threshold
// on. This runs those bunches with the state in local variables, doing exactly what
// completeBunch() and bunchStep() do for them, and hands every other bunch back at the point
// where it stops being usual.
bool Detector::baselineRunFits() const {
    constexpr uint16_t busy = static_cast<uint16_t>(DF::Stop) | static_cast<uint16_t>(DF::Double) |
                              static_cast<uint16_t>(DF::LevelWatch) |
                              static_cast<uint16_t>(DF::InPeak);
    if ((s_.wFlags & busy) != 0 || s_.iWarmup != 0 || s_.iSkip != 0 || s_.bHold != 0) return false;
    if (s_.iNoiseShift != 24) return false;
    // The width check may not ask for a doubling on the way.
    return auto_ || (!ev0_ && widthSlope_ == 0 && s_.iBunch == widthBunch_ && !widthWants_);
}

void Detector::baselineRun(int64_t& j) {
    const int64_t len = col_.len;
    const int32_t* base = col_.base;
    const int64_t stride = col_.stride;
    const int64_t nb = s_.iBunch;
    const double nd = static_cast<double>(nb);
    const double four = 4 * nb;
    double* ring = s_.dSum;
    double* area = s_.dSumArea;
    double* der = s_.dDeriv;
    int r = s_.iRing, dr = s_.iDerivRing;
    int64_t pos = s_.iPos;
    double drift = s_.dDrift, noise = s_.dNoise, thr = s_.dThreshold;
    const double followScale = inversePow2((24 >> 2) + 1);
    auto writeBack = [&] {
        s_.iRing = r;
        s_.iDerivRing = dr;
        s_.iPos = pos;
        s_.dDrift = drift;
        s_.dNoise = noise;
        s_.dThreshold = thr;
    };
    // The processing delay, once over, holds no later bunch.
    const bool holdGone = simpleHold_ && !(static_cast<double>(pos) < noProcPts_);
    bool first = true;
    while (len - j >= nb) {
        int64_t sum = 0;
        const int32_t* p = base + j * stride;
        if (nb == 1) {
            sum = p[0];
        } else if (stride == 1) {
            for (int64_t i = 0; i < nb; ++i) sum += p[i];
        } else {
            for (int64_t i = 0; i < nb; ++i) sum += p[i * stride];
        }
        j += nb;
        const double acc = static_cast<double>(sum);
        ring[r] = ring[r + 12] = acc;
        area[r] = area[r + 12] = acc;
        r = r == 11 ? 0 : r + 1;

        // Bunch events, as bunchEvents() finds them; the answers are those of the bunch before
        // until an event is reached.
        const double x = static_cast<double>(pos);
        if (first || !holdGone || x >= askAgainAt_ || x + nd > askAgainEnd_) {
            first = false;
            const Asked& ask = askEvents(x, nd);
            const bool held =
                simpleHold_ ? x < noProcPts_ : heldAt(ev_, meth_, m_, p_, pos, s_.markCursor);
            if (ask.setBase || ask.temp || held) {
                // Not a usual bunch: the general step takes it from here.
                writeBack();
                s_.iWarmup = 1;
                s_.bSetBaseline = ask.setBase;
                s_.bTempProg = ask.temp;
                s_.bInterval21 = ask.int21;
                if (held) s_.bHold = 3;  // it was 0
                bunchStep();
                return;
            }
            s_.bSetBaseline = 0;
            s_.bTempProg = 0;
            s_.bInterval21 = ask.int21;
        }

        const double* S = ring + r;  // S[0] oldest .. S[11] newest
        {
            const double q = (4 * (S[8] + S[10]) - S[7] - S[11]) / 6;
            const double dev = absd(S[9] - q);
            if (dev > noise && dev > 2 * absd(S[7] + S[11] - S[8] - S[10])) {
                const int at = r + 9 >= 12 ? r - 3 : r + 9;
                ring[at] = ring[at + 12] = q;
            }
        }
        {
            const double d0 = std::clamp(der[dr], -thr, thr);
            // The shift codes 20, 24, 28 of bunchStep(): division by 64, 128 or 256.
            drift += d0 * (noise <= 30 ? 1.0 / 64 : noise <= 120 ? 1.0 / 128 : 1.0 / 256);
        }
        const double slope = 3 * (S[9] - S[3]) + 2 * (S[8] - S[4]) + (S[7] - S[5]) - drift;
        der[dr] = der[dr + 6] = slope;
        dr = dr == 5 ? 0 : dr + 1;
        const double M = asked_.M;
        thr = M * noise;

        // Baseline state: the noise follows the oldest slope.
        {
            const double* D = der + dr;
            const double y = absd(D[0]) - noise;
            const double follow = y * followScale;
            const double grow = 0.01 * noise * 0.5;
            double nz = noise + pick(y <= noise, follow, grow);
            nz = nz < 1.0 ? 1.0 : nz;
            if (!(nz == nz)) nz = kNoiseCap;
            noise = std::min(nz, kNoiseCap);
            thr = M * noise;
            // Both a falling and a rising start need |D5| above the threshold (which is
            // positive), rarely so on the baseline: the tests below are skipped without it.
            if (pos > four && absd(D[5]) > thr &&
                (fallingStartOn(D, thr) | risingStartOn(D, noise, thr))) {
                writeBack();
                baselineDecide();
                return;
            }
        }
        pos += nb;
    }
    writeBack();
}

void Detector::askAgain(double x, double nd) {
    auto lastIsOpen = [&](EventCursor& open, EventCursor& close) {
        const int a = open.lastBefore(x), b = close.lastBefore(x);
        return a >= 0 && a > b;
    };
    asked_.setBase = ev17_ && set17_.anyIn(x, x + nd);
    asked_.temp = evTemp_ && lastIsOpen(temp18_, temp19_);
    asked_.int21 = ev21_ && lastIsOpen(int20_, int21_);
    asked_.M = multiplierAt(x);
    // The last-before answers hold up to each cursor's next event, the multiplier (at or
    // before) until it; a code-17 answer of no holds while the bunch ends at or before the next
    // code 17, one of yes is asked again at the next bunch.
    double at = HUGE_VAL;
    if (evTemp_) at = std::min({at, temp18_.next(), temp19_.next()});
    if (ev21_) at = std::min({at, int20_.next(), int21_.next()});
    if (s_.bThrByEvent) at = std::min(at, thr13_.next());
    askAgainAt_ = at;
    askAgainEnd_ = asked_.setBase ? -HUGE_VAL : ev17_ ? set17_.next() : HUGE_VAL;
}

void Detector::bunchEvents() {
    const double x = pos();
    const Asked& ask = askEvents(x, n());
    s_.bSetBaseline = ask.setBase;
    s_.bTempProg = ask.temp;
    s_.bInterval21 = ask.int21;
    const bool held =
        simpleHold_ ? x < noProcPts_ : heldAt(ev_, meth_, m_, p_, s_.iPos, s_.markCursor);
    if (held) {
        if (s_.bHold == 0) s_.bHold = 3;
    } else {
        s_.bHold = 0;
    }
}

void Detector::bunchStep() {
    if (s_.iWarmup < -5) return;
    // Spike filter on the newest complete sums. The noise is in slope units, far above a bunch
    // sum's usual deviation, so the first test is nearly always false and predicted as such;
    // the usual path then need not wait for the division.
    {
        const double s7 = S(7), s8 = S(8), s9 = S(9), s10 = S(10), s11 = S(11);
        const double q = (4 * (s8 + s10) - s7 - s11) / 6;
        const double dev = absd(s9 - q);
        if (dev > s_.dNoise && dev > 2 * absd(s7 + s11 - s8 - s10)) s_.setS(9, q);
    }
    if (s_.iWarmup > 0 && s_.f(DF::Double)) {
        doubleBunch();
        return;
    }
    s_.iSkip += 1;
    if (s_.iSkip < 0) return;
    s_.iSkip = 0;
    // Drift follows the oldest slope while the detector rests on the baseline.
    if (!s_.f(DF::InPeak) && s_.bHold == 0 && !s_.f(DF::LevelWatch)) {
        double d0 = D(0);
        const double thr = s_.dThreshold;
        if (!s_.bTempProg) d0 = std::clamp(d0, -thr, thr);
        // Shift code from the noise bounds 15, 30 (20), 60, 120 (24), 240 .. 960 and beyond (28).
        const double nz = s_.dNoise;
        const int k = s_.bTempProg ? 8 : nz <= 30 ? 20 : nz <= 120 ? 24 : 28;
        // Division by the power of two 2 << (k >> 2), as an exact multiplication.
        s_.dDrift += d0 * inversePow2((k >> 2) + 1);
    }
    s_.pushSlope(3 * (S(9) - S(3)) + 2 * (S(8) - S(4)) + (S(7) - S(5)) - s_.dDrift);
    if (s_.iWarmup < 0) return;
    s_.iWarmup = 0;
    if (!auto_) {
        if (!ev0_ && widthSlope_ == 0) {
            // A constant expected width: the answer changes only with the bunch size.
            if (s_.iBunch != widthBunch_) {
                widthBunch_ = s_.iBunch;
                widthWants_ = satTrunc(widthBase_) >= 27 * s_.iBunch;
            }
            if (widthWants_) s_.on(DF::Double);
        } else {
            widthCheck(-1);
        }
    }
    if (s_.bHold == 2) {
        advance();
        return;
    }
    if (s_.bHold == 3) {
        s_.bHold = 2;
        forceBaseline();
        return;
    }
    if (s_.bSetBaseline) {
        forceBaseline();
        return;
    }
    s_.dThreshold = multiplier() * s_.dNoise;
    if (!s_.f(DF::InPeak))
        baselineState();
    else
        peakState();
}

void Detector::doubleBunch() {
    s_.off(DF::Double);
    if (s_.dDrift > 1.0) s_.dDrift *= 2;
    s_.iPos += s_.iBunch;
    s_.iGroup *= 2;
    s_.iBunch *= 2;
    setNoise(s_.dNoise * 1.5);
    s_.dThreshold = multiplier() * s_.dNoise;
    s_.iCountdown = s_.iBunch;
    double ns[6], na[6], nd[3];
    for (int i = 0; i < 6; ++i) {
        ns[i] = S(2 * i) + S(2 * i + 1);
        na[i] = A(2 * i) + A(2 * i + 1);
    }
    for (int i = 0; i < 3; ++i) nd[i] = D(2 * i) + D(2 * i + 1);
    for (int i = 0; i < 6; ++i) {
        s_.setS(i, ns[i]);
        s_.setA(i, na[i]);
    }
    for (int i = 0; i < 3; ++i) s_.setD(i, nd[i]);
    s_.iRing = (s_.iRing + 6) % 12;
    s_.iDerivRing = (s_.iDerivRing + 3) % 6;
    if (s_.f(DF::InPeak)) set(rec(s_.iLastPeak), PK::Doubled);
    s_.iWarmup = -5;
    s_.iSkip = -3;
}

void Detector::widthCheck(int apexRec) {
    const double x = pos();
    const int64_t nb = s_.iBunch;
    // (w div 3) div n > 8, without the divisions: w >= 27 n (n >= 1).
    auto request = [&](int64_t wpts) {
        if (wpts >= 27 * nb) s_.on(DF::Double);
    };
    if (apexRec < 0 && !ev0_) {
        request(satTrunc(x * widthSlope_ + widthBase_));
        return;
    }
    const double P = static_cast<double>(satTrunc(w_.acp * 60));
    if (ev0_) {
        int first = -1;
        for (int i = 0; i < ev_.count() && first < 0; ++i)
            if (ev_.type(i) == 0) first = i;
        if (x > P * ev_.time(first)) {
            int i = -1;
            for (int e = 0; e < ev_.count(); ++e)
                if (ev_.type(e) == 0 && P * ev_.time(e) <= x) i = e;
            int j = -1;
            for (int e = i + 1; e < ev_.count() && j < 0; ++e)
                if (ev_.type(e) == 0 && P * ev_.time(e) >= x) j = e;
            int64_t wpts;
            if (j >= 0) {
                double s = (ev_.value(j) - ev_.value(i)) * w_.acp;
                const double den = (ev_.time(j) - ev_.time(i)) * P;
                if (den != 0) s /= den;
                if (s < 0) s = 0;
                wpts = satTrunc((x - P * ev_.time(i)) * s + ev_.value(i) * w_.acp);
            } else {
                wpts = satTrunc(ev_.value(i) * w_.acp);
            }
            request(wpts);
            return;
        }
    }
    if (apexRec < 0) {
        request(satTrunc(x * widthSlope_ + widthBase_));
        return;
    }
    // Automatic width: judge the width from the rise of the peak just past its apex.
    PROC_PEAK& R = rec(apexRec);
    if (R.lNepp == 0) return;
    const int64_t wr = static_cast<int64_t>(R.lNmax) - R.lNepp;
    if (wr < 1) return;
    R.lNepp = sat32(R.lNepp + 4 * wr);
    int64_t lim = satTrunc(10 * w_.acp);
    if (w_.acp >= 20) lim *= 2;
    if (s_.iPos < lim) return;
    if (R.lMax > 0.95 * F_) return;
    const int64_t rise = static_cast<int64_t>(R.lMax) - R.lBpp;
    const int64_t run = static_cast<int64_t>(R.lNmax) - R.lNbpp;
    if (rise < run || rise < 65) return;
    if (R.dS - static_cast<double>(run) * n() * R.lBpp < n() * static_cast<double>(rise)) return;
    if (wr / nb > 9) s_.on(DF::Double);
}

void Detector::forceBaseline() {
    if (s_.f(DF::InPeak) && s_.f(DF::ApexPassed)) {
        rec(s_.iLastPeak).dS += A(2);
        closeA();
        finishClose(0);
        return;
    }
    if (s_.f(DF::InPeak) && s_.iLastPeak > 0) set(rec(s_.iLastPeak - 1), PK::EndBase);
    s_.wFlags &= static_cast<uint16_t>(DF::Stop) | static_cast<uint16_t>(DF::Double);
    advance();
}

void Detector::baselineState() {
    if (!s_.f(DF::LevelWatch)) {
        const double x = absd(D(0));
        const double y = x - s_.dNoise;
        double noise = s_.dNoise;
        const double follow = y * inversePow2((s_.iNoiseShift >> 2) + 1);
        const double grow = 0.01 * noise * (s_.bTempProg ? 1.0 : 0.5);
        noise += pick(y <= noise, follow, grow);
        noise = noise < 1.0 ? 1.0 : noise;
        setNoise(noise);
        s_.dThreshold = multiplier() * s_.dNoise;
    }
    baselineDecide();
}

void Detector::baselineDecide() {
    if (s_.iPos <= 4 * s_.iBunch) {
        advance();
        return;
    }
    const double thr = s_.dThreshold;
    if (fallingStart()) {
        if (!s_.f(DF::LevelWatch)) {
            s_.iLevelPos = s_.iPos;
            s_.dLevel = (S(0) + S(1)) / (2 * n()) + 0.5;
            s_.on(DF::LevelWatch);
        }
        s_.bLevelCount = 0;
        if (negAllowed(pos())) {
            openPeak();
            return;
        }
    }
    if (s_.f(DF::LevelWatch)) {
        s_.bLevelCount = static_cast<uint8_t>(s_.bLevelCount + 1);
        if (s_.bLevelCount > 9) s_.off(DF::LevelWatch);
    }
    if (risingStartOn(slopes(), s_.dNoise, thr)) {
        openPeak();
        return;
    }
    advance();
}

void Detector::openPeak() {
    s_.iMotherPeak = -1;
    s_.on(DF::InPeak);
    s_.off(DF::Negative);
    s_.iClusterPeak = s_.iLastPeak;
    PROC_PEAK& R = rec(s_.iLastPeak);
    R.lNbpp = sat32(s_.iPos);
    lastStart_ = std::max<int64_t>(lastStart_, R.lNbpp);
    R.lBpp = rnd((S(1) + S(2) + S(3)) / (3 * n()));
    R.lNepp = 0;
    R.dS = 0;
    R.lNmax = 0;
    R.wStype = PROC_PK_START_BASE;
    if (negAllowed(pos()) && s_.f(DF::LevelWatch)) set(R, PK::NegPeak);
    R.iGrbpp = sat32(s_.iGroup);
    s_.iPeakBunches = 0;
    resetEnd();
    advance();
}

void Detector::peakState() {
    PROC_PEAK& R = rec(s_.iLastPeak);
    if (!s_.f(DF::Negative) && negAllowed(pos()) && fallingStart() && E(0) > 0) s_.on(DF::Negative);
    R.dS += A(2);
    if (s_.f(DF::ApexPassed))
        afterApex();
    else
        rising();
}

void Detector::rising() {
    const int k = s_.iLastPeak;
    PROC_PEAK& R = rec(k);
    const bool neg = has(R, PK::NegPeak);
    const double dd = D(2) - D(0), e = D(3) - D(1);
    if (((!neg && dd < 0 && e < 0) || (neg && dd > 0 && e > 0)) && R.lNepp == 0)
        R.lNepp = sat32(s_.iPos);
    if ((!neg && D(2) <= 0) || (neg && D(2) >= 0)) {
        apex();
        return;
    }
    s_.iPeakBunches += 1;
    if (s_.iPeakBunches > 65) {
        s_.iPeakBunches = 0;
        if (auto_) s_.on(DF::Double);
    }
    if (!s_.bInterval21) {
        const double thr = s_.dThreshold;
        bool flat = true;
        for (int i = 0; i < 6; ++i)
            if (absd(D(i)) > thr) flat = false;
        if (satTrunc(S(2) / n()) < halfLevel() && flat) {
            s_.bEndCount += 1;
            int limit = w_.acp >= 20 ? 20 : 10;
            if (s_.iBunch < 3) limit *= 2;
            if (s_.bEndCount > limit) {
                // A rise that never became a peak: drop it, the previous peak ends on the baseline.
                s_.off(DF::RiderEnded);
                s_.off(DF::ApexPassed);
                s_.off(DF::InPeak);
                s_.off(DF::Negative);
                if (k > 0) {
                    set(rec(k - 1), PK::Abandoned);
                    set(rec(k - 1), PK::EndBase);
                }
                s_.iPeakBunches = 0;
                resetEnd();
            }
            advance();
            return;
        }
    }
    resetEnd();
    advance();
}

void Detector::apex() {
    s_.on(DF::ApexPassed);
    PROC_PEAK& R = rec(s_.iLastPeak);
    const bool neg = has(R, PK::NegPeak);
    int c;
    if (!neg) {
        if (S(3) <= S(2))
            c = S(4) <= S(2) ? 2 : 4;
        else
            c = S(3) < S(4) ? 4 : 3;
    } else {
        if (S(3) >= S(2))
            c = S(4) >= S(2) ? 2 : 4;
        else
            c = S(3) > S(4) ? 4 : 3;
    }
    // Even out the two sums beside the centre before fitting the parabola.
    if (!neg ? S(c - 1) < S(c - 2) : S(c - 1) > S(c - 2)) {
        s_.setS(c - 1, (S(c) + S(c - 2)) / 2);
        s_.setA(c - 1, (A(c) + A(c - 2)) / 2);
    }
    if (!neg ? S(c + 1) < S(c + 2) : S(c + 1) > S(c + 2)) {
        s_.setS(c + 1, (S(c) + S(c + 2)) / 2);
        s_.setA(c + 1, (A(c) + A(c + 2)) / 2);
    }
    const double s0 = S(c - 2), s1 = S(c - 1), s3 = S(c + 1), s4 = S(c + 2);
    const double a = s0 - s1 - s3 + s4;
    const double b = 2 * (s4 - s0) + (s3 - s1);
    const double nb = n();
    double x = pos() + (c - 2) * nb - static_cast<double>(s_.iBunch / 2);
    if (a != 0) x -= 3 * b * nb / (10 * a);
    int64_t apexPt = satTrunc64(x);
    if (apexPt < R.lNbpp) apexPt = static_cast<int64_t>(R.lNbpp) + 2;
    apexPt = std::clamp(apexPt, satTrunc64(pos() - 2 * nb), satTrunc64(pos() + 2 * nb));
    R.lNmax = sat32(apexPt);
    apexValue(R, c);
    s_.iPeakBunches = 0;
    if (auto_) widthCheck(s_.iLastPeak);
    if (has(R, PK::StartBase) || has(R, PK::NegPeak)) {
        advance();
        return;
    }
    riderTest();
}

void Detector::apexValue(PROC_PEAK& R, int c) {
    const int64_t nb = s_.iBunch;
    // A negative peak is the mirror image of a positive one: its plateau is a flat bottom and
    // its extreme lies below the centre-bunch mean. Scanning the negated values (in 64 bits, so
    // that the most negative value has a mirror) serves both.
    const int64_t sign = has(R, PK::NegPeak) ? -1 : 1;
    // Plateau scan over the raw points around the apex, kept inside the signal.
    int64_t from = static_cast<int64_t>(R.lNmax) - 2 * nb,
            to = static_cast<int64_t>(R.lNmax) + 2 * nb - 1;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, col_.len - 1);
    int state = 0;
    int64_t start = 0, end = 0;
    if (from <= to) {
        int64_t prev = sign * col_.at(from);
        for (int64_t j = from + 1; j <= to; ++j) {
            const int64_t v = sign * col_.at(j);
            switch (state) {
                case 0:
                    if (v == prev) {
                        state = 1;
                        start = j - 1;
                        end = j;
                    } else if (v < prev) {
                        state = 2;
                        start = j - 1;
                    }
                    break;
                case 1:
                    if (v == prev)
                        end = j;
                    else if (v < prev)
                        state = 2;
                    else
                        start = j;
                    break;
                case 2:
                    if (v > prev) state = 3;
                    break;
                default:
                    break;
            }
            prev = v;
        }
    }
    if (state == 2 && start != 0) {
        const int64_t at = end - start > 1 ? (start + end) / 2 : start;
        R.lNmax = sat32(at);
        R.lMax = col_.at(at);
        return;
    }
    int64_t w = nb;
    if (nb > 5) w /= 2;
    if (nb > 40) w /= 2;
    if (w < 1) w = 1;
    const int64_t st = static_cast<int64_t>(R.lNmax) - w - w / 2;
    int64_t sums[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        for (int64_t j = 0; j < w; ++j) sums[k] += col_.at(st + k * w + j);
    const double P = static_cast<double>(sums[0]), Q = static_cast<double>(sums[1]),
                 T = static_cast<double>(sums[2]), wd = static_cast<double>(w);
    int32_t v = satTrunc((Q + (T - P) / (2 * wd) + (P - 2 * Q + T) / (2 * wd * wd)) / wd);
    // The estimate is never less extreme than the centre bunch's mean.
    const int32_t centre = satTrunc(S(c) / n());
    if (sign * v < sign * static_cast<int64_t>(centre)) v = centre;
    R.lMax = v;
}

void Detector::riderTest() {
    const int k = s_.iLastPeak;
    const int moIdx = s_.iMotherPeak >= 0 ? s_.iMotherPeak : k - 1;
    if (moIdx < 0) {  // no earlier record to ride on
        advance();
        return;
    }
    PROC_PEAK& R = rec(k);
    PROC_PEAK& Mo = rec(moIdx);
    const PROC_PEAK& C = rec(s_.iClusterPeak);
    const double rise = static_cast<double>(R.lMax) - R.lBpp;
    const double moAbove = static_cast<double>(Mo.lMax) - R.lBpp;
    auto makeRider = [&] {
        set(R, PK::Rider);
        if (s_.iMotherPeak == -1) {
            s_.iMotherPeak = moIdx;
            set(Mo, PK::Mother);
        }
    };
    auto notRider = [&] { s_.iMotherPeak = -1; };
    if (ev_.any(10)) {
        const int i = ev_.lastBefore(10, pos(), false);
        if (i >= 0 && ev_.value(i) != 0) {
            if (rise * ev_.value(i) < moAbove)
                makeRider();
            else
                notRider();
            advance();
            return;
        }
    }
    if (meth_.bPeak_RiderAuto[m_] && meth_.dProc_Rider[m_] != 0) {
        if (moAbove <= rise * meth_.dProc_Rider[m_])
            notRider();
        else
            makeRider();
        advance();
        return;
    }
    if (static_cast<double>(Mo.lNepp) - Mo.lNbpp <=
            4.0 * (static_cast<double>(R.lNmax) - R.lNbpp) ||
        moAbove <= 8 * rise) {
        notRider();
        advance();
        return;
    }
    auto line = [&](double xp) { return C.lBpp + (xp - C.lNbpp) * s_.dDrift / (28 * n()); };
    double y1 = R.lBpp - line(R.lNbpp), y2 = R.lMax - line(R.lNmax);
    if (y1 < 0) y1 = R.lBpp;
    if (y2 < 0) y2 = R.lMax;
    if (y1 <= 0.05 * y2) {
        notRider();
        advance();
        return;
    }
    const double w = static_cast<double>(Mo.lNepp) - Mo.lNbpp;
    if (w <= 0 || Mo.lMax - (Mo.lBpp + (static_cast<double>(Mo.lNmax) - Mo.lNbpp) *
                                           (static_cast<double>(Mo.lEpp) - Mo.lBpp) / w) <
                      w) {
        advance();
        return;
    }
    double ratio;
    if (ev_.any(10)) {
        const int i = ev_.lastBefore(10, R.lNmax, false);
        ratio = i >= 0 ? ev_.value(i) : 1.0;
    } else {
        ratio = meth_.bPeak_RiderAuto[m_] ? meth_.dProc_Rider[m_] : 1.0;
    }
    if (!meth_.bFlag_NoSpike[m_] && ratio != 0) makeRider();
    advance();
}

void Detector::afterApex() {
    PROC_PEAK& R = rec(s_.iLastPeak);
    if (s_.iPos <= R.lNmax) {
        advance();
        return;
    }
    s_.iPeakBunches += 1;
    if (s_.iPeakBunches > 400) {
        s_.iPeakBunches = 200;
        setNoise(s_.dNoise * 1.5);
        s_.dThreshold = multiplier() * s_.dNoise;
    }
    const double thr = s_.dThreshold;
    if (s_.bInterval21) {
        clearEndCounts();
    } else {
        bool skip = (s_.iPos - R.lNmax) / 4 < s_.iBunch;
        if (!skip && absd(s_.dDrift) < thr && s_.bEndSeen == 0 && absd(s_.dDrift) + D(1) < 0)
            skip = true;
        for (int i = 0; i < 6 && !skip; ++i)
            if (absd(D(i)) > thr) skip = true;
        if (!skip) {
            const int64_t F = F_;
            const int64_t G = 0.8 * F_ <= R.lBpp ? F - (F - R.lBpp) / 5 : satTrunc(0.8 * F_);
            if (satTrunc(S(2) / n()) >= G) skip = true;
        }
        if (skip) {
            clearEndCounts();
        } else {
            s_.bEndSeen = 1;
            s_.bEndCount += 1;
            int need = s_.iBunch > 2 ? 1 : 2;
            if (s_.bPlateauByEvent) {
                const double P = plateau();
                if (P != 0) need = rnd(P);
            }
            if (s_.bEndCount > need) {
                double x;
                if (s_.f(DF::LevelWatch))
                    x = (n() * s_.dLevel - S(2)) * 28 +
                        static_cast<double>(s_.iPos - s_.iLevelPos) *
                            (s_.dDrift + absd(s_.dDrift) + s_.dNoise) / n();
                else
                    x = E(1);
                if (x >= 0 && R.lNepp <= s_.iPos) {
                    closeA();
                    finishClose(0);
                    return;
                }
                clearEndCounts();
            }
        }
    }
    if (s_.f(DF::Negative) && negAllowed(pos()))
        signChange();
    else
        valleyTail();
}

void Detector::valleyTail() {
    const int k = s_.iLastPeak;
    PROC_PEAK& R = rec(k);
    const double thr = s_.dThreshold;
    const double L = S(2) / n();
    if (D(1) >= -8 * thr && D(2) >= 0 && D(3) >= 0) {
        const int cnt = (D(2) > thr / 2) + (D(3) > thr / 2) + (D(4) > thr) + (D(5) > thr);
        if (cnt > 1) {
            const int32_t Lt = satTrunc(L);
            if (Lt >= satTrunc(0.95 * F_)) {
                advance();
                return;
            }
            if (inSet(w_.device, {1, 3, 4, 5, 6, 12}) && !has(R, PK::Tail) && !has(R, PK::Rider)) {
                const double base = rec(s_.iClusterPeak).lBpp;
                const double rise = R.lMax - base;
                if (10 * base < rise && base + 0.99 * rise < Lt) {
                    advance();
                    return;
                }
            }
            if (!meth_.bPeak_Minus[m_] && !ev_.hasKind(5) && S(3) < S(2)) {
                advance();
                return;
            }
            s_.off(DF::RiderEnded);
            s_.off(DF::ApexPassed);
            s_.off(DF::Negative);
            int kind = 0;
            if (has(R, PK::NegPeak)) {
                set(R, PK::SignEnd);
                set(R, PK::EndBase);
                kind = 2;
            }
            closeB();
            finishClose(kind);
            return;
        }
    }
    // Reference of the fused run: the lowest start below the line from the cluster start. It
    // costs a look at every record of the run, so it is found only where it can matter: with a
    // mother it only stops the walk when a record of the run starts at or after the position,
    // which no record opened behind it does; without one, an end not yet reached advances
    // whatever the reference.
    const bool startsBehind = lastStart_ < s_.iPos;
    const bool needRef = s_.iMotherPeak == -1 ? R.lNepp <= s_.iPos : !startsBehind;
    if (s_.iMotherPeak == -1 && !needRef) {
        advance();
        return;
    }
    if (needRef) {
        const PROC_PEAK& C = rec(s_.iClusterPeak);
        double rx = C.lNbpp, ry = C.lBpp;
        double den = static_cast<double>(s_.iPos) - rx;
        if (den <= 0) {
            advance();
            return;
        }
        double g = (L - ry) / den;
        for (int i = s_.iClusterPeak + 1; i <= k; ++i) {
            const PROC_PEAK& ri = rec(i);
            const int32_t yi = ri.lBpp;
            const double xi = ri.lNbpp;
            if (yi < satTrunc(ry + (xi - rx) * g)) {
                rx = xi;
                ry = yi;
                den = static_cast<double>(s_.iPos) - xi;
                if (den <= 0) {
                    advance();
                    return;
                }
                g = (L - ry) / den;
            }
        }
        if (s_.iMotherPeak == -1) {
            if ((static_cast<double>(s_.iPos) - rx) * (s_.dDrift + D(1)) / n() -
                    (S(2) - ry * n()) * 28 <
                0) {
                advance();
                return;
            }
            s_.bRiderCount += 1;
            if (s_.bRiderCount <= rnd(plateau()) || s_.bInterval21) {
                advance();
                return;
            }
            s_.off(DF::RiderEnded);
            s_.off(DF::ApexPassed);
            s_.off(DF::InPeak);
            s_.off(DF::Negative);
            set(R, PK::TailBase);
            set(R, PK::EndBase);
            R.dS += A(3);
            R.lEpp = rnd((S(2) + S(3) + S(4)) / (3 * n()));
            R.lNepp = sat32(s_.iPos + s_.iBunch);
            finishClose(0);
            return;
        }
    }
    if (s_.f(DF::RiderEnded) || (s_.iPos - R.lNmax) / 4 < s_.iBunch) {
        advance();
        return;
    }
    double x0 = R.lNbpp, y0 = R.lBpp;
    for (int i = k - 1; i > s_.iMotherPeak; --i) {
        const PROC_PEAK& ri = rec(i);
        if (rec(i + 1).lNbpp == ri.lNepp && has(ri, PK::Rider)) {
            x0 = ri.lNbpp;
            y0 = ri.lBpp;
        } else {
            break;
        }
    }
    if ((y0 * n() - S(2)) * 28 + (s_.dDrift + D(1)) * (pos() - x0) / n() + s_.dNoise < 0) {
        advance();
        return;
    }
    s_.on(DF::RiderEnded);
    closeB();
    finishClose(0);
}

void Detector::signChange() {
    PROC_PEAK& R = rec(s_.iLastPeak);
    const double e = E(1);
    const double thr = s_.dThreshold;
    if (!has(R, PK::NegPeak)) {
        if (e <= 0)
            valleyTail();
        else
            endSign(1);
        return;
    }
    if (s_.iPos - R.lNmax < static_cast<int64_t>(R.lNmax) - R.lNepp) {
        advance();
        return;
    }
    const int cnt = (absd(D(2)) > thr) + (absd(D(3)) > 2 * thr) + (absd(D(4)) > 3 * thr) +
                    (absd(D(5)) > 4 * thr);
    if (D(1) <= 0 && D(2) <= 0 && D(3) <= 0 && D(4) <= 0 && D(5) <= 0 && cnt >= 2) {
        endSign(1);
        return;
    }
    if (e >= 0 && absd(D(1)) > thr) {
        advance();
        return;
    }
    if (e <= 0) {
        valleyTail();
        return;
    }
    s_.off(DF::Negative);
    endSign(2);
}

void Detector::endSign(int kind) {
    PROC_PEAK& R = rec(s_.iLastPeak);
    s_.off(DF::RiderEnded);
    s_.off(DF::ApexPassed);
    set(R, PK::SignEnd);
    set(R, PK::EndBase);
    closeB();
    finishClose(kind);
}

void Detector::closeA() {
    PROC_PEAK& R = rec(s_.iLastPeak);
    s_.off(DF::RiderEnded);
    s_.off(DF::ApexPassed);
    s_.off(DF::InPeak);
    s_.off(DF::Negative);
    set(R, PK::Confirmed);
    set(R, PK::EndBase);
    R.dS += A(3);
    R.lNepp = sat32(s_.iPos + s_.iBunch);
    R.lEpp = rnd((S(2) + S(3) + S(4)) / (3 * n()));
}

void Detector::closeB() {
    PROC_PEAK& R = rec(s_.iLastPeak);
    R.lEpp = rnd(S(2) / n());
    R.lNepp = sat32(s_.iPos);
}

void Detector::finishClose(int kind) {
    s_.iLastPeak += 1;
    if (tableFull()) {
        advance();
        return;
    }
    if (s_.f(DF::InPeak)) {
        const int k = s_.iLastPeak;
        PROC_PEAK& N = rec(k);
        if (s_.f(DF::RiderEnded)) {
            N.wStype = PROC_PK_TAIL;
            N.lMax = 0;
        } else {
            N.wStype = 0;
            if (kind == 1 || kind == 2) {
                set(N, PK::StartBase);
                if (kind == 1) set(N, PK::NegPeak);
                s_.iMotherPeak = -1;
                s_.iClusterPeak = k;
            }
        }
        N.dS = 0;
        N.lNmax = 0;
        N.lBpp = rnd(S(2) / n());
        N.lNbpp = sat32(s_.iPos);
        lastStart_ = std::max<int64_t>(lastStart_, N.lNbpp);
        N.iGrbpp = sat32(s_.iGroup);
        N.lNepp = 0;
        resetEnd();
        s_.iPeakBunches = 0;
    }
    advance();
}

void Detector::finalStep() {
    if (!(s_.f(DF::InPeak) && s_.f(DF::ApexPassed))) return;
    PROC_PEAK& R = rec(s_.iLastPeak);
    s_.wFlags = 0;
    for (int i = 3; i <= 11; ++i) R.dS += A(i);
    s_.iPos += 8 * s_.iBunch;
    R.lEpp = rnd(S(11) / n());
    R.lNepp = sat32(s_.iPos);
    s_.iLastPeak += 1;
    tableFull();
}

// Records the working detectors before d occupy: the larger of what their states say and what
// the position of d's array in the table says, so a stale state cannot promise room that is not
// there.
int64_t recordsBefore(const Work& w, int d) {
    int64_t byState = 0;
    int first = -1;
    for (int e = 0; e < 10; ++e) {
        if (!w.basWrk[e]) continue;
        if (first < 0) first = e;
        if (e >= d) break;
        if (w.state[e]) {
            int32_t last;
            std::memcpy(
                &last,
                reinterpret_cast<const uint8_t*>(w.state[e]) + offsetof(PROC_STATE, iLastPeak),
                sizeof last);
            byState += std::max<int64_t>(0, static_cast<int64_t>(last) + 1);
        }
    }
    int64_t byPointer = 0;
    if (first >= 0 && first != d && w.peak[first]) {
        const auto a = reinterpret_cast<uintptr_t>(w.peak[first]);
        const auto b = reinterpret_cast<uintptr_t>(w.peak[d]);
        if (b >= a) byPointer = static_cast<int64_t>((b - a) / sizeof(PROC_PEAK));
    }
    return std::max(byState, byPointer);
}

}  // namespace

void runDetect(Context& ctx, PROC_PARAMS& params) {
    Outcome out;
    const bool ok = makeWorkCopy(params, ctx.w, out, true);
    Work& w = ctx.w;
    const bool detOk = params.iDet >= 0 && params.iDet <= 9 && params.pState[params.iDet];
    if (!ok) {
        // A rejected call reports no peaks where the state buffer is the detector's own.
        const auto* head = static_cast<const INFORM_CHROM*>(params.pChrom);
        if (detOk && head && head->bBasWrk[params.iDet]) {
            DetState s;
            s.iLastPeak = -1;
            exportState(s, params.pState[params.iDet]);
        }
        params.bError |= out.err;
        return;
    }
    const int d = w.iDet;
    const int m = w.basWrkMet[d];
    const double p = w.acp * 60;
    ctx.ev[m].build(*w.method, m, w.numEvents[m], p, static_cast<double>(satTrunc(p)), w.len);
    uint8_t err = out.err;
    Detector det(ctx, d, err);
    if (!det.init(recordsBefore(w, d))) {
        err |= PROC_ERR_TABLE_FULL;
        DetState s;
        s.iLastPeak = -1;
        exportState(s, w.state[d]);
        params.bError |= err;
        return;
    }
    det.walk();
    DetState& s = det.state();
    std::vector<PROC_PEAK>& recs = ctx.peaks;
    const int count = s.iLastPeak + 1;
    // Records past the last peak stay in the working copy only.
    std::vector<PROC_PEAK> found;
    found.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!ctx.loaded[static_cast<size_t>(i)]) {  // cannot happen: every peak was opened
            std::memcpy(&recs[static_cast<size_t>(i)],
                        reinterpret_cast<const uint8_t*>(w.peak[d]) +
                            static_cast<size_t>(i) * sizeof(PROC_PEAK),
                        sizeof(PROC_PEAK));
        }
        found.push_back(recs[static_cast<size_t>(i)]);
    }
    PostInput in{&w, &ctx.ev[m], w.method, m, det.fullScaleLevel(), s.dNoiseStart, column(w, d)};
    postProcess(in, found);
    s.iLastPeak = static_cast<int>(found.size()) - 1;
    if (!found.empty())
        std::memcpy(static_cast<void*>(w.peak[d]), found.data(), found.size() * sizeof(PROC_PEAK));
    exportState(s, w.state[d]);
    params.bError |= err;
}

}  // namespace proc
