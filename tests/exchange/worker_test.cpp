// The shared-memory worker, both sides: naming, the configuration layout and the ready flags.
#include <gtest/gtest.h>

#include <cstring>

#include "exchange/mem_config.h"
#include "fixtures.h"

using namespace fixtures;
using tiberlan::exchange::blockName;

// Each case pairs a block kind and handle with the expected name. Handle 0 on the configuration
// block adds no digits, and the two chromatogram kinds share one name, as do packet and protocol.
// The largest 32-bit handle, 4294967295, is printed in full. Both mmf_NONE and the out-of-range
// kind 21 give an empty name.
TEST(BlockNames, BaseNamePlusHandleDigits) {
    struct Case {
        TMMFFileType kind;
        std::uint32_t handle;
        const char* name;
    } cases[] = {
        {mmf_CONFIG, 0, "TiberlanConfigFile"},
        {mmf_CHROM, 264830, "TiberlanChrFile264830"},
        {mmf_CHROM_SINGLE, 264830, "TiberlanChrFile264830"},
        {mmf_PACKET, 7, "TiberlanProtocolFile7"},
        {mmf_PROTOCOL, 7, "TiberlanProtocolFile7"},
        {mmf_BITMAPGRAD_GROUPS, 4294967295u, "TiberlanGradBitmapFile24294967295"},
        {mmf_PASPORT_PROBE, 1, "TiberlanPasportProbeFile1"},
        {mmf_NONE, 5, ""},
        {static_cast<TMMFFileType>(21), 5, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(blockName(c.kind, c.handle), c.name) << c.kind;
}

TEST(MemoryWorker, ReaderTakesTheBytesAndHandsBackOnlyTheReadyFlag) {
    Workstation ws(freshHandle());
    const Bytes noise(1602, 0x5A), statist(100, 0x33);
    ASSERT_TRUE(ws.put(mmf_NOISE, noise));
    ASSERT_TRUE(ws.put(mmf_STATIST, statist));
    // StatistReady is lowered after put, so the read of mmf_STATIST below shows that
    // OpenMappedFile ignores this flag.
    ws.w.Config.StatistReady = 0;  // a block whose flag is down is still read
    ws.w.Config.ProtocolType = 1;
    std::memset(ws.w.Config.ChromSingleDiskFileName, 'x', 10);
    ASSERT_TRUE(ws.publish());
    const TMemConfig published = ws.readBack();
    // publish records the block's size (1602) and raises its ready flag, which the reader later
    // lowers.
    EXPECT_EQ(val(published.NoiseFileSize), 1602);
    EXPECT_EQ(val(published.NoiseReady), 1);

    TMemoryWorker r;
    r.MainHandle = ws.w.MainHandle;
    ASSERT_TRUE(r.OpenMappedFile(mmf_CONFIG));
    ASSERT_TRUE(r.OpenMappedFile(mmf_NOISE));
    EXPECT_EQ(r.MemStream, noise);
    ASSERT_TRUE(r.OpenMappedFile(mmf_STATIST));
    EXPECT_EQ(r.MemStream, statist);
    // WriteConfig puts the reader's copy of the configuration back into the shared block.
    ASSERT_TRUE(r.WriteConfig());

    // Only the two ready flags of the blocks just read may differ from what was published. Every
    // other byte must come back as it was, including ProtocolType and the ten 'x' bytes of the
    // file name.
    TMemConfig expected = published;
    expected.NoiseReady = 0;
    expected.StatistReady = 0;
    const TMemConfig after = ws.readBack();
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof expected), 0);
    EXPECT_EQ(val(after.ProtocolType), 1);
}

TEST(MemoryWorker, SizesFromTheConfigurationNeverReadPastTheBlock) {
    // The block holds 64 bytes and its recorded size is set before publish. A size of 10 reads 10
    // bytes and 64 reads all of them. A size of 1 << 30 is cut to the 64 bytes that exist, and
    // negative or zero sizes read nothing.
    struct Case {
        std::int32_t recorded;
        std::size_t expected;
    } cases[] = {{10, 10}, {64, 64}, {1 << 30, 64}, {-5, 0}, {0, 0}};
    for (const Case& c : cases) {
        Workstation ws(freshHandle());
        ASSERT_TRUE(ws.put(mmf_RTL, Bytes(64, 7)));
        ws.w.Config.RTLFileSize = c.recorded;
        ASSERT_TRUE(ws.publish());
        TMemoryWorker r;
        r.MainHandle = ws.w.MainHandle;
        ASSERT_TRUE(r.OpenMappedFile(mmf_CONFIG));
        EXPECT_TRUE(r.OpenMappedFile(mmf_RTL)) << c.recorded;
        EXPECT_EQ(r.MemStream.size(), c.expected) << c.recorded;
        // The open lowers RTLReady in every case, even when no bytes were taken.
        EXPECT_EQ(val(r.Config.RTLReady), 0);
    }
}

TEST(MemoryWorker, MissingBlocksAndNoneFail) {
    Workstation ws(freshHandle());
    ASSERT_TRUE(ws.put(mmf_BITMAP, Bytes{}));  // a block of size 0 reads as empty
    ASSERT_TRUE(ws.publish());
    TMemoryWorker r;
    r.MainHandle = ws.w.MainHandle;
    EXPECT_FALSE(r.OpenMappedFile(mmf_NONE));
    EXPECT_TRUE(r.CommonFileName.empty());
    EXPECT_FALSE(r.ReadConfig());  // no configuration handle yet: nothing copied
    ASSERT_TRUE(r.OpenMappedFile(mmf_CONFIG));
    // Junk is left in MemStream so that the empty result after opening the size-0 block shows the
    // stream was cleared, not left over.
    r.MemStream = {1, 2, 3};
    EXPECT_TRUE(r.OpenMappedFile(mmf_BITMAP));
    EXPECT_TRUE(r.MemStream.empty());
    // A failed open of an absent block still leaves the name it tried in CommonFileName, whereas
    // mmf_NONE above leaves it empty.
    EXPECT_FALSE(r.OpenMappedFile(mmf_CHROM));
    EXPECT_EQ(r.CommonFileName, blockName(mmf_CHROM, ws.w.MainHandle));
    EXPECT_FALSE(r.IsOpen(mmf_CHROM));

    TMemoryWorker plain;  // another handle: none of these blocks
    plain.MainHandle = ws.w.MainHandle + 1;
    // The configuration block exists only under the workstation's own handle, so handle + 1 finds
    // nothing.
    EXPECT_FALSE(plain.OpenMappedFile(mmf_CONFIG));
}

TEST(MemoryWorker, RemovedBlocksAreGone) {
    const std::uint32_t h = freshHandle();
    {
        // The workstation lives only in this scope, and destroying it removes both its
        // configuration block and its peak block.
        Workstation ws(h);
        ASSERT_TRUE(ws.put(mmf_PEAK, Bytes(487, 1)));
        ASSERT_TRUE(ws.publish());
    }
    TMemoryWorker r;
    r.MainHandle = h;
    EXPECT_FALSE(r.OpenMappedFile(mmf_CONFIG));
    EXPECT_FALSE(tiberlan::platform::SharedBlock::exists(blockName(mmf_PEAK, h)));
}
