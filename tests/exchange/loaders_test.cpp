// The report-block loaders: records, header-plus-list blocks, pictures and the protocol.
#include <cstring>

#include "exchange/block_loaders.h"
#include "job_fixture.h"

using namespace fixtures;
namespace ex = tiberlan::exchange;

namespace {

// A header-plus-list block: the header stored in `headerLen` bytes (padded with 0xEE), then
// `count` elements, each `elemLen` bytes of the value i + 1 (so element i is recognisable).
template <class H>
Bytes listBlock(H head, int headerLen, int elements, int elemLen) {
    Bytes out(static_cast<std::size_t>(headerLen), 0xEE);
    std::memcpy(out.data(), &head, std::min<std::size_t>(sizeof(H), headerLen));
    for (int i = 0; i < elements; ++i) out.insert(out.end(), elemLen, std::uint8_t(i + 1));
    return out;
}

TYPE_GRAD gradHeader(int headerLen, int elemLen, int count) {
    TYPE_GRAD g{};
    g.iLong_Grad = headerLen;
    g.iLong_Grad_One = elemLen;
    g.iMax_Grad = count;
    return g;
}

}  // namespace

class Loaders : public JobTest {
  protected:
    // Publishes one block under a fresh handle for the data module.
    Workstation& publish(TMMFFileType kind, const Bytes& bytes) {
        ws = std::make_unique<Workstation>(freshHandle());
        EXPECT_TRUE(ws->put(kind, bytes));
        EXPECT_TRUE(ws->publish());
        dm->MainHandle = ws->w.MainHandle;
        return *ws;
    }
    std::unique_ptr<Workstation> ws;
};

TEST_F(Loaders, CalibrationElementsOfEveryStoredLength) {
    struct Case {
        int headerLen, elemLen, announced, present;
        int storedHeader;  // bytes of header in the block
        std::size_t kept;
        bool message;
    } cases[] = {
        {626, 68, 3, 3, 626, 3, false},          // as written today
        {626, 60, 2, 2, 626, 2, false},          // older, shorter elements: zero tail
        {626, 80, 2, 2, 626, 2, false},          // newer, longer elements: the rest skipped
        {700, 68, 2, 2, 700, 2, false},          // longer header: elements start at 700
        {626, 68, 0, 0, 626, 0, false},          // no elements
        {626, 68, 1000000000, 2, 626, 0, true},  // far more than a calibration holds: refused
        {626, 68, 5, 2, 626, 2, true},           // more than the block holds: what is there
        {626, 0, 2, 2, 626, 0, true},            // an element length that cannot be
        {10, 68, 2, 2, 626, 0, true},            // a header shorter than its own prefix
        {5000, 68, 0, 0, 626, 0, true},          // a header beyond the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.headerLen) + "/" + std::to_string(c.elemLen) + "/" +
                     std::to_string(c.announced));
        sink.requests.clear();
        dm->GradOne.assign(7, TYPE_GRAD_ONE{});
        publish(mmf_GRAD, listBlock(gradHeader(c.headerLen, c.elemLen, c.announced), c.storedHeader,
                                    c.present, std::max(c.elemLen, 1)));
        EXPECT_TRUE(ex::LoadGrad(*dm));
        ASSERT_EQ(dm->GradOne.size(), c.kept);
        EXPECT_EQ(val(dm->Grad.iMax_Grad), static_cast<std::int32_t>(c.kept));
        EXPECT_EQ(sink.requests.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages()[0], "Error of transfer of calibration");
        }
        for (std::size_t i = 0; i < c.kept; ++i) {
            Bytes e(sizeof(TYPE_GRAD_ONE));
            std::memcpy(e.data(), &dm->GradOne[i], e.size());
            const int fromBlock = std::min<int>(c.elemLen, sizeof(TYPE_GRAD_ONE));
            for (int b = 0; b < static_cast<int>(e.size()); ++b)
                ASSERT_EQ(e[b], b < fromBlock ? std::uint8_t(i + 1) : 0) << "element " << i;
        }
        EXPECT_EQ(val(ws->readBack().GradReady), 0);
    }
}

