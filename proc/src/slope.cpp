// Slope processing (Fproc_Real_Slope): real-time and method filters, blank subtraction,
// negative-dip removal and the noise/drift statistics that detection starts from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "proc_internal.h"

namespace proc {

namespace filt {

// Every filter replaces the centre of a sliding window in place, so later windows already see
// the filtered values on their left (the filters are recursive). Points that never become a
// centre keep their values.

void median3(const Column& c) {
    for (int64_t i = 1; i + 1 < c.len; ++i) {
        const int32_t a = c.ref(i - 1), b = c.ref(i), d = c.ref(i + 1);
        c.ref(i) = std::max(std::min(a, b), std::min(std::max(a, b), d));
    }
}

void median(const Column& c, int window) {
    if (window < 3) return;
    const int h = window / 2;
    int32_t buf[64];
    for (int64_t i = h; i + h < c.len; ++i) {
        for (int k = 0; k < window; ++k) buf[k] = c.ref(i - h + k);
        std::nth_element(buf, buf + h, buf + window);
        c.ref(i) = buf[h];
    }
}

int medianWindow(int W) {
    // Half width 2*(W div 2) - 2, at least 0; capped at 10, the largest the window buffer takes.
    const int h = std::clamp(2 * (W / 2) - 2, 0, 10);
    return 2 * h + 3;
}
int movingAverageWidth(int W) {
    return std::clamp(W, 0, 11);
}
int polyWidth(int W) {
    return std::clamp(W, 1, 11);
}
int binomialWidth(int W) {
    return std::clamp(W, 1, 11);
}

void movingAverage(const Column& c, int W) {
    W = movingAverageWidth(W);
    const int64_t k = 2 * W + 3, ctr = W + 1;
    if (c.len < k) return;
    int64_t sum = 0;
    for (int64_t j = 0; j < k; ++j) sum += c.ref(j);
    for (int64_t i = ctr;; ++i) {
        const int32_t v = static_cast<int32_t>(sum / k);  // truncates toward zero
        sum += static_cast<int64_t>(v) - c.ref(i);
        c.ref(i) = v;
        const int64_t out = i - ctr, in = i - ctr + k;
        if (in >= c.len) break;
        sum += static_cast<int64_t>(c.ref(in)) - c.ref(out);
    }
}

void savitzkyGolay(const Column& c, int W) {
    W = polyWidth(W);
    const int64_t M = W + 1, k = 2 * M + 1;
    if (c.len < k) return;
    int64_t coef[32];
    for (int64_t i = -M; i <= M; ++i) coef[i + M] = 3 * M * M + 3 * M - 1 - 5 * i * i;
    const int64_t N = (2 * M + 3) * (2 * M + 1) * (2 * M - 1) / 3;
    for (int64_t i = M; i + M < c.len; ++i) {
        int64_t num = 0;
        for (int64_t j = -M; j <= M; ++j) num += coef[j + M] * c.ref(i + j);
        // trunc(num / N + 0.5), exactly, in integers.
        c.ref(i) = sat32((2 * num + N) / (2 * N));
    }
}

void binomial(const Column& c, int order) {
    const int q = order;
    const int64_t k = q + 1, ctr = q / 2;
    if (q < 2 || q > 30 || c.len < k) return;
    int64_t w[31];
    w[0] = 1;
    for (int i = 1; i <= q; ++i) w[i] = w[i - 1] * (q - i + 1) / i;
    const int64_t half = int64_t{1} << (q - 1), den = int64_t{1} << q;
    for (int64_t i = ctr; i + ctr < c.len; ++i) {
        int64_t num = 0;
        for (int64_t j = 0; j < k; ++j) num += w[j] * c.ref(i - ctr + j);
        c.ref(i) = sat32((num + half) / den);
    }
}

void smooth31(const Column& c) {
    median(c, 15);
    binomial(c, 30);
}

void outliers(const Column& c, int W) {
    if (c.len < 3) return;
    int64_t a = c.ref(0), b = c.ref(1);
    double delta = std::max(1.0, static_cast<double>(absd(static_cast<double>(b - a))));
    bool falling = false;
    const double mult = W;
    for (int64_t i = 2; i < c.len; ++i) {
        const int64_t cv = c.ref(i);
        int64_t d1 = b - a;
        const int64_t d2 = b - cv;
        const double a1 = static_cast<double>(d1 < 0 ? -d1 : d1),
                     a2 = static_cast<double>(d2 < 0 ? -d2 : d2);
        const int64_t dd = d1 - d2;
        const double spread = 10.0 * static_cast<double>(dd < 0 ? -dd : dd);
        if (a1 > delta * mult && a2 > delta * mult && ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) &&
            a1 > spread && a2 > spread) {
            b = (a + cv) / 2;
            d1 = b - a;
        }
        bool change = false;
        if (!falling && b < a) {
            falling = true;
            change = true;
        } else if (falling && b > a) {
            falling = false;
            change = true;
        }
        if (change) delta = std::max(1.0, (delta + static_cast<double>(d1 < 0 ? -d1 : d1)) / 2);
        c.ref(i - 1) = sat32(b);
        a = b;
        b = cv;
    }
}

}  // namespace filt

