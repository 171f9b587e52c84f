// Method job: the method stream, print settings and the calibration pictures of its components
// and groups.
#include <memory>

#include "chrom_tools.h"
#include "jobs/demo_method.h"
#include "records/print.h"
#include "records/text.h"
#include "stream.h"

namespace host::jobs {

namespace {

// The demo method, the one the chromatogram job shares.
Bytes synthesize(std::uint64_t seed) {
    auto m = synthChromModule(synth::demoScenario(seed));
    applyDemoMethod(*m, seed);
    tiberlan::loader::MemoryStream s;
    m->SaveMethodToStream(s);
    return s.take();
}

bool stage(const Bytes& main, Job& job, std::string& error) {
    auto cm = std::make_unique<TChromModule>();
    cm->AllowErrorMessages = false;
    if (!cm->LoadMethodFromBytes(main)) {
        error = "not a readable method stream";
        return false;
    }
    job.blocks[mmf_METHOD] = main;
    auto print = recordOf<INFORM_PRINT>(defaultPrintSettings());
    tiberlan::records::setAnsiText(print.szNameFile, "refgas_c1c9.met");
    print.bFlag_RegPress1 = 1;  // the chromatograph regulates column 1 pressure: its program prints
    job.blocks[mmf_PRINTINFO] = bytesOf(print);
    job.blocks[mmf_BITMAPGRAD_COMPS] = calibrationPictures(*cm, false);
    job.blocks[mmf_BITMAPGRAD_GROUPS] = calibrationPictures(*cm, true);
    return true;
}

const JobKind kind{"method",
                   1u << 1,
                   mmf_METHOD,
                   "method report: passport, programs, components, groups and their calibrations",
                   "a method stream",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
