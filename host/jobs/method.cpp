// Method job: the method stream, print settings and the calibration pictures of its components
// and groups.
#include <memory>

#include "chrom_tools.h"
#include "jobs/job.h"
#include "records/text.h"
#include "stream.h"

namespace host::jobs {

namespace {

// The method of the demo chromatogram, with three calibration points per component and group
// on a straight line through zero.
Bytes synthesize(std::uint64_t seed) {
    auto m = synthChromModule(synth::demoScenario(seed));
    Random rnd(seed);
    auto points = [&](auto& grad, auto& list, double slope) {
        grad.iNum_PointAll = 3;
        grad.bGrad_Func = 1;
        grad.dGrad_K1[0] = slope;
        list.assign(3, {});
        for (int i = 0; i < 3; ++i) {
            auto& p = list[static_cast<std::size_t>(i)];
            p.dGrad_Conc = 0.5 * (i + 1);
            p.dGrad_RespS[0] = p.dGrad_Conc / slope * rnd.between(0.98, 1.02);
            p.dGrad_RespH[0] = p.dGrad_RespS[0] / 20;
            p.dGrad_Volume = 1;
            tiberlan::records::setAnsiText(p.szName_Chrom, "CAL" + std::to_string(i + 1));
            tiberlan::records::setAnsiText(p.szDate, "12.03.26");
            tiberlan::records::setAnsiText(p.szTime, "10:0" + std::to_string(i) + ":00");
        }
    };
    for (int c = 0; c < m->method.iMax_Comp && c < static_cast<int>(m->methCOMPS.size()); ++c) {
        auto& comp = m->methCOMPS[static_cast<std::size_t>(c)];
        points(comp.GradInfo, comp.GradPointList, rnd.between(1e-4, 5e-4));
    }
    for (int g = 0; g < m->method.iMax_Group && g < static_cast<int>(m->methGROUPS.size()); ++g) {
        auto& group = m->methGROUPS[static_cast<std::size_t>(g)];
        points(group.GradInfo, group.GradPointList, rnd.between(1e-4, 5e-4));
    }
    tiberlan::loader::MemoryStream s;
    m->SaveMethodToStream(s);
    return s.take();
}

// One calibration picture per component (or group): its points and the line through them.
template <class List>
Bytes calibrationPictures(const List& list, int count) {
    Bytes out;
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        const auto& item = list[static_cast<std::size_t>(i)];
        std::vector<std::pair<double, double>> pts;
        for (const auto& p : item.GradPointList) pts.emplace_back(p.dGrad_RespS[0], p.dGrad_Conc);
        if (pts.empty()) pts = {{0, 0}, {1, 1}};
        append(out, plotBitmap(320, 200, {pts}));
    }
    return out;
}

bool stage(const Bytes& main, Job& job, std::string& error) {
    auto cm = std::make_unique<TChromModule>();
    cm->AllowErrorMessages = false;
    if (!cm->LoadMethodFromBytes(main)) {
        error = "not a readable method stream";
        return false;
    }
    job.blocks[mmf_METHOD] = main;
    job.blocks[mmf_PRINTINFO] = defaultPrintSettings();
    job.blocks[mmf_BITMAPGRAD_COMPS] = calibrationPictures(cm->methCOMPS, cm->method.iMax_Comp);
    job.blocks[mmf_BITMAPGRAD_GROUPS] = calibrationPictures(cm->methGROUPS, cm->method.iMax_Group);
    return true;
}

const JobKind kind{"method",
                   1u << 1,
                   mmf_METHOD,
                   "method report: components, groups and calibration points of a method",
                   "a method stream",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
