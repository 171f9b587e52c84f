// tiberlan-host info FILE [--json] [--lang ru|en]: reads a chromatogram stream file and prints
// it, as a readable summary or as one JSON object with every field.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chrom_json.h"
#include "chrom_module.h"
#include "command.h"
#include "records/text.h"

namespace {

constexpr const char* kUsage = "info FILE [--json] [--lang ru|en]";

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
    std::printf("idents:      %d\n", c.iChrom_Ident + 1);
    std::printf("groups:      %d\n", c.iChrom_Group + 1);
    std::printf("statistics:  %s\n", c.bOut_Static ? "yes" : "no");
    std::printf("journal:     %d entries\n", c.iNum_Journal);
    std::printf("calc text:   %zu bytes\n", m.CalcInfo.size());
    std::printf("graphs:      %d\n", m.AddCalcGraphCount);
    for (const auto& e : m.LoadErrors) std::printf("note:        %s\n", e.c_str());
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
        m->AddCalcGraphLoad = true;
        ok = m->LoadChromFromBytes(bytes, true, true, false);
    }
    if (!ok) {
        std::fprintf(stderr, "tiberlan-host: cannot read chromatogram %s\n", file.c_str());
        for (const auto& e : m->LoadErrors) std::fprintf(stderr, "  %s\n", e.c_str());
        return 1;
    }
    if (json)
        std::fputs(tiberlan::loader::chromToJson(*m).c_str(), stdout);
    else
        printSummary(*m, file);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const host::RegisterCommand reg("info", kUsage, runInfo);

}  // namespace
