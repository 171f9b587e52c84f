// Detection and integration on small constructed chromatograms and hand-built records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "synth.h"

using namespace proctest;

namespace {

bool finiteRecord(const PROC_PEAK& r) {
    return std::isfinite(r.dArea) && std::isfinite(r.dHeight) && std::isfinite(r.dRetime) &&
           std::isfinite(r.dReerrA) && std::isfinite(r.dReerrH) && std::isfinite(r.dVarP) &&
           std::isfinite(r.dBpp);
}

// Post-processing of hand-built records over a given signal.
struct Post {
    Fixture f{1, 10, 100};
    proc::Events ev;
    std::vector<int32_t> sig;
    std::vector<PROC_PEAK> run(std::vector<PROC_PEAK> recs, double noiseStart = 1.0) {
        f.setSignal({sig});
        f.bind();
        PROC_PARAMS& p = f.params;
        proc::Outcome out;
        EXPECT_TRUE(proc::makeWorkCopy(p, f.ctx.w, out, true));
        const double pm = 600;
        ev.build(*f.method, 0, f.method->iProc_NumEvent[0], pm, pm, f.head->lChrom_Long);
        proc::PostInput in{&f.ctx.w, &ev,        f.method.get(),          0,
                           26214300, noiseStart, proc::column(f.ctx.w, 0)};
        proc::postProcess(in, recs);
        return recs;
    }
};

PROC_PEAK rec(int nbpp, int bpp, int nmax, int max, int nepp, int epp, uint16_t st, double dS) {
    PROC_PEAK r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.lNbpp = nbpp;
    r.lBpp = bpp;
    r.lNmax = nmax;
    r.lMax = max;
    r.lNepp = nepp;
    r.lEpp = epp;
    r.wStype = st;
    r.dS = dS;
    r.iGrbpp = 1;
    return r;
}

// A generated chromatogram into a fixture.
void load(Fixture& f, const synth::Chrom& c) {
    std::memcpy(static_cast<void*>(f.head.get()), c.head.get(), sizeof(INFORM_CHROM));
    std::memcpy(static_cast<void*>(f.method.get()), c.method.get(), sizeof(TYPE_METHOD));
    f.signal = c.signal;
}

// Narrow, clean peaks every 5 s on two detectors, method width 1 s (bunch size 1).
synth::Chrom narrowPeaks(int count) {
    synth::Scenario sc;
    sc.detectors = 2;
    sc.acp = 10;
    sc.noiseSigma = 0;
    sc.durationSec = count * 5 + 20;
    sc.widthSec = 1;
    for (int i = 0; i < count; ++i)
        sc.peaks.push_back({10.0 + 5.0 * i, 2000, 0.5, 0, synth::PeakClass::Isolated});
    return synth::generate(sc);
}

}  // namespace

TEST(ProcDetect, SingleNoiselessGaussian) {
    Fixture f(1, 10, 100);
    std::vector<int32_t> a(800, 1000);
    addGauss(a, 300, 5000, 10);
    f.setSignal({a});
    const auto peaks = f.runAll();
    ASSERT_EQ(peaks[0].size(), 1u);
    const PROC_PEAK& r = peaks[0][0];
    EXPECT_LT(+r.lNbpp, 300);
    EXPECT_GT(+r.lNepp, 300);
    EXPECT_LE(std::abs(+r.lNmax - 300), 1);
    EXPECT_EQ(+r.lMax, 6000);
    // 0x200F. Detection leaves 0x2003: opened from the baseline (0x0002), and closed by the
    // run-end rule (0x2001), which fires on the first flat bunch back at the start level; the
    // end test needs one more bunch of confirmation (two at bunch size 1) and comes too late.
    // Integration adds the one segment's start and end (0x0008, 0x0004).
    EXPECT_EQ(+r.wStype, PROC_PK_START_BASE | PROC_PK_END_BASE | PROC_PK_TAIL_BASE |
                             PROC_PK_SEG_START | PROC_PK_SEG_END);
    EXPECT_NEAR(+r.dRetime, +r.lNmax / 600.0, 1e-12);
    EXPECT_NEAR(+r.dHeight, 50.0, 0.1);
    // Area of the Gaussian: 5000 * 10 * sqrt(2 pi) ADC points = 1253.3 / (600 * 100) mV min.
    EXPECT_NEAR(+r.dArea, 5000 * 10 * std::sqrt(2 * M_PI) / 60000, 0.01);
    EXPECT_EQ(+r.lBpp_Base, 1000);
    EXPECT_EQ(+r.lEpp_Base, 1000);
    EXPECT_GE(+r.dReerrA, 0.012);
    EXPECT_LE(+r.dReerrA, 1.0);
    EXPECT_TRUE(f.canaryIntact());
}

