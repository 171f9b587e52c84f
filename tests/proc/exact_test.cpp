// Exact numbers: bunch size, full scale, event semantics, filters, statistics, dip removal.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fixture.h"

using namespace proctest;

namespace {

proc::Events eventsOf(Fixture& f, int m = 0) {
    proc::Events ev;
    const double p = static_cast<double>(f.head->fChrom_Acp) * 60;
    ev.build(*f.method, m, f.method->iProc_NumEvent[m], p, static_cast<double>(proc::satTrunc(p)),
             f.head->lChrom_Long);
    return ev;
}

}  // namespace

TEST(ProcNumeric, RoundingConventions) {
    EXPECT_EQ(proc::rnd(-2.7), -2);
    EXPECT_EQ(proc::rnd(-0.7), 0);
    EXPECT_EQ(proc::rnd(2.5), 3);
    EXPECT_EQ(proc::satTrunc(-2.9), -2);
    EXPECT_EQ(proc::satTrunc(1e300), INT32_MAX);
    EXPECT_EQ(proc::satTrunc(-1e300), INT32_MIN);
    EXPECT_EQ(proc::satTrunc(NAN), 0);
}

TEST(ProcBunch, SizeTable) {
    struct Row {
        double width, acp;
        bool event;
        double evTime, evValue;
        int64_t n;
        bool autoW;
    };
    const Row rows[] = {
        {0, 10, false, 0, 0, 5, true},     // no width: five points, automatic width
        {1, 10, false, 0, 0, 1, false},    // trunc(10/18 + 0.5) = 1
        {9, 10, false, 0, 0, 5, false},    // trunc(5.5) = 5
        {10, 10, false, 0, 0, 6, false},   // trunc(6.06) = 6
        {0.1, 1, false, 0, 0, 1, false},   // never below one
        {10, 10, true, 2, 36, 6, false},   // a code-0 event with a time keeps the method width
        {10, 10, true, 0, 36, 20, false},  // at time 0 the event's value decides
        {0, 10, true, 3, 36, 20, true},    // without a method width too; automatic stays
    };
    for (const Row& r : rows) {
        Fixture f(1, r.acp);
        f.method->dPeak_Width[0] = r.width;
        if (r.event) f.addEvent(0, 0, r.evTime, r.evValue);
        const proc::Events ev = eventsOf(f);
        const proc::BunchSize b = proc::bunchSize(*f.method, ev, 0, r.acp);
        EXPECT_EQ(b.n, r.n) << "width " << r.width << " acp " << r.acp;
        EXPECT_EQ(b.autoWidth, r.autoW) << "width " << r.width;
    }
}

TEST(ProcBunch, FullScaleTable) {
    struct Row {
        int t, k, d;
        double adcMax, oneMV;
        int32_t F;
    };
    const Row rows[] = {
        {7, 0, 1, 0, 1, 1442000},  // default
        {7, 0, 0, 0, 1, 62000},    // detector 0
        {2, 4, 2, 0, 1, 62000},
        {3, 0, 5, 0, 1, 62000},
        {4, 0, 1, 0, 1, 8338607},
        {5, 6, 1, 0, 1, 16677214},
        {12, 0, 0, 0, 1, 16677214},
        {0, 0, 0, 0, 1, 100670000},  // later rules override "d = 0"
        {0, 0, 2, 0, 1, 1044455},
        {0, 1, 1, 0, 1, 4177820},
        {0, 17, 2, 0, 1, 4177820},
        {0, 18, 1, 0, 1, 1044455},
        {0, 19, 2, 0, 1, 100670000},
        {0, 23, 1, 0, 1, 4177820},
        {1, 0, 0, 0, 1, 1044455},
        {8, 0, 0, 0, 1, 26214300},
        {9, 4, 0, 0, 1, 1044455},
        {9, 1, 0, 0, 1, 2088000},
        {9, 3, 3, 0, 1, 100670000},
        {11, 0, 0, 0, 1, 20000000},
        {13, 0, 0, 0, 1, 4177820},
        {4, 0, 1, 10, 1000, 10000000},   // dADCMax overrides for t in {1,3,4,5,6,12}
        {8, 0, 1, 10, 1000, 26214300},   // but not for t = 8
        {12, 0, 1, 10, 1e6, INT32_MAX},  // 1e10 saturates instead of overflowing
    };
    for (const Row& r : rows)
        EXPECT_EQ(proc::fullScale(r.t, r.k, r.d, r.adcMax, r.oneMV), r.F)
            << r.t << "/" << r.k << "/" << r.d;
}

