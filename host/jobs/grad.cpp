// Calibration job: the calibration header with its component rows, and print settings.
#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    const char* names[] = {"Метан", "Этан", "Пропан", "н-Бутан"};
    TYPE_GRAD g{};
    tiberlan::records::setAnsiText(g.szKey_Grad, "Tiberlan v2.1");
    g.iLong_Grad = sizeof(TYPE_GRAD);
    g.iLong_Grad_One = sizeof(TYPE_GRAD_ONE);
    tiberlan::records::setAnsiText(g.szName, "ГСО 10541-2014");
    tiberlan::records::setAnsiText(g.szComment, "Градуировочная смесь углеводородов");
    g.iMax_Grad = 4;
    g.bGrad_Size = 1;
    tiberlan::records::setAnsiText(g.szNumDoc, "12-345");
    g.dtDateTimeDoc = dateTime(2026, 3, 12);
    g.bTypeGCO = 1;
    Bytes out = bytesOf(g);
    for (const char* name : names) {
        TYPE_GRAD_ONE one{};
        tiberlan::records::setAnsiText(one.szComp_Name, name);
        one.dConc_Grad = rnd.between(0.1, 5.0);
        one.dConc_Error = one.dConc_Grad * 0.02;
        append(out, bytesOf(one));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_GRAD] = main;
    job.blocks[mmf_PRINTINFO] = defaultPrintSettings();
    return true;
}

const JobKind kind{"grad",
                   1u << 5,
                   mmf_GRAD,
                   "calibration report: certified mixture and its components",
                   "the raw bytes of the calibration block (header and rows)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