TEST(ProcDetect, NoisyIsolatedPeakTypeWords) {
    // With noise the tail may hover above the start level until the end test has its
    // confirmation (0x1001 instead of 0x2001), and a wiggle on the tail may split off a
    // fragment at a valley that the size test then removes; the peak then keeps only the end
    // mark the removal hands back (0x0001). Start and segment bits are always the same.
    const uint16_t seg = PROC_PK_START_BASE | PROC_PK_SEG_START | PROC_PK_SEG_END;
    int byRunEnd = 0, byEndTest = 0;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        Fixture f(1, 10, 100);
        f.method->dPeak_Width[0] = f.method->dPeak_Width[1] = 4.7;  // bunch size 3
        f.method->dProc_ThresH[0] = 2;                              // no noise peaks
        std::vector<int32_t> a(800, 1000);
        addGauss(a, 300, 5000, 20);
        synth::Rng rng(seed);
        for (int32_t& v : a) v += static_cast<int32_t>(std::lround(rng.normal() * 10));
        f.setSignal({a});
        const auto peaks = f.runAll();
        ASSERT_EQ(peaks[0].size(), 1u) << seed;
        const uint16_t st = peaks[0][0].wStype;
        EXPECT_TRUE(st == (seg | PROC_PK_END_BASE | PROC_PK_TAIL_BASE) ||
                    st == (seg | PROC_PK_END_BASE | PROC_PK_CONFIRMED) ||
                    st == (seg | PROC_PK_END_BASE))
            << seed << ": " << std::hex << st;
        byRunEnd += st == (seg | PROC_PK_END_BASE | PROC_PK_TAIL_BASE);
        byEndTest += st == (seg | PROC_PK_END_BASE | PROC_PK_CONFIRMED);
    }
    EXPECT_GT(byRunEnd, 0);
    EXPECT_GT(byEndTest, 0);
}

TEST(ProcDetect, NegativePeakMirrorsThePositiveOne) {
    // The same Gaussian of 5000, once up and once down from one baseline, at bunch sizes 3, 10
    // and 17, and once with its top (bottom) cut flat over points 1499..1504: the apex and its
    // value are found alike, the flat one in the middle of the plateau.
    struct Row {
        double width;  // s: the method width and the peak's FWHM
        double apex;
        int32_t clip;  // 0: not cut
        int32_t foundApex;
        double height;  // mV
    };
    const Row rows[] = {{5.4, 1500, 0, 1500, 50.0},
                        {18.0, 1500, 0, 1500, 50.0},
                        {30.6, 1500, 0, 1500, 50.0},
                        {5.4, 1501.5, 4970, 1501, 49.7}};
    for (const Row& row : rows) {
        PROC_PEAK found[2];
        for (int k = 0; k < 2; ++k) {
            const int sign = k == 0 ? 1 : -1;
            Fixture f(1, 10, 100);
            f.method->dPeak_Width[0] = f.method->dPeak_Width[1] = row.width;
            f.method->bPeak_Minus[0] = 1;
            std::vector<int32_t> up(4000, 0);
            addGauss(up, row.apex, 5000, row.width * 10 / 2.3548);
            std::vector<int32_t> a(up.size());
            for (size_t j = 0; j < up.size(); ++j)
                a[j] = 100000 + sign * (row.clip ? std::min(up[j], row.clip) : up[j]);
            f.setSignal({a});
            const auto peaks = f.runAll();
            ASSERT_EQ(peaks[0].size(), 1u) << row.width << " sign " << sign;
            found[k] = peaks[0][0];
        }
        const PROC_PEAK &pos = found[0], &neg = found[1];
        const std::string at = "width " + std::to_string(row.width) + " clip " +
                               std::to_string(row.clip);
        EXPECT_FALSE(pos.wStype & PROC_PK_NEGATIVE) << at;
        EXPECT_TRUE(neg.wStype & PROC_PK_NEGATIVE) << at;
        EXPECT_EQ(+pos.lNmax, row.foundApex) << at;
        EXPECT_EQ(+neg.lNmax, row.foundApex) << at;
        EXPECT_EQ(+neg.lMax - 100000, 100000 - pos.lMax) << at;
        EXPECT_DOUBLE_EQ(+pos.dHeight, row.height) << at;
        EXPECT_DOUBLE_EQ(+neg.dHeight, row.height) << at;
        EXPECT_DOUBLE_EQ(+neg.dArea, +pos.dArea) << at;
    }
}

