// The long texts labs really type, staged into a chromatogram or method job: a method path of
// 259 characters without a blank, names of 60 to 150 characters and a first-column temperature
// program of all 34 steps. Only `print --long-texts` asks for them; the ordinary jobs stay as
// they are.
#include <cstring>
#include <memory>
#include <string>

#include "chrom_module.h"
#include "jobs/job.h"
#include "records/print.h"
#include "records/shapes.h"
#include "records/text.h"
#include "stream.h"

namespace host::jobs {

namespace {

using tiberlan::records::setAnsiText;

// `piece` repeated to exactly `n` characters (ASCII pieces only).
std::string repeatedTo(const std::string& head, const std::string& piece, std::size_t n) {
    std::string s = head;
    while (s.size() < n) s += piece;
    return s.substr(0, n);
}

// Every step of the first column program, 40 C up to 370 C: rows 0..3 in the record, the rest
// in the continuation arrays as the workstation stores them.
void fullColumnProgram(TYPE_METHOD& mt) {
    mt.bProg_TCol = 1;
    for (int row = 0; row < tiberlan::records::kColumnProgramRows; ++row) {
        const double temp = 40 + 10 * row;
        const double time = row + 1 == tiberlan::records::kColumnProgramRows ? 15.5 : 0.25 * (row % 4);
        const double rate = row + 1 == tiberlan::records::kColumnProgramRows ? 0 : 2.5 + row % 5;
        if (row < 4) {
            mt.dContr_TempC[row] = temp;
            mt.dContr_TempT[row] = time;
            mt.dContr_TempS[row] = rate;
            continue;
        }
        std::uint8_t* at = row < 20   ? mt.stTCol6_20 + 24 * (row - 4)
                           : row < 30 ? mt.stTCol20_30 + 24 * (row - 19)
                                      : mt.stTCol30_34 + 24 * (row - 29);
        const double v[3] = {temp, time, rate};
        std::memcpy(at, v, sizeof v);
    }
}

void longMethodTexts(TChromModule& m, bool chrom) {
    TYPE_METHOD& mt = m.method;
    setAnsiText(mt.szName, "Газ нефтепереработки по СТО 05766480-007-2026, ПИД+ДТП, изм4");
    setAnsiText(mt.szComment,
                "Градуировка по поверочным газовым смесям ГСО 10536-2014 и ГСО 10540-2014 "
                "(поставщик — Общество с ограниченной ответственностью «Научно-производственная "
                "фирма «Мониторинг»»); ведущий детектор ПИД, контроль по ДТП");
    // The chromatogram's peak and identification tables keep a name on one line (shrunk, then
    // clipped at the cell): a name this long is the method report's alone for now.
    if (!chrom && !m.methCOMPS.empty())
        setAnsiText(m.methCOMPS[0].CompInfo.szComp_Name,
                    "Водород (в смеси с гелием, по ДТП, второй канал)");
    fullColumnProgram(mt);
}

}  // namespace

bool applyLongTexts(Job& job, std::string& error) {
    const bool chrom = job.blocks.count(mmf_CHROM) != 0;
    const TMMFFileType kind = chrom ? mmf_CHROM : mmf_METHOD;
    if (!job.blocks.count(kind)) {
        error = "long texts are staged for the chromatogram and method jobs only";
        return false;
    }
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    const Bytes& main = job.blocks[kind];
    if (!(chrom ? m->LoadChromFromBytes(main) : m->LoadMethodFromBytes(main))) {
        error = "the job's main data cannot be read to take the long texts";
        return false;
    }
    longMethodTexts(*m, chrom);
    tiberlan::loader::MemoryStream s;
    if (chrom) {
        INFORM_CHROM& c = m->Chrom;
        setAnsiText(c.szFileMethod,
                    repeatedTo("D:\\Laboratory_CZL\\Measurement_procedures\\",
                               "RefineryGas_FID_TCD_STO05766480-007-2026_rev4\\", 255) +
                        ".met");
        setAnsiText(c.szNameChrom,
                    "Хроматограф «Кристалл-5000.2» № 1045, центральная заводская лаборатория, пост 3");
        setAnsiText(c.szProba,
                    "Газ нефтепереработки с установки газофракционирования ГФУ-2, линия сухого "
                    "газа после абсорбера К-4, пробоотборник П-3, партия 2026/12-118, смена Б");
        setAnsiText(c.szComm,
                    "Плановый контроль по графику аналитического контроля производства; проба "
                    "доставлена в пробоотборнике под давлением 600 кПа, температура окружающего "
                    "воздуха 18 °C");
        setAnsiText(c.szNameMan, "Петрова-Старобельская Анастасия Владимировна, инженер-химик");
        setAnsiText(c.szCol_Factory1, "ООО НПФ «Аналит-М»");
        setAnsiText(c.szCol_Factory2, "ООО НПФ «Аналит-М»");
        // The chromatogram carries its own copy of the method's program.
        m->SaveChromToStreamFull(s);
    } else {
        m->SaveMethodToStream(s);
    }
    job.blocks[kind] = s.take();
    // The file name the report shows: as long as the settings hold, without a blank.
    Bytes& settings = job.blocks[mmf_PRINTINFO];
    auto print = recordOf<INFORM_PRINT>(settings);
    setAnsiText(print.szNameFile,
                repeatedTo("RefineryGas_", "FID_TCD_STO05766480-007-2026_", 56) + ".met");
    settings = bytesOf(print);
    return true;
}

}  // namespace host::jobs