TEST(ProcEvents, PairedIntervalsAndKinds) {
    Fixture f(1, 10);
    f.head->lChrom_Long = 100000;
    // 6, 6, 5: the second opening is swallowed. Then 8, 7, 8 with the last open to the end.
    f.addEvent(0, 6, 1);
    f.addEvent(0, 6, 2);
    f.addEvent(0, 5, 3);
    f.addEvent(0, 8, 4);
    f.addEvent(0, 7, 5);
    f.addEvent(0, 8, 6);
    const proc::Events ev = eventsOf(f);
    ASSERT_EQ(ev.intervals(6).size(), 1u);
    EXPECT_EQ(ev.intervals(6)[0].from, 600);
    EXPECT_EQ(ev.intervals(6)[0].to, 1800);
    ASSERT_EQ(ev.intervals(8).size(), 2u);
    EXPECT_EQ(ev.intervals(8)[1].from, 3600);
    EXPECT_EQ(ev.intervals(8)[1].to, 100000);
    EXPECT_TRUE(ev.hasKind(5));
    EXPECT_TRUE(ev.hasKind(7));
    EXPECT_FALSE(ev.hasKind(3));
    EXPECT_FALSE(ev.hasKind(15));
    EXPECT_TRUE(ev.insideNegative(601));
    EXPECT_FALSE(ev.insideNegative(600));  // strictly inside
}

TEST(ProcEvents, LastInListOrderWins) {
    Fixture f(1, 10);
    f.addEvent(0, 13, 5, 1.0);  // later in time, first in the list
    f.addEvent(0, 13, 2, 2.0);
    f.addEvent(0, 13, 8, 3.0);
    const proc::Events ev = eventsOf(f);
    EXPECT_EQ(ev.lastBefore(13, 1000, true), -1);
    EXPECT_EQ(ev.lastBefore(13, 1200, true), 1);
    EXPECT_EQ(ev.lastBefore(13, 1200, false), -1);
    EXPECT_EQ(ev.lastBefore(13, 3000, true), 1);  // 13@5 is earlier in the list than 13@2
    EXPECT_EQ(ev.lastBefore(13, 4800, true), 2);
}

TEST(ProcEvents, MarkingIntervalsOnePerBunch) {
    // Marking disabled over points 100 .. 200.5 and again from 200.2 to the end. The bunch at
    // 201 sees the first interval over and moves the cursor past it: it is not held. The next
    // bunch looks at the second interval.
    Fixture f(1, 10);
    f.head->lChrom_Long = 1000;
    f.addEvent(0, 1, 100.0 / 600);
    f.addEvent(0, 2, 200.5 / 600);
    f.addEvent(0, 1, 200.2 / 600);
    const proc::Events ev = eventsOf(f);
    struct Row {
        int64_t pos;
        bool held;
        size_t cursor;
    };
    const Row rows[] = {{50, false, 0}, {150, true, 0}, {201, false, 2}, {202, true, 2},
                        {900, true, 2}};
    size_t cursor = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(proc::heldAt(ev, *f.method, 0, 600, r.pos, cursor), r.held) << r.pos;
        EXPECT_EQ(cursor, r.cursor) << r.pos;
    }
    // The statistics see that one free bunch: a ramp of 2 per point, bunch size 1, counts one
    // slope of 56 there and nothing else.
    std::vector<int32_t> a(1000);
    for (int j = 0; j < 1000; ++j) a[static_cast<size_t>(j)] = 1000 + 2 * j;
    f.method->iProc_NumEvent[0] = 0;
    f.addEvent(0, 1, 0);
    f.addEvent(0, 2, 200.5 / 600);
    f.addEvent(0, 1, 200.2 / 600);
    f.setSignal({a});
    f.bind();
    proc::runSlope(f.ctx, f.params);
    EXPECT_EQ(+f.slope.iSlopeNum[0], 1);
    EXPECT_EQ(+f.slope.dSlopeSum[0], 56);
}