TEST_F(Loaders, PacketsAndPassportsAreCutToWhatTheTablesHold) {
    TYPE_PACKET p{};
    p.iLong_Packet = sizeof p;
    p.iLong_Packet_One = sizeof(PACKET_ENTRY);
    p.iMax_Method = 150;
    publish(mmf_PACKET, listBlock(p, sizeof p, 150, sizeof(PACKET_ENTRY)));
    EXPECT_TRUE(ex::LoadPackets(*dm));
    EXPECT_EQ(dm->PacketCount, 101);
    EXPECT_EQ(val(dm->Packet.iMax_Method), 101);
    EXPECT_EQ(val((*dm->PACKETS)[100].iMet_Repeat & 0xFF), 101);
    EXPECT_TRUE(sink.requests.empty());

    TYPE_PASSPORT pp{};
    pp.iLong_Passport = sizeof pp;
    pp.iLong_Passport_One = sizeof(TYPE_PASSPORT_ONE);
    pp.iMax_Passport = -3;
    publish(mmf_PASPORT_PROBE, listBlock(pp, sizeof pp, 0, 1));
    EXPECT_TRUE(ex::LoadPasportProbe(*dm));
    EXPECT_TRUE(dm->PasportProbeOne.empty());
    EXPECT_EQ(val(dm->PasportProbe.iMax_Passport), 0);

    pp.iMax_Passport = 4;  // the block ends in the middle of the third
    Bytes cut = listBlock(pp, sizeof pp, 2, sizeof(TYPE_PASSPORT_ONE));
    cut.insert(cut.end(), 100, 9);
    publish(mmf_PASPORT_PROBE, cut);
    EXPECT_TRUE(ex::LoadPasportProbe(*dm));
    ASSERT_EQ(dm->PasportProbeOne.size(), 3u);
    EXPECT_EQ(val(dm->PasportProbeOne[2].iNumVial & 0xFF), 9);
    EXPECT_EQ(val(dm->PasportProbeOne[2].dtDateTimeProba), 0.0);  // beyond the block: zero
    EXPECT_EQ(messages().value(0), "Error of transfer of sample pasport");
}

TEST_F(Loaders, FixedRecordsNeedTheirWholeSize) {
    publish(mmf_PEAK, Bytes(486, 1));
    EXPECT_FALSE(ex::LoadPeak(*dm));
    publish(mmf_PEAK, Bytes(487, 2));
    EXPECT_TRUE(ex::LoadPeak(*dm));
    EXPECT_EQ(val(dm->PeakProperty.szNameFile[0]), 2);

    INFORM_METROLOG_PRINT shod{};
    shod.iNum_Chrom = 25;
    shod.iNum_Comp = 3;
    Bytes block = bytesOf(shod);
    publish(mmf_SHOD, block);  // rows announced, none there
    EXPECT_FALSE(ex::LoadSHOD(*dm));
    EXPECT_EQ(val(ws->readBack().ShodReady), 1);  // refused: still the workstation's
    for (int i = 0; i < 3; ++i) block.insert(block.end(), 59, std::uint8_t('a' + i));
    publish(mmf_SHOD, block);
    EXPECT_TRUE(ex::LoadSHOD(*dm));
    EXPECT_EQ(dm->ShodCount, 3);
    EXPECT_EQ(val(dm->SHOD.iNum_Chrom), 18);
    EXPECT_EQ(val((*dm->ShodData)[2].szComp_Name[0]), 'c');

    shod.iNum_Comp = 1200;
    block = bytesOf(shod);
    block.insert(block.end(), 1200 * 59, 'z');
    publish(mmf_SHOD, block);
    EXPECT_TRUE(ex::LoadSHOD(*dm));
    EXPECT_EQ(dm->ShodCount, 1000);
    EXPECT_EQ(val(dm->SHOD.iNum_Comp), 1000);
}

