// Calibration job: a certified reference gas mixture (header and component rows) and the print
// settings that name its file.
#include <cmath>
#include <iterator>

#include "jobs/job.h"
#include "records/print.h"
#include "records/text.h"

namespace host::jobs {

namespace {

using tiberlan::records::setAnsiText;

// Components of a natural-gas reference mixture in nitrogen, with their nominal contents in
// mg/m3; the seed varies the certified values within a few per cent.
struct Nominal {
    const char* name;
    double conc;
};
constexpr Nominal kComponents[] = {
    {"Метан", 9850.0},    {"Этан", 1240.0},    {"Пропан", 612.5},
    {"изо-Бутан", 205.0}, {"н-Бутан", 198.4},  {"изо-Пентан", 51.2},
    {"н-Пентан", 49.8},   {"н-Гексан", 20.15}, {"Диоксид углерода", 1830.0},
    {"Кислород", 95.0},
};

Bytes synthesize(std::uint64_t seed) {
    Random rnd(seed);
    TYPE_GRAD g{};
    g.bGrad_Version = 1;
    setAnsiText(g.szKey_Grad, "Tiberlan v2.1");
    g.iLong_Grad = sizeof(TYPE_GRAD);
    g.iLong_Grad_One = sizeof(TYPE_GRAD_ONE);
    setAnsiText(g.szName, "ГСО-ПГС природного газа в азоте, баллон 4417");
    setAnsiText(g.szComment,
                "Поверочная газовая смесь 1-го разряда. Срок годности 12 месяцев, хранить при "
                "температуре от 5 до 40 °С. Баллон перед отбором выдержать 24 ч при температуре "
                "помещения.");
    g.bGrad_Size = 3;  // mg/m3: a gas mixture, so its diluent prints
    setAnsiText(g.szNumDoc, "10541-2014/417");
    g.dtDateTimeDoc = dateTime(2026, 3, 12);
    g.bTypeGCO = 1;
    g.bTypeGasGCO = 0;
    g.iMax_Grad = static_cast<std::int32_t>(std::size(kComponents));
    Bytes out = bytesOf(g);
    for (const Nominal& c : kComponents) {
        TYPE_GRAD_ONE one{};
        one.bGrad_Version = 1;
        setAnsiText(one.szComp_Name, c.name);
        // Certified to four significant digits, with an expanded uncertainty of 1 to 3 %.
        const double conc = c.conc * rnd.between(0.97, 1.03);
        const double scale = std::pow(10.0, 3 - static_cast<int>(std::floor(std::log10(conc))));
        one.dConc_Grad = std::round(conc * scale) / scale;
        one.dConc_Error = std::round(one.dConc_Grad * rnd.between(0.01, 0.03) * scale) / scale;
        append(out, bytesOf(one));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string&) {
    job.blocks[mmf_GRAD] = main;
    INFORM_PRINT p = recordOf<INFORM_PRINT>(defaultPrintSettings());
    setAnsiText(p.szNameFile, "C:\\Tiberlan\\Grad\\ng-4417.grd");
    job.blocks[mmf_PRINTINFO] = bytesOf(p);
    return true;
}

const JobKind kind{"grad",
                   1u << 5,
                   mmf_GRAD,
                   "calibration report: a certified mixture of ten components in nitrogen",
                   "the raw bytes of the calibration block (header and rows)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