TEST(ProcEvents, TimeToPointUsesTheFloat) {
    // 0.7f * 60 = 41.99999928...: 41 points per minute for the paired intervals.
    Fixture f(1, 0.7);
    f.head->lChrom_Long = 1000;
    f.addEvent(0, 15, 1);
    f.addEvent(0, 16, 2);
    const proc::Events ev = eventsOf(f);
    ASSERT_EQ(ev.intervals(15).size(), 1u);
    EXPECT_EQ(ev.intervals(15)[0].from, 41);
    EXPECT_EQ(ev.intervals(15)[0].to, 82);
    EXPECT_NEAR(ev.point(0), 41.99999928, 1e-6);
}

TEST(ProcFilters, SmallVectorsWithNegatives) {
    struct Row {
        const char* name;
        void (*run)(const proc::Column&);
        std::vector<int32_t> in, out;
    };
    const Row rows[] = {
        {"median3",
         [](const proc::Column& c) { proc::filt::median3(c); },
         {5, -3, 7, 2, -8, 4},
         {5, 5, 5, 2, 2, 4}},
        {"moving average W=0 (recursive, trunc toward zero)",
         [](const proc::Column& c) { proc::filt::movingAverage(c, 0); },
         {3, -7, 1, 9, -4, -13, -2},
         {3, -1, 3, 2, -5, -6, -2}},
        {"Savitzky-Golay W=1",
         [](const proc::Column& c) { proc::filt::savitzkyGolay(c, 1); },
         {10, -20, 30, 40, -50, 60, 0},
         {10, -20, 25, 7, -2, 60, 0}},
        {"binomial W=1 (order 4)",
         [](const proc::Column& c) { proc::filt::binomial(c, 4); },
         {16, 0, -16, 32, 0, 8},
         {16, 0, 3, 13, 0, 8}},
        {"binomial rounds -0.5 to 0",
         [](const proc::Column& c) { proc::filt::binomial(c, 4); },
         {-8, 0, 0, 0, 0},
         {-8, 0, 0, 0, 0}},
        {"median of 7 (W=5)",
         [](const proc::Column& c) { proc::filt::median(c, proc::filt::medianWindow(5)); },
         {1, 9, -4, 100, 3, -2, 8, 7, 6},
         {1, 9, -4, 3, 3, 3, 8, 7, 6}},
        {"outlier spike",
         [](const proc::Column& c) { proc::filt::outliers(c, 2); },
         {10, 10, 10, 100, 10, 10},
         {10, 10, 10, 10, 10, 10}},
        {"outlier keeps a step",
         [](const proc::Column& c) { proc::filt::outliers(c, 2); },
         {10, 10, 10, 100, 100, 100},
         {10, 10, 10, 100, 100, 100}},
    };
    for (const Row& r : rows) {
        std::vector<int32_t> v = r.in;
        r.run(columnOf(v));
        EXPECT_EQ(v, r.out) << r.name;
    }
}

TEST(ProcFilters, WidthsAreClampedToTheWindowBuffers) {
    EXPECT_EQ(proc::filt::medianWindow(1), 3);
    EXPECT_EQ(proc::filt::medianWindow(5), 7);
    EXPECT_EQ(proc::filt::medianWindow(13), 23);
    EXPECT_EQ(proc::filt::medianWindow(1000), 23);
    EXPECT_EQ(proc::filt::medianWindow(-7), 3);
    EXPECT_EQ(proc::filt::movingAverageWidth(-3), 0);
    EXPECT_EQ(proc::filt::movingAverageWidth(40), 11);
    EXPECT_EQ(proc::filt::polyWidth(0), 1);
    EXPECT_EQ(proc::filt::binomialWidth(12), 11);
}

TEST(ProcFilters, OneColumnOfTwoLeavesTheOtherByteIdentical) {
    Fixture f(2, 10);
    std::vector<int32_t> a(50), b(50);
    for (int j = 0; j < 50; ++j) {
        a[j] = (j * 37) % 11 - 5;
        b[j] = (j * 53) % 17 - 8;
    }
    f.setSignal({a, b});
    f.method->bFlag_FiltrMed[0] = f.method->bFlag_FiltrMid[0] = f.method->bFlag_FiltrPol[0] = 1;
    f.method->bFlag_FiltrBin[0] = f.method->bFlag_FiltrOut[0] = 1;
    f.method->iFiltr_WidthMed[0] = 999;  // hostile widths stay inside the buffers
    f.method->iFiltr_WidthMid[0] = 999;
    f.bind();
    proc::runSlope(f.ctx, f.params);
    for (int j = 0; j < 50; ++j) EXPECT_EQ(f.signal[static_cast<size_t>(j) * 2 + 1], b[j]) << j;
    EXPECT_EQ(f.head->bFlag_FiltrChrom, 1);
    EXPECT_EQ(f.head->bFlag_MetFiltr, 1);
}

