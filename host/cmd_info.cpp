// tiberlan-host info FILE [--json] [--lang ru|en]: reads a chromatogram stream file and prints
// it, as a readable summary with the peak table of every detector and the identification and
// group tables, or as one JSON object with every field.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chrom_json.h"
#include "chrom_module.h"
#include "command.h"
#include "records/text.h"

namespace {

// Shared by both argument-error messages in runInfo and by the registration.
constexpr const char* kUsage = "info FILE [--json] [--lang ru|en]";

// Prints the header fields, then one line per detector with its channel, peak count and offset
// into the shared peak table, then the counts of the other sections.
void printSummary(const TChromModule& m, const std::string& file) {
    using tiberlan::records::ansiText;
    const INFORM_CHROM& c = m.Chrom;
    std::printf("file:        %s\n", file.c_str());
    std::printf("name:        %s\n", ansiText(c.szNameChrom).c_str());
    std::printf("date, time:  %s %s\n", ansiText(c.szDate).c_str(), ansiText(c.szTime).c_str());
    std::printf("sample:      %d %s\n", c.iNumProba, ansiText(c.szProba).c_str());
    std::printf("operator:    %s\n", ansiText(c.szNameMan).c_str());
    std::printf("device:      %s (code %u), detector set %s\n", m.GetDeviceType(false).c_str(),
                c.bType_Device, m.GetMyltiDetType().c_str());
    std::printf("signal:      %d points x %u columns at %g points/s\n", c.lChrom_Long,
                c.bNum_BasWrk, static_cast<double>(c.fChrom_Acp));
    std::printf("method:      %s, %d components, %d groups\n", ansiText(m.method.szName).c_str(),
                m.method.iMax_Comp, m.method.iMax_Group);
    std::printf("calculation: %s\n", m.GetMainCalcType("").c_str());
    std::printf("detectors:   %d\n", m.DetectorsCount);
    for (int i = 0; i < m.DetectorsCount; ++i) {
        const TDetector& d = m.Detectors[i];
        std::printf("  %-10s channel %d, %d peaks from %d%s\n", d.Name.c_str(), d.Work, d.PeakCount,
                    d.Offset, d.Visible ? "" : " (hidden)");
    }
    std::printf("peaks:       %d\n", m.GetChromPeakCount());
    // The header stores the last index of the identification and group tables, so -1 means empty
    // and prints 0. printTables applies the same +1.
    std::printf("idents:      %d\n", c.iChrom_Ident + 1);
    std::printf("groups:      %d\n", c.iChrom_Group + 1);
    std::printf("statistics:  %s\n", c.bOut_Static ? "yes" : "no");
    std::printf("journal:     %d entries\n", c.iNum_Journal);
    std::printf("calc text:   %zu bytes\n", m.CalcInfo.size());
    std::printf("graphs:      %d\n", m.AddCalcGraphCount);
    // LoadErrors here are notes from a load that still succeeded. Failed loads are reported in
    // runInfo instead.
    for (const auto& e : m.LoadErrors) std::printf("note:        %s\n", e.c_str());
}

// The six-character peak type code the chromatogram report prints: baseline start "B-",
// baseline end "-B", a mark for a manual change "*", and "R" or "T" for the kind of a peak
// riding on another (Russian letters for the Russian report).
std::string peakType(std::uint16_t w, bool english) {
    // Six one-character cells, each left blank unless a bit of w fills it. Example: w = 3 sets
    // bits 2 and 1, giving "B-B" followed by three blanks. Bit 128 is tested after 64, so T
    // replaces R when both are set. Cell 3 is never filled.
    std::string code[6] = {" ", " ", " ", " ", " ", " "};
    // The Russian letters take two bytes in UTF-8, so the code's byte length varies. pad counts
    // characters to keep the type column six wide.
    const std::string b = english ? "B" : "Б";
    if (w & 2) code[0] = b, code[1] = "-";
    if (w & 1) code[1] = "-", code[2] = b;
    if (w & 64) code[5] = english ? "R" : "Н";
    if (w & 128) code[5] = english ? "T" : "Х";
    if (w & 256) code[4] = "*";
    std::string out;
    for (const auto& c : code) out += c;
    return out;
}

// `text` filled with blanks to `width` characters (UTF-8: columns count characters, not bytes).
std::string pad(const std::string& text, std::size_t width) {
    std::size_t chars = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per
    // character. Example: "Б-" is 3 bytes but 2 characters, so padding it to 6 adds 4 blanks. Text
    // already at or over width is returned uncut.
    for (const char ch : text) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return chars >= width ? text : text + std::string(width - chars, ' ');
}

std::string compName(const TChromModule& m, std::int64_t comp) {
    // The index must be below both the method's stated count and the vector's size. A negative,
    // stale or out-of-range index gives an empty name instead of reading past either.
    if (comp < 0 || comp >= std::min<std::int64_t>(m.method.iMax_Comp, m.methCOMPS.size()))
        return "";
    return tiberlan::records::ansiText(m.methCOMPS[static_cast<std::size_t>(comp)].CompInfo.szComp_Name);
}

std::string groupName(const TChromModule& m, std::int64_t group) {
    if (group < 0 || group >= std::min<std::int64_t>(m.method.iMax_Group, m.methGROUPS.size()))
        return "";
    return tiberlan::records::ansiText(
        m.methGROUPS[static_cast<std::size_t>(group)].GroupInfo.szGroup_Name);
}

// The peak of a result row: its detector channel and its index among that detector's peaks.
const INFORM_PEAK* mainPeak(const TChromModule& m, int channel, std::int64_t index) {
    // At most ten detectors are examined, and a negative count means none. The first detector with
    // the matching channel and enough peaks wins. Example: Offset 12 and index 3 give
    // ChromPeak[15].
    for (int d = 0; d < std::clamp(m.DetectorsCount, 0, 10); ++d) {
        const TDetector& det = m.Detectors[static_cast<std::size_t>(d)];
        if (det.Work != channel || index < 0 || index >= det.PeakCount) continue;
        const std::int64_t at = std::int64_t(det.Offset) + index;
        // The flat index is also checked against ChromPeak, in case Offset points past the loaded
        // peaks.
        if (at >= 0 && at < std::int64_t(m.ChromPeak.size()))
            return &m.ChromPeak[static_cast<std::size_t>(at)];
    }
    return nullptr;
}

void printTables(const TChromModule& m, bool english) {
    using tiberlan::records::ansiText;
    // The header's peak count is clamped to the vector's size, so a file claiming more peaks than
    // were loaded cannot index past ChromPeak.
    const int peaks = std::clamp(m.GetChromPeakCount(), 0, static_cast<int>(m.ChromPeak.size()));
    for (int d = 0; d < std::clamp(m.DetectorsCount, 0, 10); ++d) {
        const TDetector& det = m.Detectors[static_cast<std::size_t>(d)];
        // Each detector's range is clamped inside the loaded peaks. Example: with 20 peaks, Offset
        // 18 and PeakCount 5 give first 18 and count 2.
        const int first = std::clamp(det.Offset, 0, peaks);
        const int count = std::clamp(det.PeakCount, 0, peaks - first);
        std::printf("\npeaks of %s (%d)\n", det.Name.c_str(), count);
        if (count == 0) continue;
        std::printf("%5s %10s %12s %14s %8s %8s %-6s  %s\n", "N", "time, min", "height, mV",
                    "area, mV*min", "height %", "area %", "type", "component");
        for (int k = 0; k < count; ++k) {
            const INFORM_PEAK& p = m.ChromPeak[static_cast<std::size_t>(first + k)];
            std::printf("%5d %10.3f %12.4f %14.5f %8.3f %8.3f %s  %s\n", k + 1,
                        double(p.dRetime), double(p.dHeight), double(p.dArea), double(p.dCHeight),
                        double(p.dCArea), pad(peakType(p.wStype, english), 6).c_str(),
                        compName(m, p.iComp).c_str());
        }
    }
    const INFORM_CHROM& c = m.Chrom;
    const std::string conc[3] = {ansiText(c.szName_Conc1), ansiText(c.szName_Conc2),
                                 ansiText(c.szName_Conc3)};
    // A concentration column without a name from the chromatogram is headed "conc 1", "conc 2" or
    // "conc 3".
    auto concHeader = [&](int i) { return conc[i].empty() ? "conc " + std::to_string(i + 1) : conc[i]; };
    // The same +1 and clamp as the group table, so the rows printed never exceed ChromIdent's
    // size.
    const int idents = std::clamp(c.iChrom_Ident + 1, 0, static_cast<int>(m.ChromIdent.size()));
    std::printf("\nidentification (%d)\n", idents);
    if (idents > 0) {
        std::printf("%5s  %s %10s  %s  %s  %s\n", "N", pad("component", 24).c_str(), "time, min",
                    pad(concHeader(0), 14).c_str(), pad(concHeader(1), 14).c_str(),
                    pad(concHeader(2), 14).c_str());
        for (int i = 0; i < idents; ++i) {
            const INFORM_IDENT& r = m.ChromIdent[static_cast<std::size_t>(i)];
            // bCanMain is the channel and iMainPeak the index within that detector. Without a
            // matching peak, the time stays "-".
            const INFORM_PEAK* p = mainPeak(m, r.bCanMain, r.iMainPeak);
            char time[32] = "-";
            if (p) std::snprintf(time, sizeof time, "%.3f", double(p->dRetime));
            std::printf("%5d  %s %10s  %-14.5f  %-14.5f  %-14.5f\n", i + 1,
                        pad(compName(m, r.iNumIdent), 24).c_str(), time, double(r.dConcen),
                        double(r.dConcen2), double(r.dConcen3));
        }
    }
    const int groups = std::clamp(c.iChrom_Group + 1, 0, static_cast<int>(m.ChromGroup.size()));
    std::printf("\ngroups (%d)\n", groups);
    if (groups > 0) {
        std::printf("%5s  %s %12s %14s  %s  %s  %s\n", "N", pad("group", 24).c_str(),
                    "height, mV", "area, mV*min", pad(concHeader(0), 14).c_str(),
                    pad(concHeader(1), 14).c_str(), pad(concHeader(2), 14).c_str());
        for (int i = 0; i < groups; ++i) {
            const INFORM_GROUP& g = m.ChromGroup[static_cast<std::size_t>(i)];
            std::printf("%5d  %s %12.4f %14.5f  %-14.5f  %-14.5f  %-14.5f\n", i + 1,
                        pad(groupName(m, g.iNumGroup), 24).c_str(), double(g.dHeight),
                        double(g.dArea), double(g.dConcen), double(g.dConcen2),
                        double(g.dConcen3));
        }
    }
}

int runInfo(const std::vector<std::string>& args) {
    std::string file;
    bool json = false;
    int lang = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--lang" && i + 1 < args.size() &&
                   (args[i + 1] == "ru" || args[i + 1] == "en")) {
            // --lang takes only ru or en. Any other value, or none, leaves "--lang" to the
            // bad-argument branch. lang 0 is Russian, the default, and 1 is English.
            lang = args[++i] == "en" ? 1 : 0;
        } else if (!a.empty() && a[0] != '-' && file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "tiberlan-host: bad argument '%s'\nusage: tiberlan-host %s\n",
                         a.c_str(), kUsage);
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: tiberlan-host %s\n", kUsage);
        return 2;
    }

    std::vector<std::uint8_t> bytes;
    std::string error;
    // The whole file is held in memory because loading works from bytes and may need a second pass
    // over the same bytes.
    if (tiberlan::loader::readWholeFile(file, bytes, error) !=
        tiberlan::loader::FileReadStatus::Ok) {
        std::fprintf(stderr, "tiberlan-host: %s\n", error.c_str());
        return 1;
    }
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    m->LangIndex = lang;
    bool ok = m->LoadChromFromBytes(bytes, true, true, false);
    // The graph section has no mark of its own: it is there when bytes follow the journal.
    if (ok && m->ChromChecks.graphsPos < bytes.size()) {
        // Graphs are loaded only on this second pass, which parses the same bytes again with the
        // flag set. graphsPos comes from the first pass.
        m->AddCalcGraphLoad = true;
        ok = m->LoadChromFromBytes(bytes, true, true, false);
    }
    // Reached when either pass fails. The load errors collected are listed under the message.
    if (!ok) {
        std::fprintf(stderr, "tiberlan-host: cannot read chromatogram %s\n", file.c_str());
        for (const auto& e : m->LoadErrors) std::fprintf(stderr, "  %s\n", e.c_str());
        return 1;
    }
    // JSON replaces both the summary and the tables; --lang then affects only the loaded module.
    if (json)
        std::fputs(tiberlan::loader::chromToJson(*m).c_str(), stdout);
    else {
        printSummary(*m, file);
        printTables(*m, lang == 1);
    }
    // Output is flushed and checked, so a failed write to stdout, such as a full disk or a closed
    // pipe, gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

std::string helpText() {
    return "Reads a chromatogram stream file (.chr, or an older .chrom) and prints it: the\n"
           "header, the detectors, the peak table of every detector, and the identification\n"
           "and group tables.\n"
           "\n"
           "  --json          every field as one JSON object instead\n"
           "  --lang ru|en    language of the texts (default ru)\n";
}

// The static object registers "info" with its usage, summary, help text and handler when the
// program loads.
const host::RegisterCommand reg("info", kUsage, "print what a chromatogram file holds", helpText,
                                runInfo);

}  // namespace
