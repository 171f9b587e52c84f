// Subtraction of a blank chromatogram file: the arithmetic, and files that must be refused with
// the signal left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fixture.h"
#include "records/text.h"

using namespace proctest;
namespace fs = std::filesystem;

namespace {

// Assembles the bytes of a blank chromatogram file: a version-14 header whose length fields come
// from sizeof, lChrom_Long rows of one int32 each, lSize_Method zero bytes, then the peak records.
// iChrom_NP holds the index of each detector's last peak, with -1 meaning none. After two addPeak
// calls, iChrom_NP[0] is 1.
struct BlankFile {
    INFORM_CHROM head;
    std::vector<int32_t> signal;     // one detector
    std::vector<INFORM_PEAK> peaks;  // detector 0
    // This length is also written into head.lSize_Method; the two must agree, or the peaks would
    // be read from the wrong offset.
    int64_t methodBytes = 64;

    BlankFile(int rows, int32_t base) {
        std::memset(static_cast<void*>(&head), 0, sizeof head);
        head.bChrom_Version = 14;
        head.iLong_DatChrom = sizeof(INFORM_CHROM);
        head.iLong_Peak = sizeof(INFORM_PEAK);
        head.bBasWrk[0] = 1;
        head.bNum_BasWrk = 1;
        head.fChrom_Acp = 10;
        head.dOne_MV = 100;
        head.lChrom_Long = rows;
        for (int d = 0; d < 10; ++d) head.iChrom_NP[d] = -1;
        head.lSize_Method = static_cast<int32_t>(methodBytes);
        // The values cycle through base..base+6, matching the lChrom_Min and lChrom_Max set below;
        // with base 400 they run 400, 401, …, 406, 400.
        for (int j = 0; j < rows; ++j) signal.push_back(base + j % 7);
        head.lChrom_Min[0] = base;
        head.lChrom_Max[0] = base + 6;
    }
    void addPeak(int nbpp, int nepp, int base0, int base1) {
        INFORM_PEAK p;
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.lNbpp = nbpp;
        p.lNepp = nepp;
        p.lBpp_Base = base0;
        p.lEpp_Base = base1;
        peaks.push_back(p);
        head.iChrom_NP[0] = static_cast<int32_t>(peaks.size()) - 1;
    }
    // Writes the pieces in file order: header, signal at 4 bytes per row, method block, peaks. The
    // refusal rows spoil one of these pieces.
    std::string bytes() const {
        std::string out(reinterpret_cast<const char*>(&head), sizeof head);
        out.append(reinterpret_cast<const char*>(signal.data()), signal.size() * 4);
        out.append(static_cast<size_t>(methodBytes), '\0');
        for (const INFORM_PEAK& p : peaks) out.append(reinterpret_cast<const char*>(&p), sizeof p);
        return out;
    }
};

// Each test gets a fresh mkdtemp directory, and TearDown removes it with everything inside.
class BlankTest : public ::testing::Test {
  public:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/proc_blank_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        // The temporary ofstream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // A 200-point chromatogram at 500 + j % 7 with a peak at point 100.
    static Fixture chrom(const std::string& blankPath) {
        Fixture f(1, 10, 100);
        std::vector<int32_t> a(200);
        for (int j = 0; j < 200; ++j) a[static_cast<size_t>(j)] = 500 + j % 7;
        addGauss(a, 100, 1000, 5);
        f.setSignal({a});
        // The header bounds are set by hand; the refusal test checks that lChrom_Min[0] keeps this
        // 500.
        f.head->lChrom_Min[0] = 500;
        f.head->lChrom_Max[0] = 1506;
        // Requests the subtraction. On success the library clears this flag and sets
        // bFlag_SubChrom; on refusal the request stays set.
        f.head->bProc_SubChrom = 1;
        tiberlan::records::setFixedText(f.head->szStart_SubChrom, blankPath);
        return f;
    }
};

}  // namespace

TEST_F(BlankTest, SubtractsPointByPointWithBlankPeakBaselines) {
    BlankFile b(150, 400);  // shorter than the chromatogram: its last point is reused
    b.addPeak(50, 60, 400, 410);
    b.addPeak(70, 70, 420, 420);  // zero width: its baseline value, no division
    Fixture f = chrom(write("blank.chr", b.bytes()).string());
    const std::vector<int32_t> before = f.signal;
    f.bind();
    f.params.bFiltrMet = 0;
    proc::runSlope(f.ctx, f.params);
    EXPECT_EQ(f.params.bError & PROC_ERR_BLANK, 0);
    EXPECT_EQ(f.head->bFlag_SubChrom, 1);
    EXPECT_EQ(f.head->bProc_SubChrom, 0);
    std::vector<int64_t> expect(200);
    int64_t mn = INT64_MAX, mx = INT64_MIN;
    for (int j = 0; j < 200; ++j) {
        int64_t v = b.signal[static_cast<size_t>(std::min(j, 149))];
        if (j >= 50 && j <= 60) v = 400 + (j - 50);
        if (j == 70) v = 420;
        // The 400 added back is the blank's lChrom_Min[0].
        expect[static_cast<size_t>(j)] = before[static_cast<size_t>(j)] - v + 400;
        mn = std::min(mn, expect[static_cast<size_t>(j)]);
        mx = std::max(mx, expect[static_cast<size_t>(j)]);
    }
    // Everything is raised so that the minimum is the old 500 again.
    ASSERT_LT(mn, 500);
    for (int j = 0; j < 200; ++j)
        EXPECT_EQ(f.signal[static_cast<size_t>(j)], expect[static_cast<size_t>(j)] + 500 - mn) << j;
    EXPECT_EQ(+f.head->lChrom_Min[0], 500);
    // The maximum rises by the same 500 - mn as every point.
    EXPECT_EQ(+f.head->lChrom_Max[0], mx + 500 - mn);
}