TEST(ProcDetect, ShortChromatogramHasNoPeaks) {
    Fixture f(1, 10, 100);
    std::vector<int32_t> a(9, 1000);
    a[5] = 90000;
    f.setSignal({a});
    EXPECT_TRUE(f.runAll()[0].empty());
    EXPECT_EQ(+f.states[0].iLastPeak, -1);
}

TEST(ProcDetect, EventGates) {
    struct Row {
        const char* name;
        int code;
        double time;
        size_t peaks;
    };
    // Three peaks at points 300, 900 and 1500 (0.5, 1.5, 2.5 min).
    const Row rows[] = {
        {"no event", -1, 0, 3},
        {"code 9 after the end holds the whole run", 9, 100, 0},
        {"code 1 without code 2 disables marking to the end", 1, 1.0, 1},
    };
    for (const Row& r : rows) {
        Fixture f(1, 10, 100);
        std::vector<int32_t> a(1800, 1000);
        for (int k = 0; k < 3; ++k) addGauss(a, 300 + 600 * k, 5000, 10);
        f.setSignal({a});
        if (r.code >= 0) f.addEvent(0, r.code, r.time);
        EXPECT_EQ(f.runAll()[0].size(), r.peaks) << r.name;
    }
}

TEST(ProcDetect, SetBaselineForcesTheEnd) {
    Fixture f(1, 10, 100);
    std::vector<int32_t> a(1000, 1000);
    addGauss(a, 300, 5000, 30);
    f.setSignal({a});
    f.addEvent(0, 17, 340.0 / 600);  // after the apex, well before the natural end
    const auto peaks = f.runAll();
    ASSERT_EQ(peaks[0].size(), 1u);
    EXPECT_TRUE(+peaks[0][0].wStype & PROC_PK_END_BASE);
    EXPECT_TRUE(+peaks[0][0].wStype & PROC_PK_CONFIRMED);
    EXPECT_LE(+peaks[0][0].lNepp, 345);
}

TEST(ProcDetect, PeakTableFull) {
    // 2100 narrow, clean peaks on each of two detectors: the first fills the table up to 1998
    // peaks (one record stays spare), the second finds no room at all.
    const synth::Chrom c = narrowPeaks(2100);
    Fixture f(2, 10, c.head->dOne_MV);
    load(f, c);
    const auto peaks = f.runAll();
    EXPECT_TRUE(f.params.bError & PROC_ERR_TABLE_FULL);
    EXPECT_EQ(peaks[0].size(), 1998u);
    EXPECT_EQ(peaks[1].size(), 0u);
    EXPECT_TRUE(f.canaryIntact());
    // The peaks kept are the first ones, in order.
    EXPECT_NEAR(peaks[0].front().dRetime, 10.0 / 60, 0.01);
    for (size_t i = 1; i < peaks[0].size(); ++i)
        EXPECT_LT(+peaks[0][i - 1].lNmax, +peaks[0][i].lNmax);
}

TEST(ProcDetect, StaleStatesCannotPromiseRoom) {
    // A host that re-runs detector 1 after a fresh slope call: the states say detector 0 holds
    // one record, but detector 1's array starts at table index 1990. Only 9 records remain.
    const synth::Chrom c = narrowPeaks(100);
    Fixture f(2, 10, c.head->dOne_MV);
    load(f, c);
    f.bind();
    proc::runSlope(f.ctx, f.params);
    f.params.iDet = 1;
    f.params.pPeak[1] = reinterpret_cast<PROC_PEAK*>(f.table.data()) + 1990;
    proc::runDetect(f.ctx, f.params);
    EXPECT_TRUE(f.params.bError & PROC_ERR_TABLE_FULL);
    EXPECT_EQ(+f.states[1].iLastPeak + 1, 8);  // records 1990..1997, 1998 open, 1999 never
    EXPECT_TRUE(f.canaryIntact());
}

