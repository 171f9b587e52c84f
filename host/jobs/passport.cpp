// Sample passport job: the passport header with its samples.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t) {
    TYPE_PASSPORT p{};
    tiberlan::records::setAnsiText(p.szKey_Passport, "Tiberlan v2.1");
    p.iLong_Passport = sizeof(TYPE_PASSPORT);
    p.iLong_Passport_One = sizeof(TYPE_PASSPORT_ONE);
    tiberlan::records::setAnsiText(p.szNameMan, "Иванова А. П.");
    tiberlan::records::setAnsiText(p.szCom, "Отбор проб на узле учёта газа");
    p.iMax_Passport = 2;
    p.bChrom = 1;
    Bytes out = bytesOf(p);
    for (int i = 0; i < 2; ++i) {
        TYPE_PASSPORT_ONE one{};
        one.iNumVial = i + 1;
        one.iNumProba = 101 + i;
        tiberlan::records::setAnsiText(one.szProbaPlace, "Узел учёта № " + std::to_string(i + 3));
        tiberlan::records::setAnsiText(one.szProba, "Газ природный");
        one.dtDateTimeProba = dateTime(2026, 3, 12, 9 + i, 30);
        tiberlan::records::setAnsiText(one.szChrom, "probe_" + std::to_string(101 + i) + ".chr");
        append(out, bytesOf(one));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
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
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