namespace {

// Sum of the points [a, b) with positions outside the signal taken at its nearest end.
int64_t clampedSum(const Column& c, int64_t a, int64_t b) {
    if (b <= a || c.len <= 0) return 0;
    int64_t sum = 0;
    if (a < 0) {
        const int64_t k = std::min<int64_t>(b, 0) - a;
        sum += k * c.ref(0);
        a = 0;
    }
    if (b > c.len) {
        const int64_t k = b - std::max<int64_t>(a, c.len);
        sum += k * c.ref(c.len - 1);
        b = c.len;
    }
    for (int64_t j = a; j < b; ++j) sum += c.ref(j);
    return sum;
}

}  // namespace

void removeDips(const Column& c, int64_t P, int64_t Q, int64_t n, double oneMV) {
    // A range that starts before the data starts at point 0. One that runs past the end keeps
    // its length and its end window for the level line (points past the end read as the last
    // point), and only the writes stop at the end.
    P = std::max<int64_t>(P, 0);
    const int64_t np = Q - P;
    if (np <= 0 || P >= c.len) return;
    const int64_t L = 6 * n;
    const int64_t s1 = clampedSum(c, P, P + L), s2 = clampedSum(c, Q - L, Q);
    const int64_t base = s1 / L;
    const double slope =
        (static_cast<double>(s2 - s1) / static_cast<double>(L)) / static_cast<double>(np);
    const int64_t last = std::min<int64_t>(Q, c.len);
    bool below = false;
    int64_t r = 0;
    for (int64_t j = P; j < last; ++j) {
        const int64_t level =
            satTrunc(static_cast<double>(base) + static_cast<double>(j - P) * slope - 0.5 * oneMV);
        const int64_t v = c.ref(j);
        if (v < level) {
            if (!below) {
                r = v;
                below = true;
            } else {
                r += (v - r) / 2;
            }
            c.ref(j) = sat32(v - r + level);
        } else {
            below = false;
        }
    }
}