TEST(ProcDetect, HostileInputIsRejected) {
    struct Row {
        const char* name;
        void (*spoil)(Fixture&);
        bool rejected;        // bit 16
        bool noPeaks = true;  // the call did nothing (a clamped count lets it go on)
    };
    const Row rows[] = {
        {"iDet out of range", [](Fixture& f) { f.params.iDet = 12; }, true},
        {"iDet not working", [](Fixture& f) { f.params.iDet = 3; }, true},
        {"method index 12", [](Fixture& f) { f.head->bBasWrkMet[0] = 12; }, true},
        {"1000 events", [](Fixture& f) { f.method->iProc_NumEvent[0] = 1000; }, true, false},
        {"negative event count", [](Fixture& f) { f.method->iProc_NumEvent[0] = -5; }, true, false},
        {"row width disagrees", [](Fixture& f) { f.head->bNum_BasWrk = 3; }, true},
        {"zero rate", [](Fixture& f) { f.head->fChrom_Acp = 0; }, true},
        {"NaN mV scale", [](Fixture& f) { f.head->dOne_MV = NAN; }, true},
        {"null method", [](Fixture& f) { f.params.pMethod = nullptr; }, true},
        {"NaN and huge event times",
         [](Fixture& f) {
             f.addEvent(0, 13, NAN, 2);
             f.addEvent(0, 0, 1e300, 1e300);
             f.addEvent(0, 9, -1e300);
         },
         false, false},
    };
    for (const Row& r : rows) {
        Fixture f(1, 10, 100);
        std::vector<int32_t> a(1200, 1000);
        addGauss(a, 300, 5000, 10);
        addGauss(a, 800, 3000, 10);
        f.setSignal({a});
        f.bind();
        r.spoil(f);
        proc::runSlope(f.ctx, f.params);
        proc::runDetect(f.ctx, f.params);
        EXPECT_EQ((f.params.bError & PROC_ERR_REJECTED) != 0, r.rejected) << r.name;
        if (r.noPeaks && f.params.iDet == 0) {
            EXPECT_EQ(+f.states[0].iLastPeak, -1) << r.name;
        }
        for (int i = 0; i <= f.states[0].iLastPeak; ++i) {
            PROC_PEAK p;
            std::memcpy(&p, f.table.data() + static_cast<size_t>(i) * PROC_PEAK_STRIDE, sizeof p);
            EXPECT_TRUE(finiteRecord(p)) << r.name;
        }
        EXPECT_TRUE(f.canaryIntact()) << r.name;
    }
}

TEST(ProcDetect, NoiseStaysFiniteOnANeverEndingPlateau) {
    // A step that never returns keeps the detector past the apex; the noise grows by half every
    // 200 bunches and would reach infinity without its cap.
    Fixture f(1, 10, 100);
    std::vector<int32_t> a(420000, 1000);
    for (size_t j = 200; j < a.size(); ++j)
        a[j] = j < 230 ? static_cast<int32_t>(1000 + 3000 * (j - 200)) : 91000;
    f.setSignal({a});
    f.runAll();
    EXPECT_TRUE(std::isfinite(+f.states[0].dNoise));
    EXPECT_LE(+f.states[0].dNoise, proc::kNoiseCap);
}

TEST(ProcDetect, SameInputSameBytes) {
    synth::Chrom c = synth::generate(synth::demoScenario(77));
    std::vector<uint8_t> tables[2];
    std::vector<int32_t> signals[2];
    for (int k = 0; k < 2; ++k) {
        Fixture f(1, 10, c.head->dOne_MV);
        load(f, c);
        EXPECT_GT(f.runAll()[0].size(), 10u);
        tables[k] = f.table;
        signals[k] = f.signal;
    }
    EXPECT_EQ(tables[0], tables[1]);
    EXPECT_EQ(signals[0], signals[1]);
}

TEST(ProcIntegrate, OneRecordOnASlopingBaseline) {
    Post post;
    post.sig.assign(400, 1000);
    // Line from (100, 1000) to (200, 1200): 2 per point.
    auto out = post.run(
        {rec(100, 1000, 150, 3000, 200, 1200, PROC_PK_START_BASE | PROC_PK_END_BASE, 210000)});
    ASSERT_EQ(out.size(), 1u);
    const PROC_PEAK& r = out[0];
    EXPECT_DOUBLE_EQ(+r.dRetime, 150.0 / 600);
    EXPECT_DOUBLE_EQ(+r.dHeight, (3000 - 1100) / 100.0);
    EXPECT_DOUBLE_EQ(+r.dBpp, 0.0);
    // 210000 - 100 * (2 * 1000 + 100 * 2) / 2 = 100000 ADC points.
    EXPECT_DOUBLE_EQ(+r.dArea, 100000.0 / (600 * 100));
    // ((50^2 / 4) + (50^2 / 4)) / 100^2, then scaled by 2^-16.
    EXPECT_DOUBLE_EQ(+r.dVarP, 0.125 / 65536);
    EXPECT_EQ(+r.lBpp_Base, 1000);
    EXPECT_EQ(+r.lEpp_Base, 1200);
    EXPECT_EQ(+r.wStype & (PROC_PK_SEG_START | PROC_PK_SEG_END),
              PROC_PK_SEG_START | PROC_PK_SEG_END);
    EXPECT_NEAR(+r.dReerrH, 1.0 / 1900 * std::sqrt(1 + +r.dVarP) + 0.012, 1e-15);
    EXPECT_NEAR(+r.dReerrA, 100.0 / 100000 * std::sqrt(1.0 / 100 + +r.dVarP) + 0.012, 1e-15);
}

