// Sample passport job: four samples of a series taken at metering stations, every field
// filled; the series uses the laboratory's LIMS codes as sample numbers.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

// Writes the passport header and then iMax_Passport sample records directly after it, all in one
// byte string.
Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    TYPE_PASSPORT p{};
    tiberlan::records::setAnsiText(p.szKey_Passport, "Tiberlan v2.1");
    // The header stores its own size and the size of one sample record, so a reader can find and
    // step over the records that follow it.
    p.iLong_Passport = sizeof(TYPE_PASSPORT);
    p.iLong_Passport_One = sizeof(TYPE_PASSPORT_ONE);
    tiberlan::records::setAnsiText(p.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(p.szCom, "Отбор проб на узлах учёта газа по графику ППР");
    p.bChrom = 1;
    p.bLims = 1;
    const char* places[] = {"Узел учёта № 3, вход", "Узел учёта № 3, выход",
                            "ГРС «Северная», линия 1", "ГРС «Северная», линия 2"};
    const char* comments[] = {"Газ природный, без примесей", "Повторный отбор",
                              "Проба с конденсатом", "Контрольная проба"};
    // The places and comments arrays hold four entries each, and the loop indexes them by i, so
    // this count may not go above four.
    p.iMax_Passport = 4;
    Bytes out = bytesOf(p);
    for (int i = 0; i < p.iMax_Passport; ++i) {
        TYPE_PASSPORT_ONE one{};
        one.iNumVial = i + 1;
        one.iNumProba = 101 + i;
        // LIMS code for sample i. For example, i = 0 gives "04500-26" and i = 3 gives "04503-26".
        tiberlan::records::setAnsiText(one.szNumProba, "0" + std::to_string(4500 + i) + "-26");
        tiberlan::records::setAnsiText(one.szProbaPlace, places[i]);
        tiberlan::records::setAnsiText(one.szProba, comments[i]);
        // Sample i is taken at hour 8 + i and minute 10·i plus a random 0–9, so i = 3 falls
        // between 11:30 and 11:39.
        one.dtDateTimeProba = dateTime(2026, 3, 12, 8 + i, 10 * i + rnd.integer(0, 9));
        tiberlan::records::setAnsiText(one.szChrom,
                                       "C:\\Tiberlan\\Data\\probe_" + std::to_string(101 + i) + ".chr");
        append(out, bytesOf(one));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    // The synthesized bytes go into the block unchanged, so staging never fails.
    job.blocks[mmf_PASPORT_PROBE] = main;
    return true;
}

const JobKind kind{"passport",
                   1u << 11,
                   mmf_PASPORT_PROBE,
                   "sample passport report: the samples of a series with place and time",
                   "the raw bytes of the passport block (header and samples)",
                   synthesize,
                   stage};
// Registering from a static object makes the kind known before main runs.
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