TEST_F(Loaders, SingleRecordsTakeAtMostTheirSize) {
    // A block larger than the record: the record is filled, nothing beyond it.
    Bytes big(5000, 0x41);
    publish(mmf_RTL, big);
    EXPECT_TRUE(ex::LoadRTL(*dm));
    EXPECT_EQ(val(dm->RTL.bPressure_PSI), 0x41);

    // A block shorter than the record: the rest keeps what it held.
    dm->Noise.dLimit_Coef = 2.5;
    publish(mmf_NOISE, Bytes(100, 0));
    EXPECT_TRUE(ex::LoadNoise(*dm));
    EXPECT_EQ(val(dm->Noise.dLimit_Coef), 2.5);

    // Print settings: the configuration's size says more than the block holds.
    ws = std::make_unique<Workstation>(freshHandle());
    ASSERT_TRUE(ws->put(mmf_PRINTINFO, printSettings(16)));
    ws->w.Config.PrintInfoFileSize = 1 << 30;
    ASSERT_TRUE(ws->publish());
    dm->MainHandle = ws->w.MainHandle;
    EXPECT_TRUE(ex::LoadPrintInfo(*dm));
    EXPECT_EQ(val(dm->PrintInfo.iPrint_Version), 16);
    EXPECT_EQ(val(dm->PrintInfo.iPrint_Index), -1);
}

TEST_F(Loaders, PicturesThatDoNotDecodeKeepTheirSlotAndTheWalkEnds) {
    Bytes broken = bmp(4, 4, Qt::green);
    std::memset(broken.data() + 14, 0xFF, 40);  // header intact, picture header garbage
    const Bytes block = concat({bmp(5, 3, Qt::red), broken, bmp(7, 2, Qt::blue), Bytes(30, 0)});
    publish(mmf_BITMAPGRAD_COMPS, block);
    EXPECT_TRUE(ex::LoadGradBitmapsCompMemory(*dm));
    ASSERT_EQ(dm->CompGradBitmapList.size(), 3u);
    EXPECT_EQ(dm->CompGradBitmapList[0].size(), QSize(5, 3));
    EXPECT_TRUE(dm->CompGradBitmapList[1].isNull());
    EXPECT_EQ(dm->CompGradBitmapList[2].size(), QSize(7, 2));

    // A file size of 0 or beyond the block cannot be walked past: the rest is taken as that
    // one picture and the walk stops.
    Bytes liar = bmp(3, 3, Qt::black);
    const std::uint32_t huge = 0xFFFFFFF0u, zero = 0;
    std::memcpy(liar.data() + 2, &huge, 4);
    EXPECT_EQ(ex::decodeBitmapSequence(concat({liar, bmp(2, 2, Qt::red)})).size(), 1u);
    std::memcpy(liar.data() + 2, &zero, 4);
    EXPECT_EQ(ex::decodeBitmapSequence(concat({liar, bmp(2, 2, Qt::red)})).size(), 1u);

    // RTL: two pictures, the third keeps what it was.
    publish(mmf_BITMAP_RTL, concat({bmp(1, 1, Qt::red), bmp(2, 2, Qt::red)}));
    EXPECT_TRUE(ex::LoadRTLBitmaps(*dm));
    EXPECT_EQ(dm->RTLBitmap2.size(), QSize(2, 2));
    EXPECT_TRUE(dm->RTLBitmap3.isNull());
    dm->MainHandle = freshHandle();  // no block at all: still true
    EXPECT_TRUE(ex::LoadRTLBitmaps(*dm));

}

// A BMP header of `w` x `h` pixels, 8 bits with a grey palette of `colours`, run-length coded
// with nothing but the end mark: a few bytes that decode to w * h bytes (64 with two colours).
Bytes emptyRle8Bmp(std::int32_t w, std::int32_t h, int colours = 256) {
    const std::size_t palette = 4 * static_cast<std::size_t>(colours);
    Bytes b(14 + 40 + palette + 2, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, static_cast<std::uint32_t>(14 + 40 + palette));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 8);
    put32(30, 1);  // BI_RLE8
    put32(34, 2);
    put32(46, static_cast<std::uint32_t>(colours));
    for (int i = 0; i < colours; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = std::uint8_t(i * 255 / std::max(1, colours - 1));
    b[b.size() - 2] = 0;
    b[b.size() - 1] = 1;  // end of bitmap
    return b;
}

