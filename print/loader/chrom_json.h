// The loaded chromatogram as one JSON document, every record field under its own name.
#pragma once

#include <string>

class TChromModule;

namespace tiberlan::loader {

// Keys: header, signal, method (with components and groups), calcInfo, peaks (one array per
// channel), idents, groups, compStat, journal, graphs, detectors (the detector table), names
// (module, detector-set, device and calculation-type names) and errors. Texts are decoded to
// UTF-8.
std::string chromToJson(const TChromModule& m);

}  // namespace tiberlan::loader