TEST(ProcIntegrate, SizeTest) {
    struct Row {
        const char* name;
        int lMax;
        double dS;
        double thresH, thresS;
        int areaEventCode;  // -1 none
        double areaEventTime, areaEventValue;
        bool kept;
    };
    // Line from (100, 1000) to (200, 1001): b(150) = 1000.5. Trapezoid under it: 100050.
    const Row rows[] = {
        {"height 1.5 removed", 1002, 200000, 0, 0, -1, 0, 0, false},
        {"height 2.5 kept", 1003, 200000, 0, 0, -1, 0, 0, true},
        {"area 6 removed", 1100, 100056, 0, 0, -1, 0, 0, false},
        {"area 7 kept", 1100, 100057, 0, 0, -1, 0, 0, true},
        // trunc(100 mV scale * 10 Hz) * 1.0 * 60 = 60000 ADC points.
        {"minimal area from the method", 1100, 100050 + 59999, 0, 1.0, -1, 0, 0, false},
        {"minimal area reached", 1100, 100050 + 60000, 0, 1.0, -1, 0, 0, true},
        {"code-12 events all after the apex: no area test", 1100, 100050 + 7, 0, 1.0, 12, 1.0, 5,
         true},
        {"code-12 event before the apex applies", 1100, 100050 + 7, 0, 0, 12, 0.1, 5, false},
        {"minimal height from the method", 1100, 200000, 1.0, 0, -1, 0, 0, false},
        {"code-11 value 0: no height test", 1100, 200000, 5.0, 0, 11, 0.1, 0, true},
    };
    for (const Row& r : rows) {
        Post post;
        post.sig.assign(400, 1000);
        post.f.method->dProc_ThresH[0] = r.thresH;
        post.f.method->dProc_ThresS[0] = r.thresS;
        if (r.areaEventCode >= 0)
            post.f.addEvent(0, r.areaEventCode, r.areaEventTime, r.areaEventValue);
        auto out = post.run(
            {rec(100, 1000, 150, r.lMax, 200, 1001, PROC_PK_START_BASE | PROC_PK_END_BASE, r.dS)});
        EXPECT_EQ(out.size(), r.kept ? 1u : 0u) << r.name;
    }
}

TEST(ProcIntegrate, RemovalRepairsTheNeighbours) {
    Post post;
    post.sig.assign(600, 1000);
    // Three fused peaks on a flat line; the middle one is too small.
    auto out = post.run({
        rec(100, 1000, 150, 5000, 200, 1001, PROC_PK_START_BASE, 300000),
        rec(200, 1001, 210, 1002, 220, 1001, 0, 20200),
        rec(220, 1001, 260, 4000, 320, 1000, PROC_PK_END_BASE | PROC_PK_CONFIRMED, 250000),
    });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(+out[0].wStype & PROC_PK_END_BASE);
    EXPECT_TRUE(+out[1].wStype & PROC_PK_START_BASE);
    EXPECT_TRUE(+out[1].wStype & PROC_PK_END_BASE);
}

