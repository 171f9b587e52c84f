// tiberlan-host synth and process: files written, the input never touched without --in-place, the
// peaks in the written file are the ones the library gives for the same chromatogram, and the
// results the workstation adds (peak shares, module sums, components and groups) are filled.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "runner.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Runs the host binary with args, putting TIBERLAN_HOST in front as argv[0], and waits for it to
// end. It returns the exit status, or -1 when the spawn fails or the child ends without exiting
// normally, such as on a signal, so that case can never pass as status 0, 1 or 2. args is taken by
// value because argv points into those strings, which must stay alive and writable until the
// spawn.
int run(std::vector<std::string> args) {
    args.insert(args.begin(), TIBERLAN_HOST);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, TIBERLAN_HOST, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the whole file as bytes; a missing or unreadable file gives an empty vector rather than an
// error.
std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A failed parse is only a non-fatal expectation, so the module is still returned and the caller's
// own checks still run.
std::unique_ptr<TChromModule> load(const fs::path& p) {
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    const std::vector<uint8_t> b = bytesOf(p);
    EXPECT_TRUE(m->LoadChromFromBytes(b, true, true, false)) << p;
    return m;
}

// Each test gets a fresh directory from mkdtemp, which fills in the XXXXXX in place; TearDown
// deletes it along with everything the host wrote there.
class HostTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/proc_host_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(HostTest, SynthThenProcess) {
    const fs::path raw = dir / "run.chr", done = dir / "run.done.chr";
    ASSERT_EQ(run({"synth", "--out", raw.string(), "--seed", "3", "--detectors", "2"}), 0);
    ASSERT_TRUE(fs::exists(raw.string() + ".truth.csv"));
    const auto before = bytesOf(raw);
    auto rawModule = load(raw);
    // The synthetic file has no peaks, so every peak in the processed file must come from
    // processing.
    EXPECT_EQ(rawModule->GetChromPeakCount(), 0);

    ASSERT_EQ(run({"process", raw.string(), "--out", done.string(), "--lib", TIBERLAN_PROC_LIB}),
              0);
    EXPECT_EQ(bytesOf(raw), before) << "the input is not changed";
    auto m = load(done);

    // The same chromatogram through the library directly.
    synth::ProcLibrary lib(TIBERLAN_PROC_LIB);
    ASSERT_TRUE(lib.ok()) << lib.error();
    // The library takes the detectors interleaved: sample j of column c sits at j * cols + c. With
    // two columns, sample 5 of the second column is at index 11.
    const int cols = rawModule->Chrom.bNum_BasWrk;
    const auto rows = static_cast<size_t>(rawModule->Chrom.lChrom_Long);
    std::vector<int32_t> signal(rows * static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        for (size_t j = 0; j < rows; ++j)
            signal[j * cols + c] = rawModule->Signal[static_cast<size_t>(c)][j];
    const synth::ProcRun direct =
        synth::runProcessing(lib.api(), rawModule->Chrom, rawModule->method, signal);
    ASSERT_GT(direct.count[0], 5);
    ASSERT_EQ(m->GetChromPeakCount(), static_cast<int>(direct.peaks.size()));
    // What the library wrote is kept; the shares, component and groups are the host's own.
    auto libraryPart = [](INFORM_PEAK p) {
        p.dCHeight = p.dCArea = 0;
        p.iComp = 0;
        p.wGroup1 = p.wGroup2 = p.wGroup3 = 0;
        return p;
    };
    for (size_t i = 0; i < direct.peaks.size(); ++i) {
        const INFORM_PEAK a = libraryPart(m->ChromPeak[i]), b = libraryPart(direct.peaks[i]);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(INFORM_PEAK)), 0) << i;
    }
    ASSERT_EQ(m->DetectorsCount, 2);

    // Each detector's shares add up to 100 %; the module sums are the detector totals.
    for (int d = 0; d < 2; ++d) {
        const TDetector& det = m->Detectors[static_cast<size_t>(d)];
        double heights = 0, areas = 0, shareH = 0, shareA = 0;
        // A detector's peaks are the run of ChromPeak that starts at Offset and is PeakCount long.
        for (int k = det.Offset; k < det.Offset + det.PeakCount; ++k) {
            const INFORM_PEAK& p = m->ChromPeak[static_cast<size_t>(k)];
            // The totals use absolute values, so a negative peak still adds to them.
            heights += std::fabs(double(p.dHeight));
            areas += std::fabs(double(p.dArea));
            shareH += p.dCHeight;
            shareA += p.dCArea;
            EXPECT_GT(std::fabs(double(p.dCArea)), 0) << k;
        }
        EXPECT_NEAR(shareH, 100, 1e-9) << d;
        EXPECT_NEAR(shareA, 100, 1e-9) << d;
        // The sums are stored in pairs by the detector's Work number: area at 2 * Work and height
        // at 2 * Work + 1, so Work 1 uses elements 2 and 3. The tolerance is relative to the
        // total.
        EXPECT_NEAR(double(m->Chrom.dChrom_SumPar[2 * det.Work]), areas, 1e-9 * areas);
        EXPECT_NEAR(double(m->Chrom.dChrom_SumPar[2 * det.Work + 1]), heights, 1e-9 * heights);
    }

    // The synthetic method names six peaks of the first detector; each is found once, at its
    // time, and the two groups split the run.
    // Packed fields are copied before the checks take them by reference.
    ASSERT_EQ(int(m->method.iMax_Comp), 6);
    // iChrom_Ident holds the last index, not a count. The value 5 means six identifications, 0 to
    // 5, one for each of the six components, which is why the loop uses <=.
    const int idents = m->Chrom.iChrom_Ident;
    ASSERT_EQ(idents, 5);
    for (int i = 0; i <= idents; ++i) {
        const INFORM_IDENT& id = m->ChromIdent[static_cast<size_t>(i)];
        const int comp = id.iNumIdent;
        ASSERT_GE(comp, 0);
        const TYPE_COMP& k = m->methCOMPS[static_cast<size_t>(comp)].CompInfo;
        EXPECT_EQ(int(id.bCanMain), m->Detectors[0].Work);
        // iMainPeak counts within the first detector's slice, so that detector's Offset is added.
        const INFORM_PEAK& p =
            m->ChromPeak[static_cast<size_t>(m->Detectors[0].Offset + id.iMainPeak)];
        EXPECT_EQ(int(p.iComp), comp);
        EXPECT_LE(std::fabs(double(p.dRetime) - double(k.dComp_Time)), double(k.dRTime_DTM));
        EXPECT_DOUBLE_EQ(double(id.dConcen), double(p.dCArea));
    }
    // Like iChrom_Ident, this is the last index: 1 means groups 0 and 1 both exist.
    ASSERT_EQ(int(m->Chrom.iChrom_Group), 1);
    EXPECT_NEAR(double(m->ChromGroup[0].dConcen) + double(m->ChromGroup[1].dConcen), 100, 1e-9);
}