// Blocks a broken or hostile workstation could hand over: each is refused or cut without asking
// for memory its stored sizes claim, the job goes on, and the block is acknowledged only when it
// was taken.
TEST_F(Loaders, HostileBlocks) {
    const QString pictureWarning =
        "The chromatogram picture cannot be read: the report is printed without it";
    // A 4 MB passport whose elements are one byte long: four million samples of 603 bytes each
    // would be 2.4 GB.
    {
        TYPE_PASSPORT pp{};
        pp.iLong_Passport = sizeof pp;
        pp.iLong_Passport_One = 1;
        pp.iMax_Passport = 4 * 1024 * 1024;
        publish(mmf_PASPORT_PROBE, listBlock(pp, sizeof pp, 4 * 1024 * 1024, 1));
        EXPECT_TRUE(ex::LoadPasportProbe(*dm));
        EXPECT_TRUE(dm->PasportProbeOne.empty());
        EXPECT_EQ(messages().value(0), "Error of transfer of sample pasport");
        sink.requests.clear();
    }
    // Calibrations: more rows than the table holds, and a count of 2^31 - 1.
    for (const std::int32_t count : {1001, 2147483647}) {
        SCOPED_TRACE(count);
        publish(mmf_GRAD, listBlock(gradHeader(sizeof(TYPE_GRAD), 1, count), sizeof(TYPE_GRAD),
                                    std::min(count, 2000), 1));
        EXPECT_TRUE(ex::LoadGrad(*dm));
        EXPECT_TRUE(dm->GradOne.empty());
        EXPECT_EQ(val(dm->Grad.iMax_Grad), 0);
        EXPECT_EQ(messages().value(0), "Error of transfer of calibration");
        sink.requests.clear();
    }
    // Peak property and convergence blocks too short to be taken stay the workstation's.
    publish(mmf_PEAK, Bytes(100, 1));
    EXPECT_FALSE(ex::LoadPeak(*dm));
    EXPECT_EQ(val(ws->readBack().PeakReady), 1);
    publish(mmf_PEAK, Bytes(487, 1));
    EXPECT_TRUE(ex::LoadPeak(*dm));
    EXPECT_EQ(val(ws->readBack().PeakReady), 0);
    publish(mmf_SHOD, Bytes(4000, 0));
    EXPECT_FALSE(ex::LoadSHOD(*dm));
    EXPECT_EQ(val(ws->readBack().ShodReady), 1);

    // Pictures that do not decode: the report goes on without one, with a warning.
    for (const Bytes& picture : {Bytes{}, Bytes(100, 0x42)}) {
        SCOPED_TRACE(picture.size());
        dm->ReportBitmap = QImage(2, 2, QImage::Format_RGB32);
        publish(mmf_BITMAP, picture);
        EXPECT_TRUE(ex::LoadBitmapMemory(*dm));
        EXPECT_TRUE(dm->ReportBitmap.isNull());
        EXPECT_EQ(val(ws->readBack().BitmapReady), 0);
        EXPECT_EQ(messages().value(0), pictureWarning);
        sink.requests.clear();
    }
    // A long picture above Qt's default allocation limit (128 MB) is within the largest a block
    // may carry; one beyond 16384 x 16384 x 4 bytes is not.
    publish(mmf_BITMAP, emptyRle8Bmp(16384, 8400));
    EXPECT_TRUE(ex::LoadBitmapMemory(*dm));
    EXPECT_EQ(dm->ReportBitmap.size(), QSize(16384, 8400));
    EXPECT_TRUE(sink.requests.empty());
    dm->ReportBitmap = QImage();
    publish(mmf_BITMAP, emptyRle8Bmp(32768, 40000));
    EXPECT_TRUE(ex::LoadBitmapMemory(*dm));
    EXPECT_TRUE(dm->ReportBitmap.isNull());
    EXPECT_EQ(messages().value(0), "A picture is too large and was left out of the report");
}