TEST(ProcIntegrate, ClippedTopNeedsEveryPoint) {
    const int F = 26214300;
    // A peak clipped at full scale that falls back below three quarters: rebuilt.
    std::vector<int32_t> s(400, 1000);
    for (int j = 100; j < 200; ++j) {
        const double x = (j - 150) / 12.0;
        s[static_cast<size_t>(j)] =
            static_cast<int32_t>(std::min<double>(F, 1000 + 1.5 * F * std::exp(-0.5 * x * x)));
    }
    double raw = 0;
    for (int j = 100; j < 200; ++j) raw += s[static_cast<size_t>(j)];
    double truth = 0;
    for (int j = 100; j < 200; ++j)
        truth += 1.5 * F * std::exp(-0.5 * std::pow((j - 150) / 12.0, 2));
    const PROC_PEAK r =
        rec(100, 1000, 150, F, 200, 1000, PROC_PK_START_BASE | PROC_PK_END_BASE, raw);
    for (int up = 0; up < 2; ++up) {
        Post post;
        post.sig = s;
        post.f.method->bPeak_Up[0] = static_cast<uint8_t>(up);
        auto out = post.run({r});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(+out[0].wStype & PROC_PK_OVERLOAD);
        const double area = out[0].dArea * 600 * 100;
        if (up) {
            EXPECT_NEAR(area / truth, 1.0, 0.1);
        } else {
            EXPECT_NEAR(area, raw - 100 * 1000, 1e-6);
        }
    }
    // A record that ends before the fall reaches its three-quarter level (here its end value
    // lies far below the last points) has no end point for the rebuild: the area is measured.
    Post post;
    post.sig = s;
    post.f.method->bPeak_Up[0] = 1;
    double part = 0;
    for (int j = 100; j < 163; ++j) part += s[static_cast<size_t>(j)];
    auto out =
        post.run({rec(100, 1000, 150, F, 163, 1000, PROC_PK_START_BASE | PROC_PK_END_BASE, part)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(+out[0].dArea * 600 * 100, part - 63 * 1000, 1e-3);
}

TEST(ProcDetect, RandomMethodsKeepTheInvariants) {
    // Random chromatograms under random methods: every event code with odd times and values,
    // every filter, negative peaks, several devices. Run under the sanitizers by scripts/test.sh.
    synth::Rng rng(99);
    for (int round = 0; round < 60; ++round) {
        synth::Scenario sc;
        sc.seed = 500 + static_cast<uint64_t>(round);
        sc.detectors = 1 + static_cast<int>(rng.uniform() * 3);
        sc.acp = rng.uniform() < 0.5 ? 10 : 1 + rng.uniform() * 60;
        sc.durationSec = 150 + rng.uniform() * 300;
        sc.noiseSigma = rng.uniform() * 30;
        sc.driftPerMin = rng.range(-200, 200);
        sc.spikeRate = rng.uniform() < 0.3 ? 1e-3 : 0;
        sc.negativeAllowed = rng.uniform() < 0.3;
        sc.widthSec = rng.uniform() < 0.1 ? 0 : rng.range(0.5, 20);
        sc.device = rng.uniform() < 0.5 ? 8 : 13;
        const int peaks = static_cast<int>(rng.uniform() * 25);
        for (int i = 0; i < peaks; ++i) {
            synth::PeakSpec p;
            p.apexSec = rng.range(10, sc.durationSec - 10);
            p.sigmaSec = rng.range(0.3, 6);
            p.tauSec = rng.uniform() < 0.5 ? 0 : rng.range(0.2, 10);
            p.height = (rng.uniform() < 0.2 ? -1 : 1) * std::exp(rng.range(2, 17.5));
            sc.peaks.push_back(p);
        }
        const int events = static_cast<int>(rng.uniform() * 12);
        for (int i = 0; i < events; ++i) {
            double t = rng.range(-1, sc.durationSec / 60 + 1);
            if (rng.uniform() < 0.05) t = NAN;
            sc.events.push_back({static_cast<int>(rng.uniform() * 22), t, rng.range(-2, 8)});
        }
        synth::Chrom c = synth::generate(sc);
        Fixture f(sc.detectors, sc.acp, c.head->dOne_MV);
        load(f, c);
        f.head->bFlag_FiltrReal = static_cast<uint8_t>(rng.uniform() * 4);
        f.head->bType_MultiDet = static_cast<uint8_t>(rng.uniform() * 24);
        for (int m = 0; m < 3; ++m) {
            f.method->bFlag_FiltrOut[m] = rng.uniform() < 0.3;
            f.method->bFlag_FiltrMed[m] = rng.uniform() < 0.3;
            f.method->bFlag_FiltrMid[m] = rng.uniform() < 0.3;
            f.method->bFlag_FiltrPol[m] = rng.uniform() < 0.3;
            f.method->bFlag_FiltrBin[m] = rng.uniform() < 0.3;
            f.method->iFiltr_WidthOut[m] = static_cast<int32_t>(rng.range(-5, 40));
            f.method->iFiltr_WidthMed[m] = static_cast<int32_t>(rng.range(-5, 40));
            f.method->iFiltr_WidthMid[m] = static_cast<int32_t>(rng.range(-5, 40));
            f.method->iFiltr_WidthPol[m] = static_cast<int32_t>(rng.range(-5, 40));
            f.method->iFiltr_WidthBin[m] = static_cast<int32_t>(rng.range(-5, 40));
            f.method->bBase_Dol[m] = rng.uniform() < 0.3;
            f.method->bPeak_RiderAuto[m] = rng.uniform() < 0.3;
            f.method->dProc_Rider[m] = rng.range(0, 10);
            f.method->bPeak_MinusChrom[m] = rng.uniform() < 0.3;
            f.method->dProc_TimeNoProc[m] = rng.uniform() < 0.2 ? rng.range(0, 2) : 0;
        }
        const auto found = f.runAll();
        EXPECT_EQ(f.params.bError & PROC_ERR_REJECTED, 0) << round;
        EXPECT_TRUE(f.canaryIntact()) << round;
        for (int d = 0; d < sc.detectors; ++d) {
            const auto& recs = found[static_cast<size_t>(d)];
            for (size_t i = 0; i < recs.size(); ++i) {
                const PROC_PEAK& r = recs[i];
                EXPECT_TRUE(finiteRecord(r)) << round << "/" << d << "/" << i;
                EXPECT_GE(+r.dReerrA, 0.012) << round;
                EXPECT_LE(+r.dReerrA, 1.0) << round;
                EXPECT_GE(+r.dReerrH, 0.012) << round;
                EXPECT_LE(+r.dReerrH, 1.0) << round;
                EXPECT_LE(+r.lNbpp, +r.lNmax) << round << "/" << d << "/" << i;
                if (i > 0) {
                    EXPECT_LE(+recs[i - 1].lNbpp, +r.lNbpp) << round << "/" << d << "/" << i;
                }
            }
        }
    }
}

TEST(ProcIntegrate, OnePeakIntervalMergesIntoTheHighest) {
    Post post;
    post.sig.assign(600, 1000);
    // Three fused peaks, the middle one highest, inside a code-15 .. code-16 interval (points
    // 60 .. 360 at 600 points per minute).
    post.f.addEvent(0, 15, 0.1);
    post.f.addEvent(0, 16, 0.6);
    auto out = post.run({
        rec(100, 1000, 130, 4000, 160, 2000, PROC_PK_START_BASE, 200000),
        rec(160, 2000, 190, 9000, 220, 2500, 0, 400000),
        rec(220, 2500, 250, 3000, 300, 1000, PROC_PK_END_BASE | PROC_PK_CONFIRMED, 150000),
    });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(+out[0].lNbpp, 100);
    EXPECT_EQ(+out[0].lNepp, 300);
    EXPECT_EQ(+out[0].lNmax, 190);
    EXPECT_EQ(+out[0].lMax, 9000);
    EXPECT_TRUE(out[0].wStype & PROC_PK_START_BASE);
    EXPECT_TRUE(out[0].wStype & PROC_PK_END_BASE);
    // 750000 raw minus the flat line 200 * 1000.
    EXPECT_DOUBLE_EQ(+out[0].dArea, 550000.0 / 60000);
}

TEST(ProcIntegrate, OnePeakIntervalGoesOnAfterAHigherPeakAbsorbsTheBase) {
    // A fused pair 400..520, 520..650 (ending on the baseline) and 800..950 in one interval:
    // one record remains whichever of the pair is the higher and whether the third is lower or
    // higher than the pair.
    struct Row {
        int32_t firstMax, secondMax, thirdMax;
        int32_t apex;  // the apex of the highest
    };
    const Row rows[] = {
        {3000, 6000, 4000, 580}, {3000, 6000, 8000, 870},  // the higher one second
        {6000, 3000, 4000, 460}, {6000, 3000, 8000, 870},  // the mirror image
    };
    for (const Row& row : rows) {
        Post post;
        post.sig.assign(1200, 1000);
        post.f.addEvent(0, 15, 350.0 / 600);
        post.f.addEvent(0, 16, 1000.0 / 600);
        auto out = post.run({
            rec(400, 1000, 460, row.firstMax, 520, 2000, PROC_PK_START_BASE, 220000),
            rec(520, 2000, 580, row.secondMax, 650, 1000, PROC_PK_END_BASE | PROC_PK_CONFIRMED,
                430000),
            rec(800, 1000, 870, row.thirdMax, 950, 1000,
                PROC_PK_START_BASE | PROC_PK_END_BASE | PROC_PK_CONFIRMED, 350000),
        });
        const std::string at = std::to_string(row.firstMax) + "/" + std::to_string(row.thirdMax);
        ASSERT_EQ(out.size(), 1u) << at;
        EXPECT_EQ(+out[0].lNbpp, 400) << at;
        EXPECT_EQ(+out[0].lNepp, 950) << at;
        EXPECT_EQ(+out[0].lNmax, row.apex) << at;
        EXPECT_TRUE(out[0].wStype & PROC_PK_START_BASE) << at;
        EXPECT_TRUE(out[0].wStype & PROC_PK_END_BASE) << at;
        // 1000000 raw in the records plus the 150 points of 1000 between 650 and 800, minus
        // the flat line 550 * 1000: the gap lies under the baseline and adds nothing.
        EXPECT_DOUBLE_EQ(+out[0].dArea, 600000.0 / 60000) << at;
    }
}

TEST(ProcDetect, OnePeakIntervalKeepsTheWholeArea) {
    // A fused pair and a lone peak after a stretch of baseline, all in one code-15 .. code-16
    // interval: one record from the pair's start to the lone peak's end, whose area is the
    // three peaks' together whatever the baseline's offset and whichever of the pair is higher.
    for (const double offset : {1000.0, 100000.0})
        for (const bool higherFirst : {false, true})
            for (const uint64_t seed : {1u, 2u, 3u}) {
                synth::Scenario sc;
                sc.seed = seed;
                sc.durationSec = 130;
                sc.offset = offset;
                sc.noiseSigma = 10;
                sc.peaks = {{45, higherFirst ? 6000.0 : 3000.0, 2},
                            {54, higherFirst ? 3000.0 : 6000.0, 2},
                            {87, 4000, 2}};
                sc.events = {{15, 0.5}, {16, 1.75}};
                synth::Chrom c = synth::generate(sc);
                Fixture f(1, sc.acp, c.head->dOne_MV);
                load(f, c);
                const auto found = f.runAll()[0];
                const std::string at = std::to_string(static_cast<int>(offset)) +
                                       (higherFirst ? " higher first" : " lower first") +
                                       " seed " + std::to_string(seed);
                if (found.size() != 1u) {
                    ADD_FAILURE() << at << ": " << found.size() << " records";
                    continue;
                }
                const PROC_PEAK& r = found[0];
                double truth = 0;
                for (const synth::Truth& t : c.truth) truth += t.areaMVmin;
                EXPECT_LT(+r.lNbpp, c.truth[0].apexPt - 20) << at;
                EXPECT_GT(+r.lNepp, c.truth[2].apexPt) << at;
                EXPECT_NEAR(+r.lNmax, higherFirst ? c.truth[0].apexPt : c.truth[1].apexPt, 3) << at;
                EXPECT_NEAR(+r.dArea, truth, 0.01 * truth) << at;
            }
}

TEST(ProcIntegrate, ValleyBaselinesSplitAFusedRun) {
    for (int dol = 0; dol < 2; ++dol) {
        Post post;
        post.sig.assign(600, 1000);
        post.f.method->bBase_Dol[0] = static_cast<uint8_t>(dol);
        auto out = post.run({
            rec(100, 1000, 130, 4000, 160, 2000, PROC_PK_START_BASE, 300000),
            rec(160, 2000, 190, 5000, 220, 1000, PROC_PK_END_BASE | PROC_PK_CONFIRMED, 250000),
        });
        ASSERT_EQ(out.size(), 2u);
        // Without valley baselines one line runs under both; with them each peak has its own.
        EXPECT_EQ(+out[0].lEpp_Base, dol ? 2000 : 1000) << dol;
        EXPECT_EQ(+out[1].lBpp_Base, dol ? 2000 : 1000) << dol;
        EXPECT_EQ((out[0].wStype & PROC_PK_END_BASE) != 0, dol == 1) << dol;
        EXPECT_EQ((out[1].wStype & PROC_PK_START_BASE) != 0, dol == 1) << dol;
    }
}

TEST(ProcIntegrate, RemovingTheOnlyRiderClearsTheMother) {
    Post post;
    post.sig.assign(600, 1000);
    auto out = post.run({
        rec(100, 1000, 130, 90000, 200, 5000, PROC_PK_START_BASE | PROC_PK_MOTHER, 3000000),
        // A rider too small to keep, ending where the run returns to the baseline.
        rec(200, 5000, 205, 5001, 210, 4990, PROC_PK_RIDER | PROC_PK_END_BASE, 49000),
    });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].wStype & PROC_PK_MOTHER);
    EXPECT_TRUE(out[0].wStype & PROC_PK_END_BASE);
}
