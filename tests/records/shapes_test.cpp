/*
 * Checks the accessors that view flat record arrays as two-dimensional, return no value for any
 * index out of range, read column-program rows spread over several arrays, cut fixed-width text
 * slots, and gather the same printer settings from six print records.
 */
#include "records/shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "records/printer.h"

namespace tr = tiberlan::records;

// Filling each array with its own flat index shows which element an accessor reads;
// transposed indexes are the likeliest silent fault.
TEST(Shapes, MethodEventsInversionsWidths) {
    auto m = std::make_unique<TYPE_METHOD>();
    std::memset(m.get(), 0, sizeof *m);
    for (int i = 0; i < 500; ++i) {
        m->bProc_TypeEvent[i] = static_cast<std::uint8_t>(i % 251);
        m->dProc_TimeEvent[i] = i;
        m->dProc_ValueEvent[i] = -i;
    }
    for (int i = 0; i < 100; ++i) {
        m->bProc_TypeInvert[i] = static_cast<std::uint8_t>(i);
        m->dProc_TimeInvert[i] = i;
    }
    for (int i = 0; i < 20; ++i) m->dPeak_Width[i] = i;

    // The flat index is event * 10 + detector, so event 7 of detector 3 is element 73 and event 49
    // of detector 9 is element 499. The inversions use the same order with ten per detector, so 2,
    // 9 gives 92.
    EXPECT_EQ(*tr::eventTime(*m, 3, 7), 73.0);  // event 7 of method detector 3
    EXPECT_EQ(*tr::eventValue(*m, 9, 49), -499.0);
    EXPECT_EQ(*tr::eventType(*m, 0, 1), 10);
    EXPECT_EQ(*tr::invertTime(*m, 2, 9), 92.0);
    EXPECT_EQ(*tr::invertType(*m, 9, 0), 9);
    // Peak widths are two per detector, at detector * 2 + k, so 4, 0 is element 8.
    EXPECT_EQ(*tr::peakWidth(*m, 4, 0), 8.0);  // detector-major, unlike the events
    EXPECT_EQ(*tr::peakWidth(*m, 4, 1), 9.0);

    // Valid ranges are detectors 0 to 9, events 0 to 49, inversions 0 to 9 and widths 0 to 1;
    // negative indexes are refused too.
    EXPECT_FALSE(tr::eventTime(*m, 10, 0));
    EXPECT_FALSE(tr::eventTime(*m, 0, 50));
    EXPECT_FALSE(tr::eventTime(*m, -1, 0));
    EXPECT_FALSE(tr::invertTime(*m, 0, 10));
    EXPECT_FALSE(tr::peakWidth(*m, 10, 0));
    EXPECT_FALSE(tr::peakWidth(*m, 0, 2));
}

TEST(Shapes, CalibrationFugacityStatistics) {
    auto g = std::make_unique<TYPE_GROUP_GRAD>();
    auto c = std::make_unique<TYPE_COMP>();
    for (int i = 0; i < 20; ++i) {
        g->dGrad_K2[i] = i;
        g->dGrad_KCor[i] = 100 + i;
    }
    for (int i = 0; i < 32; ++i) c->dFug_Gaz[i] = i;
    // Rows of two: 6, 1 reads element 13, and row 10 is refused. Fugacity rows hold eight, so 2, 5
    // is element 21, and row 4 or column 8 is refused. compStat rows hold four: 3, 1 is element
    // 13.
    EXPECT_EQ(*tr::gradCoef(*g, tr::GradArray::K2, 6, 1), 13.0);
    EXPECT_EQ(*tr::gradCoef(*g, tr::GradArray::KCor, 0, 0), 100.0);
    EXPECT_FALSE(tr::gradCoef(*g, tr::GradArray::K2, 10, 0));
    EXPECT_EQ(*tr::fugacity(*c, 2, 5), 21.0);
    EXPECT_FALSE(tr::fugacity(*c, 4, 0));
    EXPECT_FALSE(tr::fugacity(*c, 0, 8));

    COMP_STATIC s{};
    for (int i = 0; i < 16; ++i) s.dStat[i] = i;
    EXPECT_EQ(*tr::compStat(s, 3, 1), 13.0);
    EXPECT_FALSE(tr::compStat(s, 4, 0));
}

