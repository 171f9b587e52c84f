// Chromatograms as delimited text: comma, semicolon, tab or space separated, decimal point or
// decimal comma, optional header lines; two columns (time, signal) or one signal column at a
// given rate. Read line by line, so a file of any size costs only its points.
#pragma once

#include <optional>
#include <string>

#include "outside_run.h"

namespace host::outside {

struct TextOptions {
    std::optional<double> rateHz;     // one signal column at this rate
    std::optional<double> timeToSec;  // seconds per time unit (60 for minutes), else the header says
    std::optional<double> resampleHz;  // unevenly spaced times go onto this grid
};

bool readDelimited(const std::string& path, const TextOptions& opt, Run& run, std::string& error);

}  // namespace host::outside