TEST_F(Loaders, ProtocolIsAcknowledgedBeforeItIsShown) {
    TBenzinProtocol rec{};
    rec.TempAir = 21.5;
    rec.Density_20_C = 0.745;
    rec.Fractional_Composition_Error = 3;
    ws = std::make_unique<Workstation>(freshHandle());
    ASSERT_TRUE(ws->put(mmf_PROTOCOL, bytesOf(rec)));
    ws->w.Config.ProtocolSize = 100;  // ends inside the last fraction: from it on, nothing was sent
    ws->w.Config.ProtocolType = 1;
    ASSERT_TRUE(ws->publish());
    dm->MainHandle = ws->w.MainHandle;
    dm->BenzinResult.Density_20_C = 9;
    reports.onShow = [&] { EXPECT_EQ(val(ws->readBack().ProtocolReady), 0); };
    TComStrEncode job;
    EXPECT_TRUE(ex::LoadProtocol(*dm, reports, job));
    EXPECT_EQ(reports.calls, std::vector<std::string>{"ShowBenzinProtolReport"});
    EXPECT_EQ(val(dm->BenzinResult.TempAir), 21.5);
    EXPECT_EQ(val(dm->BenzinResult.Fractional_Composition[3]), 0.0);
    // Values the block did not carry are no measurement: they print empty, never as 0.
    EXPECT_TRUE(std::isnan(val(dm->BenzinResult.Fractional_Composition[4])));
    EXPECT_TRUE(std::isnan(val(dm->BenzinResult.Fractional_Composition_Error)));
    EXPECT_TRUE(std::isnan(val(dm->BenzinResult.Density_20_C)));
    EXPECT_TRUE(std::isnan(val(dm->BenzinResult.Density_20_C_Error)));

    reports.calls.clear();
    ws->w.Config.ProtocolType = 2;
    ASSERT_TRUE(ws->w.WriteConfig());
    EXPECT_TRUE(ex::LoadProtocol(*dm, reports, job));
    EXPECT_TRUE(reports.calls.empty());
    EXPECT_TRUE(sink.requests.empty());
}


TEST_F(Loaders, PicturesOfAJobShareOnePixelBudget) {
    ex::ResetPictureBudget();
    const auto tooLarge = [&] {
        int n = 0;
        for (const QString& t : messages()) n += t.contains("too large") ? 1 : 0;
        return n;
    };
    // Eight pictures of 16384 x 16384 in 512 bytes: the first spends the job's budget, the
    // others are not decoded; the user is told once, and every slot stays so that the rows keep
    // their pictures.
    Bytes hostile;
    for (int i = 0; i < 8; ++i) {
        const Bytes one = emptyRle8Bmp(16384, 16384, 2);
        hostile.insert(hostile.end(), one.begin(), one.end());
    }
    ASSERT_EQ(hostile.size(), 512u);
    publish(mmf_BITMAPGRAD_COMPS, hostile);
    EXPECT_TRUE(ex::LoadGradBitmapsCompMemory(*dm));
    ASSERT_EQ(dm->CompGradBitmapList.size(), 8u);
    EXPECT_EQ(dm->CompGradBitmapList[0].size(), QSize(16384, 16384));
    for (std::size_t i = 1; i < 8; ++i) EXPECT_TRUE(dm->CompGradBitmapList[i].isNull()) << i;
    EXPECT_EQ(tooLarge(), 1);
    dm->CompGradBitmapList.clear();

    // The budget is the job's: pictures that fit one by one stop fitting once it is spent, and
    // a refused picture spends nothing.
    ex::ResetPictureBudget();
    sink.requests.clear();
    publish(mmf_BITMAP_RTL, concat({emptyRle8Bmp(16384, 12000, 2), emptyRle8Bmp(16384, 8192, 2),
                                    bmp(3, 3, Qt::red)}));
    dm->RTLBitmap1 = dm->RTLBitmap2 = dm->RTLBitmap3 = QImage();
    EXPECT_TRUE(ex::LoadRTLBitmaps(*dm));
    EXPECT_EQ(dm->RTLBitmap1.size(), QSize(16384, 12000));
    EXPECT_TRUE(dm->RTLBitmap2.isNull());
    EXPECT_EQ(dm->RTLBitmap3.size(), QSize(3, 3));
    EXPECT_EQ(tooLarge(), 1);
}