TEST(Shapes, ColumnProgramAcrossArrays) {
    auto m = std::make_unique<TYPE_METHOD>();
    std::memset(m.get(), 0, sizeof *m);
    // Each step is three doubles (temperature, time, rate) at a 24-byte stride, copied into the
    // byte arrays with memcpy.
    auto putStep = [](std::uint8_t* base, int i, double t, double time, double rate) {
        std::memcpy(base + 24 * i, &t, 8);
        std::memcpy(base + 24 * i + 8, &time, 8);
        std::memcpy(base + 24 * i + 16, &rate, 8);
    };
    m->dContr_TempC[3] = 40;
    m->dContr_TempT[3] = 1;
    m->dContr_TempS[3] = 2;
    putStep(m->stTCol6_20, 0, 50, 3, 4);
    putStep(m->stTCol6_20, 15, 65, 5, 6);
    putStep(m->stTCol20_30, 1, 70, 7, 8);
    putStep(m->stTCol20_30, 10, 79, 9, 10);
    putStep(m->stTCol30_34, 4, 99, 11, 12);

    // Row 3 comes from index 3 of the dContr_Temp arrays. Rows 4 to 19 are stTCol6_20 elements 0
    // to 15, rows 20 to 29 are stTCol20_30 elements 1 to 10, and rows 30 to 33 are stTCol30_34
    // elements 1 to 4, so row 33 is element 4. Row 30 is element 1, which was never set.
    auto row = [&](int r) { return *tr::columnProgramRow(*m, r); };
    EXPECT_EQ(row(3).temp, 40);
    EXPECT_EQ(row(4).temp, 50);
    EXPECT_EQ(row(4).rate, 4);
    EXPECT_EQ(row(19).temp, 65);
    EXPECT_EQ(row(20).temp, 70);  // element 0 of the second array is skipped
    EXPECT_EQ(row(29).time, 9);
    EXPECT_EQ(row(33).rate, 12);
    EXPECT_TRUE(row(30).isZero());
    EXPECT_FALSE(tr::columnProgramRow(*m, 34));
    EXPECT_FALSE(tr::columnProgramRow(*m, -1));
    EXPECT_FALSE(tr::tcol6_20(*m, 16));
    EXPECT_FALSE(tr::tcol20_30(*m, 11));
    EXPECT_FALSE(tr::tcol30_34(*m, 5));
}

TEST(Shapes, SlottedTextsStayInTheirSlot) {
    auto h = std::make_unique<INFORM_CHROM>();
    std::memset(h->szCoef_Label, 'A', sizeof h->szCoef_Label);
    std::memcpy(h->szCoef_Label + 31, "k1\0garbage", 10);
    std::memset(h->szChrom_Middle, 0, sizeof h->szChrom_Middle);
    // A full 31-byte slot has no terminator and is returned whole without running into slot 1,
    // while slot 1 stops at its terminator, leaving the bytes after it unread.
    EXPECT_EQ(*tr::coefLabel(*h, 0), std::string(31, 'A'));  // full slot, no terminator
    EXPECT_EQ(*tr::coefLabel(*h, 1), "k1");
    EXPECT_EQ(*tr::coefLabel(*h, 9), std::string(31, 'A'));
    EXPECT_FALSE(tr::coefLabel(*h, 10));
    EXPECT_FALSE(tr::coefLabel(*h, -1));
    EXPECT_EQ(*tr::chromMiddle(*h, 16), "");

    auto r = std::make_unique<INFORM_METROLOG_PRINT>();
    std::memset(r->szChrom_Name, 'N', sizeof r->szChrom_Name);
    EXPECT_EQ(tr::chromName(*r, 17)->size(), 256u);
    EXPECT_FALSE(tr::chromName(*r, 18));
}

TEST(PrinterGroup, SameValuesFromEveryBlock) {
    // The generic lambda sets the same named members in each of the six record types.
    // printerSettings must return those values whichever record it is given.
    auto fill = [](auto& r) {
        std::memset(&r, 0, sizeof r);
        r.iPrint_Index = 3;
        r.bPrint_Orientation = 2;
        r.dmFields = 0x1234;
        r.dmPaperSize = 9;
        r.dmCollate = -7;
    };
    auto check = [](const tr::PrinterSettings& s) {
        EXPECT_EQ(s.index, 3);
        EXPECT_EQ(s.orientation, 2);
        EXPECT_EQ(s.dmFields, 0x1234);
        EXPECT_EQ(s.dmPaperSize, 9);
        EXPECT_EQ(s.dmCollate, -7);
    };
    auto p = std::make_unique<INFORM_PRINT>();
    auto n = std::make_unique<INFORM_NOISE_SLOPE>();
    auto s = std::make_unique<INFORM_STATIC_PRINT>();
    auto r = std::make_unique<INFORM_RTL>();
    auto m = std::make_unique<INFORM_METROLOG_PRINT>();
    auto k = std::make_unique<INFORM_PEAK_PROPERTY_PRINT>();
    fill(*p);
    fill(*n);
    fill(*s);
    fill(*r);
    fill(*m);
    fill(*k);
    p->bPrintSimple = 2;
    check(tr::printerSettings(*p));
    check(tr::printerSettings(*n));
    check(tr::printerSettings(*s));
    check(tr::printerSettings(*r));
    check(tr::printerSettings(*m));
    check(tr::printerSettings(*k));
    // simple is read only where it is shown here: bPrintSimple 2 in INFORM_PRINT gives true, the
    // zeroed noise record gives false, and the metrolog record gives no value at all.
    EXPECT_EQ(tr::printerSettings(*p).simple, true);
    EXPECT_EQ(tr::printerSettings(*n).simple, false);
    EXPECT_FALSE(tr::printerSettings(*m).simple.has_value());
}