// Usage errors end with status 2 and run-time failures with status 1. None of the refused runs may
// change the input or leave an output file behind.
TEST_F(HostTest, RefusesWithoutTouchingTheInput) {
    const fs::path raw = dir / "run.chr";
    ASSERT_EQ(run({"synth", "--out", raw.string(), "--seed", "4"}), 0);
    const auto before = bytesOf(raw);
    EXPECT_EQ(run({"process", raw.string()}), 2) << "neither --out nor --in-place";
    EXPECT_EQ(run({"process", raw.string(), "--out", (dir / "x.chr").string(), "--lib",
                   (dir / "none.so").string()}),
              1);
    std::ofstream(dir / "junk.chr") << "not a chromatogram";
    EXPECT_EQ(run({"process", (dir / "junk.chr").string(), "--out", (dir / "y.chr").string()}), 1);
    EXPECT_EQ(bytesOf(raw), before);
    EXPECT_FALSE(fs::exists(dir / "x.chr"));
    // Only --in-place writes over the input: its bytes change, and the result loads with peaks.
    EXPECT_EQ(run({"process", raw.string(), "--in-place", "--lib", TIBERLAN_PROC_LIB}), 0);
    EXPECT_NE(bytesOf(raw), before);
    EXPECT_GT(load(raw)->GetChromPeakCount(), 0);
    EXPECT_EQ(run({"synth", "--out", (dir / "z.chr").string(), "--rate", "0"}), 2);
}