TEST_F(BlankTest, RefusedFilesLeaveEverythingAsItWas) {
    struct Row {
        const char* name;
        std::function<std::string(BlankTest&)> make;  // returns the path to use
    };
    // Builds a valid one-peak blank, lets spoil change its fields, optionally lets cut trim the
    // serialized bytes, then writes it as blank.chr.
    auto spoiled = [](std::function<void(BlankFile&)> spoil,
                      std::function<void(std::string&)> cut = nullptr) {
        return [spoil, cut](BlankTest& t) {
            BlankFile b(150, 400);
            b.addPeak(50, 60, 400, 410);
            spoil(b);
            std::string bytes = b.bytes();
            if (cut) cut(bytes);
            return t.write("blank.chr", bytes).string();
        };
    };
    const Row rows[] = {
        {"missing file", [](BlankTest& t) { return (t.dir / "none.chr").string(); }},
        {"empty name", [](BlankTest&) { return std::string(); }},
        {"a directory", [](BlankTest& t) { return t.dir.string(); }},
        {"a FIFO is never read",
         [](BlankTest& t) {
             const fs::path p = t.dir / "fifo";
             ::mkfifo(p.c_str(), 0600);
             return p.string();
         }},
        {"shorter than 100 bytes",
         spoiled([](BlankFile&) {}, [](std::string& s) { s.resize(60); })},
        {"version 13", spoiled([](BlankFile& b) { b.head.bChrom_Version = 13; })},
        {"header longer than the file",
         spoiled([](BlankFile& b) { b.head.iLong_DatChrom = 1 << 30; })},
        {"header length 0", spoiled([](BlankFile& b) { b.head.iLong_DatChrom = 0; })},
        {"signal beyond the file", spoiled([](BlankFile& b) { b.head.lChrom_Long = 0x7fffffff; })},
        {"no signal rows", spoiled([](BlankFile& b) { b.head.lChrom_Long = 0; })},
        {"row width disagrees", spoiled([](BlankFile& b) { b.head.bNum_BasWrk = 9; })},
        {"negative method length", spoiled([](BlankFile& b) { b.head.lSize_Method = -1000; })},
        {"negative calculation length", spoiled([](BlankFile& b) { b.head.iLong_Calc = -5; })},
        {"a billion peaks", spoiled([](BlankFile& b) { b.head.iChrom_NP[3] = 1000000000; })},
        {"peak length 0", spoiled([](BlankFile& b) { b.head.iLong_Peak = 0; })},
        {"peaks cut short",
         spoiled([](BlankFile&) {}, [](std::string& s) { s.resize(s.size() - 20); })},
    };
    // Every row must raise PROC_ERR_BLANK and leave the signal, the flags and the minimum exactly
    // as they were.
    for (const Row& r : rows) {
        const std::string path = r.make(*this);
        Fixture f = chrom(path);
        const std::vector<int32_t> before = f.signal;
        f.bind();
        f.params.bFiltrMet = 0;
        proc::runSlope(f.ctx, f.params);
        EXPECT_TRUE(f.params.bError & PROC_ERR_BLANK) << r.name;
        EXPECT_EQ(f.signal, before) << r.name;
        EXPECT_EQ(f.head->bProc_SubChrom, 1) << r.name << ": the request is kept for another try";
        EXPECT_EQ(f.head->bFlag_SubChrom, 0) << r.name;
        EXPECT_EQ(+f.head->lChrom_Min[0], 500) << r.name;
        // The directory is emptied between rows, so a file or FIFO from one row cannot satisfy the
        // next.
        fs::remove_all(dir);
        fs::create_directory(dir);
    }
}

TEST_F(BlankTest, ANameNeverReachesAShell) {
    // A name with shell syntax is only a name: the file does not exist, nothing runs.
    const fs::path marker = dir / "marker";
    // If the name ever reached a shell, touch would create the marker file.
    Fixture f = chrom("x; touch " + marker.string());
    f.bind();
    proc::runSlope(f.ctx, f.params);
    EXPECT_TRUE(f.params.bError & PROC_ERR_BLANK);
    EXPECT_FALSE(fs::exists(marker));
}
