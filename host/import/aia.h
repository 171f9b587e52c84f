// AIA/ANDI chromatography files (ASTM E1947): netCDF with the variable and attribute names of
// the public `chrom` template, read and written through libnetcdf.
#pragma once

#include <string>

#include "outside_run.h"

namespace host::outside {

// True when the file starts like a netCDF file (classic, 64-bit offset, CDF-5 or netCDF-4).
bool looksLikeNetcdf(const std::string& path);

// The run of an AIA file: `ordinate_values` on the grid of `actual_sampling_interval` and
// `actual_delay_time` (or the times of `raw_data_retention`), units, texts, and the peak table
// when the file has one. False with `error` when the file is not such a file or is inconsistent.
bool readAia(const std::string& path, Run& run, std::string& error);

// Writes a run as an AIA file (netCDF classic): times in seconds, signal and peak values in the
// run's unit, through a temporary file renamed into place. False with `error`; an old file is
// then kept.
bool writeAia(const std::string& path, const Run& run, std::string& error);

}  // namespace host::outside
