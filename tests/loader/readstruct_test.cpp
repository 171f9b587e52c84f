/*
 * Checks ReadStruct, which reads a record stored at actualSize bytes into our buffer of fullSize
 * bytes. It copies the shorter of the two, leaves the rest of the buffer zero and moves the stream
 * to the stored end, stopping at the stream's end. A negative stored size returns false with the
 * buffer zeroed and the position unchanged. Each row of kCases runs over the same ten bytes.
 */
#include <ostream>
#include <gtest/gtest.h>

#include <vector>

#include "chrom_module.h"
#include "stream.h"

namespace {

// start is where reading begins, fullSize our record size and actualSize the stored one; buffer
// and end are the expected bytes and position.
struct ReadCase {
    const char* name;
    std::int64_t start;
    int fullSize;
    int actualSize;
    bool result;
    std::vector<std::uint8_t> buffer;
    std::int64_t end;
};
// Test names in listings show the case, not its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The stream holds the bytes 1..10.
const ReadCase kCases[] = {
    {"equal sizes", 0, 4, 4, true, {1, 2, 3, 4}, 4},
    {"stored shorter: tail zero", 0, 6, 3, true, {1, 2, 3, 0, 0, 0}, 3},
    {"stored longer: extra skipped", 0, 2, 5, true, {1, 2}, 5},
    {"stream ends inside the record", 7, 6, 6, true, {8, 9, 10, 0, 0, 0}, 10},
    {"at the end: zeros, position stays at the end", 10, 3, 3, true, {0, 0, 0}, 10},
    {"stored length past the end", 4, 2, 100, true, {5, 6}, 10},
    {"stored length zero", 2, 3, 0, true, {0, 0, 0}, 2},
    {"negative stored length refused", 2, 3, -1, false, {0, 0, 0}, 2},
    {"most negative stored length refused", 5, 2, INT32_MIN, false, {0, 0}, 5},
};

class ReadStructCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadStructCases, CopiesCommonPartAndMovesToStoredEnd) {
    const ReadCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    tiberlan::loader::ViewStream s(bytes);
    s.seek(c.start);
    // Filled with 0xEE, so every byte of the expected buffer, zeros included, must have been
    // written by ReadStruct.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(c.fullSize), 0xEE);
    // For example, start 4 with stored length 100 copies 5 and 6 into the two bytes and clamps the
    // position to 10.
    EXPECT_EQ(ReadStruct(s, buf.data(), c.fullSize, c.actualSize), c.result);
    EXPECT_EQ(buf, c.buffer);
    EXPECT_EQ(s.pos(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadStructCases, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Two records read back to back after the end both read as zeros: the second never takes the
// stream's last byte as its first.
TEST(ReadStruct, RecordsAfterTheEndReadAsZeros) {
    const std::vector<std::uint8_t> bytes = {7, 8, 9};
    tiberlan::loader::ViewStream s(bytes);
    std::uint8_t a[4], b[4];
    ReadStruct(s, a, 4, 4);
    ReadStruct(s, b, 4, 4);
    // a gets 7, 8, 9 and one zero; the position stays at the end, so b reads no byte of the
    // stream.
    EXPECT_EQ(a[2], 9);
    EXPECT_EQ(a[3], 0);
    for (std::uint8_t v : b) EXPECT_EQ(v, 0);
}

}  // namespace