TEST(ProcFilters, OneOffFlags) {
    Fixture f(1, 10);
    std::vector<int32_t> a(200);
    for (int j = 0; j < 200; ++j) a[j] = (j % 7) * 10 - (j % 3) * 25;
    f.setSignal({a});
    f.head->bFlag_FiltrReal = 2;  // bit 1 alone runs nothing, but the flag is set
    f.bind();
    f.params.bFiltrMet = 0;
    proc::runSlope(f.ctx, f.params);
    EXPECT_EQ(f.head->bFlag_FonFiltr, 1);
    EXPECT_EQ(f.head->bFlag_MetFiltr, 1);  // set even though no method filter was asked for
    EXPECT_EQ(f.signal, a);
    // With bPreProc = 0 nothing changes and the flags stay as they are.
    Fixture g(1, 10);
    g.setSignal({a});
    g.head->bFlag_FiltrReal = 1;
    g.bind();
    g.params.bPreProc = 0;
    proc::runSlope(g.ctx, g.params);
    EXPECT_EQ(g.head->bFlag_FonFiltr, 0);
    EXPECT_EQ(g.head->bFlag_MetFiltr, 0);
    EXPECT_EQ(g.signal, a);
}

TEST(ProcStatistics, LinearRampIsExact) {
    // A noiseless ramp of delta per point gives the slope 28 n^2 delta for every bunch.
    struct Row {
        double width;  // gives n at 10 Hz
        int delta;
        double sum, mean, noise;
        int num;
    };
    const Row rows[] = {
        {1.0, 2, 112, 56, 0, 2},   // n = 1, d = 56: both passes accept 56 and 56
        {3.0, 1, 182, 91, 21, 2},  // n = 2, d = 112: first clamped to 70; mean 91
    };
    for (const Row& r : rows) {
        Fixture f(1, 10);
        f.method->dPeak_Width[0] = r.width;
        std::vector<int32_t> a(400);
        for (int j = 0; j < 400; ++j) a[j] = 1000 + r.delta * j;
        f.setSignal({a});
        f.bind();
        proc::runSlope(f.ctx, f.params);
        EXPECT_EQ(+f.slope.iSlopeNum[0], r.num);
        EXPECT_EQ(+f.slope.dSlopeSum[0], r.sum);
        EXPECT_EQ(+f.slope.dSlopeMean[0], r.mean);
        EXPECT_EQ(+f.slope.dNoiseSum[0], r.noise);
        EXPECT_EQ(f.slope.bSlopeUp[0], 1);
        EXPECT_EQ(+f.states[0].iLastPeak, 0);
    }
    // A flat signal counts nothing; detection then starts from noise 1 and drift 0.
    Fixture f(1, 10);
    f.setSignal({std::vector<int32_t>(400, 500)});
    f.bind();
    proc::runSlope(f.ctx, f.params);
    EXPECT_EQ(+f.slope.iSlopeNum[0], 0);
}

TEST(ProcStatistics, KeptSlopeValuesGiveWhatAFreshWalkGives) {
    // Pass 1 runs on the slope values pass 0 kept, and walks the signal again past the last
    // of them. However few are kept, the statistics and the states come out the same bytes.
    std::mt19937 noise(7);
    std::vector<int32_t> cols[2];
    for (int d = 0; d < 2; ++d) {
        cols[d].resize(30000);
        for (size_t j = 0; j < cols[d].size(); ++j)
            cols[d][j] = 20000 + static_cast<int32_t>(j / (4 + d)) +
                         static_cast<int32_t>(noise() % 61) - 30;
        for (int k = 0; k < 12; ++k) addGauss(cols[d], 1000 + 2400 * k + 300 * d, 3000, 15);
    }
    std::vector<uint8_t> results[4];
    const int64_t limits[] = {int64_t{1} << 21, 0, 1, 333};
    for (int run = 0; run < 4; ++run) {
        Fixture f(2, 10);
        f.method->dPeak_Width[0] = 4.7;  // bunch size 3
        f.method->dPeak_Width[2] = 9;    // bunch size 5
        for (int m = 0; m < 2; ++m) {
            f.addEvent(m, 9, 0.05);
            f.addEvent(m, 1, 10.0);
            f.addEvent(m, 2, 15.0);
            f.addEvent(m, 1, 14.9);
            f.addEvent(m, 2, 20.0);
        }
        f.setSignal({cols[0], cols[1]});
        f.bind();
        f.ctx.statKeepLimit = limits[run];
        proc::runSlope(f.ctx, f.params);
        for (int d = 0; d < 2; ++d) EXPECT_GT(+f.slope.iSlopeNum[d], 500) << d;
        auto& r = results[run];
        const auto* slope = reinterpret_cast<const uint8_t*>(&f.slope);
        r.assign(slope, slope + sizeof f.slope);
        const auto* states = reinterpret_cast<const uint8_t*>(f.states);
        r.insert(r.end(), states, states + sizeof f.states);
        if (run > 0) {
            EXPECT_EQ(r, results[0]) << "keeping " << limits[run];
        }
    }
}

