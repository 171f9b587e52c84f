/*
 * Checks the record registry (record sizes and, for each field, its offset, type, element size and
 * shape) against the compiler's own layout table. It then plants values at fixed absolute offsets
 * and requires a read through the compiled struct, a registry read and a registry write to agree
 * byte for byte. The remaining tests cover bounds and type refusals, bool and datetime values,
 * fixed-width text slots, and fields whose registry shape differs from their declared type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layout_table.h"
#include "records/chrom.h"
#include "records/method.h"
#include "records/print.h"
#include "records/registry.h"

namespace tr = tiberlan::records;

TEST(RecordRegistry, MatchesCompiledLayoutForEveryField) {
    // Equal record counts, together with a successful lookup of every table record, mean that no
    // record is missing from either side.
    ASSERT_EQ(tr::allRecords().size(), kLayoutRecordCount);
    for (std::size_t i = 0; i < kLayoutRecordCount; ++i) {
        const LayoutRecord& lr = kLayoutRecords[i];
        const tr::RecordInfo* r = tr::findRecord(lr.name);
        ASSERT_NE(r, nullptr) << lr.name;
        EXPECT_EQ(r->size, lr.size) << lr.name;
        EXPECT_EQ(r->fields.size(), lr.fields) << lr.name;
    }
    for (std::size_t i = 0; i < kLayoutRowCount; ++i) {
        const LayoutRow& row = kLayoutRows[i];
        const tr::FieldInfo* f = tr::findField(row.record, row.field);
        ASSERT_NE(f, nullptr) << row.record << "." << row.field;
        EXPECT_EQ(f->offset, row.offset) << row.record << "." << row.field;
        EXPECT_EQ(f->size, row.size) << row.record << "." << row.field;
        // The field size must equal the element size times the product of the declared dimensions.
        EXPECT_EQ(f->size, f->elemSize * f->dims.count()) << row.record << "." << row.field;
        // The real shape covers the same bytes as the declaration.
        const std::size_t shapeBytes = f->type == tr::ElemType::record
                                           ? f->size
                                           : tr::elemTypeSize(f->shapeType) * f->shape.count();
        EXPECT_EQ(shapeBytes, f->size) << row.record << "." << row.field;
    }
}

TEST(RecordRegistry, RecordTotalsAndBoolsAreBytes) {
    EXPECT_EQ(tr::findRecord("INFORM_CHROM")->fields.size(), 311u);
    EXPECT_EQ(tr::findRecord("TYPE_METHOD")->fields.size(), 477u);
    const tr::FieldInfo* f = tr::findField("INFORM_CHROM", "bOut_Static");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, tr::ElemType::bool8);
    EXPECT_EQ(f->elemSize, 1u);
    EXPECT_EQ(tr::findField("INFORM_CHROM", "dtDateTimeEnd")->type, tr::ElemType::datetime);
    EXPECT_EQ(tr::findField("NO_SUCH", "x"), nullptr);
    EXPECT_EQ(tr::findField("INFORM_CHROM", "noSuchField"), nullptr);
}

namespace {

// The raw storage type that putRaw uses to plant a value without going through the registry.
enum class Kind { u8, u16, i16, i32, f32, f64 };

// index is the element index passed to the registry, while offset already includes that element.
// direct reads the same value through the compiled struct, independently of the registry.
struct Golden {
    const char* record;
    const char* path;  // for the registry
    std::size_t index;
    std::size_t offset;  // absolute, from the record tables
    Kind kind;
    double value;
    std::function<double(const std::vector<std::uint8_t>&)> direct;
};

// Writes v, converted to the chosen type, at off in host byte order. Taking &b.at(off + n - 1) and
// stepping back n - 1 bytes makes at() check that the last byte is inside the buffer before memcpy
// writes from the first, so a too-large offset throws std::out_of_range instead of writing past
// the end. An i32 at 1887, for example, checks byte 1890.
void putRaw(std::vector<std::uint8_t>& b, std::size_t off, Kind k, double v) {
    switch (k) {
        case Kind::u8:
            b.at(off) = static_cast<std::uint8_t>(v);
            break;
        case Kind::u16: {
            auto x = static_cast<std::uint16_t>(v);
            std::memcpy(&b.at(off + 1) - 1, &x, 2);
        } break;
        case Kind::i16: {
            auto x = static_cast<std::int16_t>(v);
            std::memcpy(&b.at(off + 1) - 1, &x, 2);
        } break;
        case Kind::i32: {
            auto x = static_cast<std::int32_t>(v);
            std::memcpy(&b.at(off + 3) - 3, &x, 4);
        } break;
        case Kind::f32: {
            auto x = static_cast<float>(v);
            std::memcpy(&b.at(off + 3) - 3, &x, 4);
        } break;
        case Kind::f64:
            std::memcpy(&b.at(off + 7) - 7, &v, 8);
            break;
    }
}

// Copies the first sizeof(T) bytes into a new struct, so the buffer must be at least that long.
// The buffers here are sized by the registry, whose sizes the first test ties to the compiled
// records.
template <class T>
std::unique_ptr<T> load(const std::vector<std::uint8_t>& b) {
    auto r = std::make_unique<T>();
    std::memcpy(r.get(), b.data(), sizeof(T));
    return r;
}

// Builds a lambda that loads REC from the bytes and returns EXPR as a double, with no registry
// involved.
#define DIRECT(REC, EXPR) \
    [](const std::vector<std::uint8_t>& b) { return static_cast<double>(load<REC>(b)->EXPR); }

// For entries with a non-zero index, the registry's field offset plus index times the element size
// must land on offset, which the test checks. Entries whose path names an array element, such as
// stTabGraph[9], carry index 0 because the element is already in the path.
const Golden kGolden[] = {
    {"INFORM_CHROM", "bChrom_Version", 0, 0, Kind::u8, 14, DIRECT(INFORM_CHROM, bChrom_Version)},
    {"INFORM_CHROM", "iChrom_NP", 9, 1887, Kind::i32, -123456, DIRECT(INFORM_CHROM, iChrom_NP[9])},
    {"INFORM_CHROM", "stTabGraph[9].iNumPoints", 0, 8108, Kind::i32, 1001,
     DIRECT(INFORM_CHROM, stTabGraph[9].iNumPoints)},
    {"INFORM_CHROM", "stTabGraph[9].dAxisY_Inc", 0, 4252 + 9 * 386 + 367, Kind::f64, 0.125,
     DIRECT(INFORM_CHROM, stTabGraph[9].dAxisY_Inc)},
    {"INFORM_CHROM", "stZoom_DetCoefs.YCoefAdd", 10, 8455, Kind::f64, -2.5e-7,
     DIRECT(INFORM_CHROM, stZoom_DetCoefs.YCoefAdd[10])},
    {"INFORM_CHROM", "dtDateTimeEnd", 0, 12220, Kind::f64, 45000.5,
     DIRECT(INFORM_CHROM, dtDateTimeEnd)},
    {"INFORM_CHROM", "bFlag_GasReg5", 0, 12180, Kind::u8, 2, DIRECT(INFORM_CHROM, bFlag_GasReg5)},
    {"INFORM_CHROM", "stInformOrbixAdd15.bFlag_GasReg5", 0, 12246, Kind::u8, 7,
     DIRECT(INFORM_CHROM, stInformOrbixAdd15.bFlag_GasReg5)},
    {"INFORM_CHROM", "stInformOrbixAdd15.bFlag_RegPress3", 0, 12247, Kind::u8, 9,
     DIRECT(INFORM_CHROM, stInformOrbixAdd15.bFlag_RegPress3)},
    {"INFORM_CHROM", "stInformFGC.wVer_PZU", 0, 8916 + 1, Kind::u16, 0xBEEF,
     DIRECT(INFORM_CHROM, stInformFGC.wVer_PZU)},
    {"INFORM_CHROM", "fChrom_Acp", 0, 88, Kind::f32, 12.5, DIRECT(INFORM_CHROM, fChrom_Acp)},
    {"INFORM_CHROM", "bModuleADC_TCD", 0, 12273, Kind::u8, 255,
     DIRECT(INFORM_CHROM, bModuleADC_TCD)},
    {"INFORM_PEAK", "wGroup1", 0, 181, Kind::u16, 65535, DIRECT(INFORM_PEAK, wGroup1)},
    {"COMP_STATIC", "dStat", 15, 120, Kind::f64, 3.75, DIRECT(COMP_STATIC, dStat[15])},
    {"TAB_GRAPH_POINT", "y", 0, 8, Kind::f64, -1.5, DIRECT(TAB_GRAPH_POINT, y)},
    {"TYPE_METHOD", "bFlag_TimePressSec", 0, 19101, Kind::u8, 1,
     DIRECT(TYPE_METHOD, bFlag_TimePressSec)},
    {"TYPE_METHOD", "dProc_ValueEvent", 499, 10349, Kind::f64, 99.25,
     DIRECT(TYPE_METHOD, dProc_ValueEvent[499])},
    {"TYPE_METHOD", "iProc_NumInvert", 9, 16226 + 36, Kind::i32, 11,
     DIRECT(TYPE_METHOD, iProc_NumInvert[9])},
    {"TYPE_COMP", "dFug_Gaz", 31, 465 + 31 * 8, Kind::f64, 0.5, DIRECT(TYPE_COMP, dFug_Gaz[31])},
    {"TYPE_COMP_GRAD", "dGrad_KCor", 19, 1794 + 19 * 8, Kind::f64, 7.0,
     DIRECT(TYPE_COMP_GRAD, dGrad_KCor[19])},
    {"TYPE_GROUP", "dFug_Gaz", 0, 417, Kind::f64, 1.25, DIRECT(TYPE_GROUP, dFug_Gaz[0])},
    {"INFORM_PRINT", "iPrint_Version", 0, 0, Kind::i32, 16, DIRECT(INFORM_PRINT, iPrint_Version)},
    {"INFORM_PRINT", "dmCollate", 0, 1302, Kind::i16, -2, DIRECT(INFORM_PRINT, dmCollate)},
    {"INFORM_NOISE_SLOPE", "dmCollate", 0, 324, Kind::i16, 3,
     DIRECT(INFORM_NOISE_SLOPE, dmCollate)},
    {"INFORM_STATIC_PRINT", "dmCollate", 0, 2497, Kind::i16, 4,
     DIRECT(INFORM_STATIC_PRINT, dmCollate)},
    {"INFORM_RTL", "dmCollate", 0, 739, Kind::i16, 5, DIRECT(INFORM_RTL, dmCollate)},
    {"INFORM_METROLOG_PRINT", "dmCollate", 0, 4833, Kind::i16, 6,
     DIRECT(INFORM_METROLOG_PRINT, dmCollate)},
    {"INFORM_METROLOG_PRINT", "iNum_Comp", 0, 4796, Kind::i32, 1200,
     DIRECT(INFORM_METROLOG_PRINT, iNum_Comp)},
    {"INFORM_PEAK_PROPERTY_PRINT", "dmCollate", 0, 485, Kind::i16, 7,
     DIRECT(INFORM_PEAK_PROPERTY_PRINT, dmCollate)},
    {"TYPE_GRAD", "iMax_Grad", 0, 591, Kind::i32, 3, DIRECT(TYPE_GRAD, iMax_Grad)},
    {"TYPE_PACKET", "iMax_Method", 0, 594, Kind::i32, 150, DIRECT(TYPE_PACKET, iMax_Method)},
    {"TYPE_PASSPORT", "iMax_Passport", 0, 450, Kind::i32, 2, DIRECT(TYPE_PASSPORT, iMax_Passport)},
    {"CONVERGENCE_ROW", "dConv", 0, 51, Kind::f64, -1, DIRECT(CONVERGENCE_ROW, dConv)},
    {"PACKET_ENTRY", "dtMet_Time", 0, 3530, Kind::f64, 0.75, DIRECT(PACKET_ENTRY, dtMet_Time)},
    {"PACKET_ENTRY", "bMet_TimeDay", 0, 3540, Kind::u8, 31, DIRECT(PACKET_ENTRY, bMet_TimeDay)},
};

}  // namespace

TEST(RecordLayout, SentinelsAtFarOffsetsReadBackByName) {
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(std::string(g.record) + "." + g.path);
        const tr::RecordInfo* rec = tr::findRecord(g.record);
        ASSERT_NE(rec, nullptr);
        // Every other byte is 0xA5, so a read that strays off the planted bytes picks up a wrong
        // value instead of a lucky zero.
        std::vector<std::uint8_t> buf(rec->size, 0xA5);
        putRaw(buf, g.offset, g.kind, g.value);
        // The direct struct read first confirms that the table offset matches the compiler, before
        // the registry is judged against it.
        EXPECT_EQ(g.direct(buf), g.value);

        const auto ref = tr::resolve(g.record, g.path);
        ASSERT_TRUE(ref.has_value());
        // For iChrom_NP, element 9 with 4-byte elements at 1887 puts the field itself at 1887 - 36
        // = 1851.
        EXPECT_EQ(ref->offset + g.index * tr::elemTypeSize(ref->field->shapeType), g.offset);
        const auto v = tr::readReal(buf, *ref, g.index);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, g.value);
        // The registry write lands on the same bytes.
        std::vector<std::uint8_t> out(rec->size, 0xA5);
        // Integer kinds go through writeInt as int64 and floating kinds through writeReal. Since
        // the result must equal buf exactly, the write may touch no byte outside its element.
        const bool isInt = g.kind != Kind::f32 && g.kind != Kind::f64;
        ASSERT_TRUE(isInt ? tr::writeInt(out, *ref, static_cast<std::int64_t>(g.value), g.index)
                          : tr::writeReal(out, *ref, g.value, g.index));
        EXPECT_EQ(out, buf);
    }
}

TEST(RecordRegistry, ReadsAreBoundsChecked) {
    std::vector<std::uint8_t> buf(sizeof(INFORM_CHROM), 0);
    const auto np = tr::resolve("INFORM_CHROM", "iChrom_NP");
    ASSERT_TRUE(np);
    EXPECT_TRUE(tr::readInt(buf, *np, 9));
    // iChrom_NP has ten elements, so index 10 is refused.
    EXPECT_FALSE(tr::readInt(buf, *np, 10));
    // A header stored shorter than the field: nothing to read.
    EXPECT_FALSE(tr::readInt(tr::Bytes(buf.data(), 1890), *np, 9));
    EXPECT_TRUE(tr::readInt(tr::Bytes(buf.data(), 1891), *np, 9));
    // Type mismatches.
    EXPECT_FALSE(tr::readInt(buf, "INFORM_CHROM", "dOne_MV"));
    EXPECT_FALSE(tr::readTextBytes(buf, "INFORM_CHROM", "dOne_MV"));
    EXPECT_FALSE(tr::readReal(buf, "INFORM_CHROM", "szNameChrom"));
    // Unknown or malformed paths.
    EXPECT_FALSE(tr::resolve("INFORM_CHROM", "stTabGraph[10].iNumPoints"));
    EXPECT_FALSE(tr::resolve("INFORM_CHROM", "stTabGraph.iNumPoints"));
    EXPECT_FALSE(tr::resolve("INFORM_CHROM", "stTabGraph[x].iNumPoints"));
    EXPECT_FALSE(tr::resolve("INFORM_CHROM", "iChrom_NP[3]"));
    EXPECT_FALSE(tr::resolve("INFORM_CHROM", "stInformOrbix.nothing"));
    // Out-of-range integer writes are refused and change nothing.
    EXPECT_FALSE(tr::writeInt(buf, "INFORM_CHROM", "bChrom_Version", 256));
    EXPECT_FALSE(tr::writeInt(buf, "INFORM_CHROM", "iChrom_Ident", 1ll << 31));
    EXPECT_EQ(buf, std::vector<std::uint8_t>(sizeof(INFORM_CHROM), 0));
}

TEST(RecordRegistry, BoolAndDateTimeValues) {
    std::vector<std::uint8_t> buf(sizeof(INFORM_CHROM), 0);
    buf[offsetof(INFORM_CHROM, bOut_Static)] = 2;  // any non-zero byte is true
    const auto v = tr::readValue(buf, *tr::resolve("INFORM_CHROM", "bOut_Static"));
    ASSERT_TRUE(std::holds_alternative<std::int64_t>(v));
    // The raw byte comes back as 2, not normalised to 1.
    EXPECT_EQ(std::get<std::int64_t>(v), 2);
    ASSERT_TRUE(tr::writeReal(buf, "INFORM_CHROM", "dtDateTime", 45000.5));
    const auto dt = tr::readValue(buf, *tr::resolve("INFORM_CHROM", "dtDateTime"));
    ASSERT_TRUE(std::holds_alternative<double>(dt));
    EXPECT_EQ(std::get<double>(dt), 45000.5);
}

TEST(RecordRegistry, TextsAndShapes) {
    // Filled with 'X' so that a missing terminator or an overrun would show in the reads.
    std::vector<std::uint8_t> buf(sizeof(INFORM_CHROM), 'X');
    // szTime is 9 bytes: a full field has no terminator and must not run into szDate.
    ASSERT_TRUE(tr::writeTextBytes(buf, "INFORM_CHROM", "szTime", "12:34:56Z"));
    EXPECT_EQ(*tr::readTextBytes(buf, "INFORM_CHROM", "szTime"), "12:34:56Z");
    ASSERT_TRUE(tr::writeTextBytes(buf, "INFORM_CHROM", "szTime", "too long for nine bytes"));
    // An overlong text still succeeds, cut to the field's nine bytes.
    EXPECT_EQ(*tr::readTextBytes(buf, "INFORM_CHROM", "szTime"), "too long ");
    ASSERT_TRUE(tr::writeTextBytes(buf, "INFORM_CHROM", "szTime", "1:2"));
    // The writer ends the shorter text with a terminator, so the old bytes after it are not read
    // back.
    EXPECT_EQ(*tr::readTextBytes(buf, "INFORM_CHROM", "szTime"), "1:2");

    const tr::FieldInfo* labels = tr::findField("INFORM_CHROM", "szCoef_Label");
    EXPECT_EQ(tr::elementCount(*labels), 10u);
    // szCoef_Label is ten slots of 31 bytes each; slot 10 is refused below.
    EXPECT_EQ(tr::textSlotWidth(*labels), 31u);
    ASSERT_TRUE(tr::writeTextBytes(buf, "INFORM_CHROM", "szCoef_Label", std::string(31, 'L'), 9));
    EXPECT_EQ(*tr::readTextBytes(buf, "INFORM_CHROM", "szCoef_Label", 9), std::string(31, 'L'));
    EXPECT_FALSE(tr::readTextBytes(buf, "INFORM_CHROM", "szCoef_Label", 10));

    const tr::FieldInfo* names = tr::findField("INFORM_METROLOG_PRINT", "szChrom_Name");
    // szChrom_Name is declared with two dimensions and read as 18 slots of 256 bytes.
    EXPECT_EQ(names->dims.rank, 2);
    EXPECT_EQ(tr::elementCount(*names), 18u);
    EXPECT_EQ(tr::textSlotWidth(*names), 256u);

    const tr::FieldInfo* ev = tr::findField("TYPE_METHOD", "dProc_TimeEvent");
    EXPECT_EQ(ev->shape.rank, 2);
    EXPECT_EQ(ev->shape.n[0], 50u);
    EXPECT_EQ(ev->shape.n[1], 10u);

    // Temperature steps are declared as bytes and read as doubles in the registry.
    const tr::FieldInfo* t = tr::findField("TYPE_METHOD", "stTCol20_30");
    EXPECT_EQ(t->type, tr::ElemType::u8);
    EXPECT_EQ(t->shapeType, tr::ElemType::f64);
    EXPECT_EQ(tr::elementCount(*t), 33u);
    std::vector<std::uint8_t> m(sizeof(TYPE_METHOD), 0);
    // Each step is three doubles, so the first value of step 10 is element 3 * 10 + 0 = 30, at
    // byte 30 * 8 = 240 of the field, which the raw read confirms.
    ASSERT_TRUE(tr::writeReal(m, "TYPE_METHOD", "stTCol20_30", 180.0, 3 * 10 + 0));
    EXPECT_EQ(*tr::readReal(m, "TYPE_METHOD", "stTCol20_30", 30), 180.0);
    double raw;
    std::memcpy(&raw, m.data() + offsetof(TYPE_METHOD, stTCol20_30) + 240, 8);
    EXPECT_EQ(raw, 180.0);
}
