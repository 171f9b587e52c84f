#pragma once
// The demo method of the host's jobs: a refinery-gas method on two detectors (FID for the
// hydrocarbons, TCD for the permanent gases) with 30 calibrated components in five groups, a
// column temperature program, a pressure program and integration events on both detectors.
// The method job prints it; the chromatogram job runs a chromatogram against it, so its peaks
// must elute at the components' retention times on the components' detectors.
#include <cstdint>
#include <vector>

#include "chrom_module.h"
#include "jobs/job.h"

namespace host::jobs {

struct DemoComponent {
    const char* name;
    double timeMin;  // retention time
    int detector;    // method detector: 0 FID, 1 TCD
    int group;       // 1-based group number
    double molar;    // g/mol
    double boilingC;
};

// The components in order of elution (the last one leaves the column at 17.94 min, so a run of
// 20 min holds them all).
const std::vector<DemoComponent>& demoComponents();

// Writes the demo method into `m`: the method record (passport, detectors, processing settings,
// programs, events), the components and groups with their calibrations. The chromatogram, its
// signal and everything outside the method are left alone. The same seed gives the same method.
void applyDemoMethod(TChromModule& m, std::uint64_t seed);

// The calibration pictures of the module's components (or groups), one Windows bitmap file per
// entry in list order, back to back: the block the workstation sends with a method.
Bytes calibrationPictures(const TChromModule& m, bool groups);

}  // namespace host::jobs