TEST(ProcDips, VDipIsLiftedToTheLevel) {
    // Flat level 1000 with a V-shaped dip 400 deep; oneMV = 100 puts the level at 1000 - 50.
    std::vector<int32_t> v(200, 1000);
    for (int j = 90; j <= 110; ++j)
        v[static_cast<size_t>(j)] = 1000 - 40 * (10 - std::abs(j - 100));
    proc::removeDips(columnOf(v), 0, 200, 1, 100);
    // The reference follows the dip by half steps: 920 -> 950, 880 -> 930, 840 -> 920, 800 -> 915.
    EXPECT_EQ(v[92], 950);
    EXPECT_EQ(v[93], 930);
    EXPECT_EQ(v[94], 920);
    EXPECT_EQ(v[95], 915);
    for (int j = 0; j < 200; ++j) {
        EXPECT_GE(v[static_cast<size_t>(j)], 900) << j;
        EXPECT_LE(v[static_cast<size_t>(j)], 1000) << j;
    }
}

TEST(ProcDips, RangePastTheEndKeepsItsLevelLine) {
    // A ramp of 2 per point over 400 points with one point dropped to 0 at 350; bunch size 1,
    // so the end windows are 6 points; oneMV = 100 lowers the level by 50. The first window of
    // [300, Q) sums 9630, base 1605. A range that runs past the end keeps its length, and its
    // last window reads the last point (1798) six times: 10788.
    struct Row {
        int64_t P, Q;
        int32_t at350;
    };
    const Row rows[] = {
        {300, 400, 1649},  // N' = 100, last window 10758: slope 1.88, level 1605 + 94 - 50
        {300, 500, 1603},  // N' = 200, slope 0.965: level trunc(1605 + 48.25 - 50)
        {400, 600, 0},     // wholly past the end: nothing to do
    };
    for (const Row& r : rows) {
        std::vector<int32_t> v(400);
        for (int j = 0; j < 400; ++j) v[static_cast<size_t>(j)] = 1000 + 2 * j;
        v[350] = 0;
        const std::vector<int32_t> before = v;
        proc::removeDips(columnOf(v), r.P, r.Q, 1, 100);
        EXPECT_EQ(v[350], r.at350) << r.Q;
        for (size_t j = 0; j < v.size(); ++j) {
            if (j != 350) {
                EXPECT_EQ(v[j], before[j]) << r.Q << " at " << j;
            }
        }
    }
}

TEST(ProcDips, EventIntervalTouchesOnlyItsRange) {
    Fixture f(1, 10);
    std::vector<int32_t> a(1200, 1000);
    for (int j = 0; j < 1200; ++j)
        if (j % 100 > 40 && j % 100 < 60) a[static_cast<size_t>(j)] = 200;
    f.setSignal({a});
    f.addEvent(0, 4, 300.0 / 600);  // points 300 .. 600
    f.addEvent(0, 3, 600.0 / 600);
    f.addEvent(0, 4, -5);  // a negative time is clamped, never written before the array
    f.addEvent(0, 3, -4);
    f.bind();
    proc::runSlope(f.ctx, f.params);
    for (int j = 0; j < 1200; ++j) {
        const bool inside = j >= 300 && j < 600;
        if (!inside) {
            EXPECT_EQ(f.signal[static_cast<size_t>(j)], a[static_cast<size_t>(j)]) << j;
        }
    }
    EXPECT_GT(f.signal[350], 200);
}
