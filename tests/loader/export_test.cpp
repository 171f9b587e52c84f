// The two signal text files, byte for byte, and the general number form of their header.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "chrom_module.h"

namespace {

// Two working columns, from bBasWrk entries 1 and 4, with three points each. They include the
// int32 minimum and a ten-digit value to test the column width.
std::unique_ptr<TChromModule> signalChrom() {
    auto m = std::make_unique<TChromModule>();
    m->Chrom.bBasWrk[1] = m->Chrom.bBasWrk[4] = 1;
    m->Chrom.bNum_BasWrk = 2;
    m->Chrom.lChrom_Long = 3;
    m->Chrom.fChrom_Acp = 25;
    m->Chrom.dOne_MV = 200;
    m->Signal[0] = {-5, 123456789, std::numeric_limits<std::int32_t>::min()};
    m->Signal[1] = {0, 1234567890, 7};
    return m;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each value is right-aligned to 11 characters, the width of -2147483648. Every column is followed
// by a tab and every row ends in CRLF.
TEST(SignalText, PlainTableBytes) {
    const auto m = signalChrom();
    std::string text;
    ASSERT_TRUE(m->SignalText(text));
    EXPECT_EQ(text,
              "         -5\t          0\t\r\n"
              "  123456789\t1234567890\t\r\n"
              "-2147483648\t          7\t\r\n");
}

// The text starts as "x", so this checks that a zero-length signal replaces the output rather than
// appending to it.
TEST(SignalText, NoPointsGivesAnEmptyFile) {
    auto m = signalChrom();
    m->Chrom.lChrom_Long = 0;
    std::string text = "x";
    ASSERT_TRUE(m->SignalText(text));
    EXPECT_EQ(text, "");
}

// Only the first column is written. cyctime 0.04 is 1/25 from fChrom_Acp, and coef 0.005 is 1/200
// from dOne_MV.
TEST(SignalText, SingleDetectorFileBytes) {
    const auto m = signalChrom();
    std::string text;
    ASSERT_TRUE(m->SignalTextAmpersand(text));
    // The header lines in the ANSI code page (CP1251).
    EXPECT_EQ(text,
              "\xD7\xE8\xF1\xEB\xEE \xF2\xEE\xF7\xE5\xEA:  cycles=3\r\n"
              "\xD4\xE0\xEA\xF2\xE8\xF7\xE5\xF1\xEA\xE8\xE9 \xE8\xED\xF2\xE5\xF0\xE2\xE0\xEB: "
              "cyctime=0.04\r\n"
              "\xF8\xE0\xE3 \xC0\xD6\xCF: coef=0.005\r\n"
              "\xC5\xE4\xE8\xED\xE8\xF6\xFB \xE8\xE7\xEC\xE5\xF0\xE5\xED\xE8\xE9 \xC0\xD6\xCF:  "
              "units='mV'\r\n"
              "DATA:\r\n"
              "-5\r\n123456789\r\n-2147483648\r\n");
}

// A zero rate and a negative millivolt factor both fall back to 1 in the header.
TEST(SignalText, SingleDetectorFileWithoutRates) {
    auto m = signalChrom();
    m->Chrom.fChrom_Acp = 0;
    m->Chrom.dOne_MV = -3;
    std::string text;
    ASSERT_TRUE(m->SignalTextAmpersand(text));
    EXPECT_NE(text.find("cyctime=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("coef=1\r\n"), std::string::npos);
}

// An empty working column makes the text fail. With messages allowed and LangIndex 1 the export
// reports in English and leaves no file behind.
TEST(SignalText, SignalNotLoadedIsAnError) {
    auto m = signalChrom();
    m->Signal[1].clear();
    std::string text;
    EXPECT_FALSE(m->SignalText(text));
    m->AllowErrorMessages = true;
    std::string box;
    m->OnMessage = [&](auto, const std::string& t) { box = t; };
    m->LangIndex = 1;
    const auto path = std::filesystem::temp_directory_path() / "loader-export-unloaded.chrom";
    EXPECT_FALSE(m->ExportSignalToText(path.string()));
    EXPECT_EQ(box, "Error at export of a signal");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The folder name carries the process id so parallel runs do not collide. The older, longer file
// checks that the export truncates rather than overwrites in place.
TEST(SignalText, FilesAreWrittenWhole) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("loader-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto m = signalChrom();
    std::string plain, single;
    ASSERT_TRUE(m->SignalText(plain));
    ASSERT_TRUE(m->SignalTextAmpersand(single));
    std::ofstream(dir / "a.chrom") << "an older, longer file that must be replaced entirely";
    ASSERT_TRUE(m->ExportSignalToText((dir / "a.chrom").string()));
    ASSERT_TRUE(m->ExportSignalToTextAmpersand((dir / "b.txt").string()));
    EXPECT_EQ(readFile(dir / "a.chrom"), plain);
    EXPECT_EQ(readFile(dir / "b.txt"), single);
    std::filesystem::remove_all(dir);
}

// With the default language the message is Russian and contains the full path given.
TEST(SignalText, UnwritableFolderNamesTheFile) {
    auto m = signalChrom();
    m->AllowErrorMessages = true;
    std::string box;
    m->OnMessage = [&](auto, const std::string& t) { box = t; };
    // /sys refuses new files to everyone, root included.
    EXPECT_FALSE(m->ExportSignalToText("/sys/loader-export.chrom"));
    EXPECT_EQ(box, "Невозможно получить доступ к файлу /sys/loader-export.chrom");
}

}  // namespace