namespace {

struct StatWalk {
    DetState s;
    int64_t n = 1;
    int64_t next = 0;  // the first point not yet walked
};

void initStat(StatWalk& sw, int64_t n) {
    sw.s = DetState{};
    sw.n = n;
    sw.s.iBunch = sw.s.iCountdown = sw.s.iPos = n;
    sw.s.iGroup = 1;
    sw.s.iWarmup = -10;
    sw.s.markCursor = 0;
    sw.next = 0;
}

struct Stats {
    double sum[10] = {}, mean[10] = {}, noise[10] = {};
    int32_t num[10] = {};
    uint8_t up[10] = {};
};

// What the acceptance rules need of a bunch besides its slope value.
enum SampleBits : unsigned {
    kRising = 1,     // S5 < S6
    kGoesOnUp = 2,   // S5 < S6 < S7
    kGoesOnDown = 4  // S5 > S6 > S7
};

// Walks one detector's signal from sw.next on in bunches (holds, spike filter) and writes every
// slope value that reaches the acceptance rules, with its bits, to dvOut and bitsOut. Stops after
// maxSamples of them, keeping the walk state in sw to go on from there, or at the end of the
// data. Returns the number written.
int64_t walkStat(const Column& c, const Work& w, const Events& ev, int m, StatWalk& sw,
                 int64_t maxSamples, double* dvOut, uint8_t* bitsOut) {
    DetState& s = sw.s;
    const int64_t n = sw.n;
    const double p = w.acp * 60;
    // Without code-9 and code-1 events the hold is the processing delay alone.
    const bool events = ev.count() != 0 && (ev.any(9) || ev.any(1));
    const double noProcPts = w.method->dProc_TimeNoProc[m] * p;
    // The bunch sums in a straight run, the twelve of the ring first (oldest first): every sum
    // the rules read is then at a fixed distance from the newest, with no wrap. Every kRun sums
    // the last twelve move back to the front; the ring is rebuilt from them at the end.
    constexpr int64_t kRun = 256;
    double sums[12 + kRun], raw[12 + kRun];
    for (int i = 0; i < 12; ++i) {
        sums[i] = s.dSum[s.iRing + i];
        raw[i] = s.dSumArea[s.iRing + i];
    }
    int64_t top = 12, pushed = 0;
    int warm = s.iWarmup;
    int64_t pos = s.iPos, countdown = s.iCountdown;
    uint8_t hold = s.bHold;
    double acc = s.dAccum;
    const double spikeNoise = s.dNoise;
    const int64_t len = c.len, stride = c.stride;
    int64_t handed = 0;
    // Spike filter on the newest complete sums S[7..11] (S[0] oldest .. S[11] newest). A real
    // branch: the usual answer (no spike) then need not wait for the division.
    auto despike = [&](double* S) {
        const double q = (4 * (S[8] + S[10]) - S[7] - S[11]) / 6;
        const double dev = absd(S[9] - q);
        if (dev > spikeNoise && dev > 2 * absd(S[7] + S[11] - S[8] - S[10])) S[9] = q;
    };
    // The slope value of a bunch past the warm-up, written always and kept only when handed
    // over: held bunches and flat slopes are not.
    auto hand = [&](const double* S, uint8_t held) {
        const double dv = 3 * (S[9] - S[3]) + 2 * (S[8] - S[4]) + (S[7] - S[5]);
        const unsigned rising = S[5] < S[6];
        const unsigned up = rising & (S[6] < S[7]), down = (S[5] > S[6]) & (S[6] > S[7]);
        dvOut[handed] = dv;
        bitsOut[handed] = static_cast<uint8_t>(rising | (up << 1) | (down << 2));
        handed += static_cast<int64_t>(static_cast<unsigned>(held == 0) &
                                       static_cast<unsigned>(!(absd(dv) < 1.0)));
    };
    int64_t j = sw.next;
    while (j < len && handed < maxSamples) {
        if (!events && warm == 0 && countdown == n && acc == 0) {
            // The usual bunches past the warm-up: whole, held by the processing delay alone. As
            // many as the data, the room and the run hold (each hands over at most one value).
            const int64_t many = std::min({(len - j) / n, maxSamples - handed, 12 + kRun - top});
            const int32_t* p0 = c.base + j * stride;
            for (int64_t b = 0; b < many; ++b, p0 += n * stride) {
                int64_t bunch = 0;
                if (n == 1) {
                    bunch = p0[0];
                } else if (stride == 1) {
                    for (int64_t i = 0; i < n; ++i) bunch += p0[i];
                } else {
                    for (int64_t i = 0; i < n; ++i) bunch += p0[i * stride];
                }
                sums[top] = raw[top] = static_cast<double>(bunch);
                ++top;
                hold = static_cast<double>(pos) < noProcPts ? 1 : 0;
                double* S = sums + top - 12;
                despike(S);
                pos += n;
                hand(S, hold);
            }
            j += many * n;
            pushed += many;
            if (many > 0) continue;
        }
        // The rest of the bunch in one go; integer sums below 2^53 are exact in double.
        const int64_t k = std::min(countdown, len - j);
        int64_t bunch = 0;
        const int32_t* p0 = c.base + j * stride;
        if (k == 1) {
            bunch = p0[0];
        } else if (stride == 1) {
            for (int64_t i = 0; i < k; ++i) bunch += p0[i];
        } else {
            for (int64_t i = 0; i < k; ++i) bunch += p0[i * stride];
        }
        acc += static_cast<double>(bunch);
        j += k;
        countdown -= k;
        if (countdown != 0) continue;
        if (top == 12 + kRun) {
            std::memcpy(sums, sums + kRun, 12 * sizeof(double));
            std::memcpy(raw, raw + kRun, 12 * sizeof(double));
            top = 12;
        }
        sums[top] = raw[top] = acc;
        ++top;
        ++pushed;
        acc = 0;
        countdown = n;
        warm += 1;
        hold = (events ? heldAt(ev, *w.method, m, p, pos, s.markCursor)
                       : static_cast<double>(pos) < noProcPts)
                   ? 1
                   : 0;
        if (warm <= -6) continue;
        double* S = sums + top - 12;
        despike(S);
        if (warm <= -2) continue;
        warm = 0;
        pos += n;
        hand(S, hold);
    }
    const int r = static_cast<int>((s.iRing + pushed) % 12);
    for (int i = 0; i < 12; ++i) {
        const int at = (r + i) % 12;
        s.dSum[at] = s.dSum[at + 12] = sums[top - 12 + i];
        s.dSumArea[at] = s.dSumArea[at + 12] = raw[top - 12 + i];
    }
    s.iRing = r;
    s.iWarmup = warm;
    s.iPos = pos;
    s.iCountdown = countdown;
    s.bHold = hold;
    s.dAccum = acc;
    sw.next = j;
    return handed;
}

// The acceptance rules of one detector in pass 0 or 1, on its share of the statistics.
template <int Pass>
struct Acceptance {
    double& sum;
    double& noise;
    int32_t& num;
    uint8_t& upFlag;
    double mean;  // pass 1: the mean of pass 0
    double sumL, noiseL, limit1;
    int32_t numL;
    unsigned up;

