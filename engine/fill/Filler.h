// Builds prepared pages from a report's definition and data (internal).
#pragma once

#include "engine/Report.h"

namespace tiberlan::engine {

class Filler {
  public:
    // Runs one complete prepare into report.prepared_.
    static PrepareResult run(Report& report);
};

}  // namespace tiberlan::engine
