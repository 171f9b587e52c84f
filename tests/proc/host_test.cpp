// tiberlan-host synth and process: files written, the input never touched without --in-place, and
// the peaks in the written file are the ones the library gives for the same chromatogram.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::unique_ptr<TChromModule> load(const fs::path& p) {
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    const std::vector<uint8_t> b = bytesOf(p);
    EXPECT_TRUE(m->LoadChromFromBytes(b, true, true, false)) << p;
    return m;
}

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
    EXPECT_EQ(rawModule->GetChromPeakCount(), 0);

    ASSERT_EQ(run({"process", raw.string(), "--out", done.string(), "--lib", TIBERLAN_PROC_LIB}),
              0);
    EXPECT_EQ(bytesOf(raw), before) << "the input is not changed";
    auto m = load(done);

    // The same chromatogram through the library directly.
    synth::ProcLibrary lib(TIBERLAN_PROC_LIB);
    ASSERT_TRUE(lib.ok()) << lib.error();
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
    for (size_t i = 0; i < direct.peaks.size(); ++i)
        EXPECT_EQ(std::memcmp(&m->ChromPeak[i], &direct.peaks[i], sizeof(INFORM_PEAK)), 0) << i;
    EXPECT_EQ(m->DetectorsCount, 2);
}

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
    EXPECT_EQ(run({"process", raw.string(), "--in-place", "--lib", TIBERLAN_PROC_LIB}), 0);
    EXPECT_NE(bytesOf(raw), before);
    EXPECT_GT(load(raw)->GetChromPeakCount(), 0);
    EXPECT_EQ(run({"synth", "--out", (dir / "z.chr").string(), "--rate", "0"}), 2);
}