    Acceptance(double& s, double& nz, int32_t& nm, uint8_t& u, double mn)
        : sum(s), noise(nz), num(nm), upFlag(u), mean(mn), sumL(s), noiseL(nz),
          limit1(5 * std::max(absd(mn), 14.0)), numL(nm), up(u) {}
    ~Acceptance() {
        sum = sumL;
        noise = noiseL;
        num = numL;
        upFlag = static_cast<uint8_t>(up);
    }
    Acceptance(const Acceptance&) = delete;
    Acceptance& operator=(const Acceptance&) = delete;

    void operator()(double dv, unsigned bits) {
        if (numL == 0) {
            sumL += std::clamp(dv, -70.0, 70.0);
            numL = 1;
            return;
        }
        // On noise the outcomes below are coin tosses, so they are combined without branches.
        // A run that keeps going the way of the last accepted step adds nothing new.
        const unsigned rising = bits & kRising;
        const unsigned goesOn = (bits >> (2 - up)) & 1;  // kGoesOnUp while up, else kGoesOnDown
        const unsigned skip = static_cast<unsigned>(numL > 1) & goesOn;
        // Values far from the reference are rejected. In pass 0 the reference is the running
        // mean; while it stays well inside +-14 the limit is 5 * 14 without dividing.
        double limit = limit1;
        if (Pass == 0)
            limit = absd(sumL) < 13.5 * numL ? 70.0 : 5 * std::max(absd(sumL / numL), 14.0);
        const unsigned take = (skip ^ 1) & static_cast<unsigned>(!(absd(dv) > limit));
        up ^= (up ^ rising) & (skip ^ 1);
        // Adding +0.0 for a value not taken leaves the sums as they are (neither is ever -0.0).
        sumL += pick(take, dv, 0.0);
        numL += static_cast<int32_t>(take);
        if (Pass == 1) noiseL += pick(take, absd(dv - mean), 0.0);
    }
};

}  // namespace

void runSlope(Context& ctx, PROC_PARAMS& params) {
    Outcome out;
    Work& w = ctx.w;
    if (!makeWorkCopy(params, w, out, false)) {
        params.bError |= out.err;
        return;
    }
    INFORM_CHROM& c = *w.chrom;
    const TYPE_METHOD& meth = *w.method;
    const double p = w.acp * 60;
    for (int d = 0; d < 10; ++d)
        if (w.usable[d]) {
            const int m = w.basWrkMet[d];
            ctx.ev[m].build(meth, m, w.numEvents[m], p, static_cast<double>(satTrunc(p)), w.len);
        }
    bool stateOk = true;
    for (int d = 0; d < 10; ++d)
        if (w.usable[d] && !w.state[d]) stateOk = false;
    if (!stateOk) {
        params.bError |= out.err | PROC_ERR_REJECTED;
        return;
    }

    // Real-time filters, once per chromatogram.
    if (w.preProc && !c.bFlag_FonFiltr) {
        if (c.bFlag_FiltrReal & 1) {
            for (int d = 0; d < 10; ++d)
                if (w.basWrk[d]) filt::median3(column(w, d));
            if (c.bFlag_FiltrReal & 2) {
                const int t = w.device, k = w.multiDet;
                bool pick[10] = {};
                if ((t == 4 || t == 5 || t == 6 || t == 12) && k == 2) pick[0] = true;
                if (t == 2 && (k == 0 || k == 1)) pick[1] = pick[2] = true;
                if (t == 0) {
                    if (k == 0 || k == 3) pick[1] = true;
                    if (k == 14 || k == 15) pick[0] = true;
                    if (k == 22) pick[2] = true;
                }
                for (int d = 0; d < 10; ++d)
                    if (pick[d] && w.basWrk[d]) filt::smooth31(column(w, d));
            }
        }
        c.bFlag_FonFiltr = 1;
    }

    int64_t bunch[10] = {};
    StatWalk walks[10];
    for (int d = 0; d < 10; ++d) {
        if (!w.usable[d]) continue;
        const int m = w.basWrkMet[d];
        bunch[d] = bunchSize(meth, ctx.ev[m], m, w.acp).n;
        initStat(walks[d], bunch[d]);
        exportState(walks[d].s, w.state[d]);
    }

    // Blank subtraction; a failed attempt keeps the request for the next call.
    if (w.preProc && c.bProc_SubChrom) {
        if (!subtractBlank(w)) out.err |= PROC_ERR_BLANK;
    }

    if (w.preProc && !c.bFlag_MetFiltr) {
        c.bFlag_MetFiltr = 1;
        if (w.filtrMet) {
            bool any = false;
            for (int d = 0; d < 10; ++d) {
                if (!w.usable[d]) continue;
                const int m = w.basWrkMet[d];
                const Column col = column(w, d);
                if (meth.bFlag_FiltrOut[m]) {
                    filt::outliers(col, meth.iFiltr_WidthOut[m]);
                    any = true;
                }
                if (meth.bFlag_FiltrMed[m]) {
                    filt::median(col, filt::medianWindow(meth.iFiltr_WidthMed[m]));
                    any = true;
                }
                if (meth.bFlag_FiltrMid[m]) {
                    filt::movingAverage(col, meth.iFiltr_WidthMid[m]);
                    any = true;
                }
                if (meth.bFlag_FiltrPol[m]) {
                    filt::savitzkyGolay(col, meth.iFiltr_WidthPol[m]);
                    any = true;
                }
                if (meth.bFlag_FiltrBin[m]) {
                    filt::binomial(col, 2 * filt::binomialWidth(meth.iFiltr_WidthBin[m]) + 2);
                    any = true;
                }
            }
            c.bFlag_FiltrChrom = any ? 1 : 0;
        }
    }

    // Negative dips: the whole chromatogram once, or every code-4 .. code-3 interval each time.
    bool whole = false;
    for (int d = 0; d < 10; ++d) {
        if (!w.usable[d]) continue;
        const int m = w.basWrkMet[d];
        const Events& ev = ctx.ev[m];
        const Column col = column(w, d);
        if (!c.bFlag_MinusChrom && meth.bPeak_MinusChrom[m] && !ev.hasKind(3)) {
            removeDips(col, 0, w.len, bunch[d], w.oneMV);
            whole = true;
            continue;
        }
        for (int i = 0; i < ev.count(); ++i) {
            if (ev.type(i) != 4) continue;
            int64_t Q = w.len;
            for (int j = i + 1; j < ev.count(); ++j)
                if (ev.type(j) == 3) {
                    Q = satTrunc64(ev.point(j));
                    break;
                }
            const int64_t P = satTrunc64(ev.point(i));
            if (Q > P) removeDips(col, P, Q, bunch[d], w.oneMV);
        }
    }
    if (whole) c.bFlag_MinusChrom = 1;

    // Noise and drift statistics, two passes over the same bunches: pass 0 keeps the slope
    // values it hands to its rules, and pass 1 applies its rules to them without walking the
    // signal again, as far as the kept values reach. The detectors are independent.
    Stats st;
    constexpr int64_t kPiece = 4096;
    std::vector<double> pieceDv;
    std::vector<uint8_t> pieceBits;
    for (int d = 0; d < 10; ++d) {
        if (!w.usable[d]) continue;
        const int m = w.basWrkMet[d];
        const Events& ev = ctx.ev[m];
        const Column col = column(w, d);
        StatWalk& walk = walks[d];
        const int64_t room = std::max<int64_t>(0, std::min(ctx.statKeepLimit, col.len / walk.n + 1));
        const auto kept = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(room));
        const auto keptBits = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(room));
        const int64_t numKept = walkStat(col, w, ev, m, walk, room, kept.get(), keptBits.get());
        // Where the room ran out, the rest is walked in pieces, in pass 1 again from here.
        const StatWalk resume = walk;
        auto walkRest = [&](StatWalk& from, auto& rules) {
            pieceDv.resize(kPiece);
            pieceBits.resize(kPiece);
            while (from.next < col.len) {
                const int64_t got =
                    walkStat(col, w, ev, m, from, kPiece, pieceDv.data(), pieceBits.data());
                for (int64_t i = 0; i < got; ++i) rules(pieceDv[i], pieceBits[i]);
            }
        };
        {
            Acceptance<0> rules(st.sum[d], st.noise[d], st.num[d], st.up[d], 0.0);
            for (int64_t i = 0; i < numKept; ++i) rules(kept[i], keptBits[i]);
            if (walk.next < col.len) walkRest(walk, rules);
        }
        if (st.num[d] != 0) st.sum[d] /= st.num[d];
        st.mean[d] = st.sum[d];
        st.sum[d] = 0;
        st.num[d] = 0;
        {
            Acceptance<1> rules(st.sum[d], st.noise[d], st.num[d], st.up[d], st.mean[d]);
            for (int64_t i = 0; i < numKept; ++i) rules(kept[i], keptBits[i]);
            if (resume.next < col.len) {
                // The walk's own state at the end is the same in both passes.
                StatWalk again = resume;
                walkRest(again, rules);
            }
        }
    }
    SLOPE_STAT r;
    std::memset(&r, 0, sizeof r);
    for (int d = 0; d < 10; ++d) {
        r.dSlopeSum[d] = st.sum[d];
        r.dSlopeMean[d] = st.mean[d];
        r.iSlopeNum[d] = st.num[d];
        r.dNoiseSum[d] = st.noise[d];
        r.bSlopeUp[d] = st.up[d];
    }
    std::memcpy(static_cast<void*>(w.slope), &r, sizeof r);
    for (int d = 0; d < 10; ++d)
        if (w.usable[d]) exportState(walks[d].s, w.state[d]);
    params.bError |= out.err;
}

}  // namespace proc
