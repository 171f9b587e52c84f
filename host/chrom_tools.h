#pragma once
// The chromatogram work of the workstation stand-in that more than one command needs: a
// synthetic chromatogram in the chromatogram module, and its processing through the processing
// library with the results the reports read.
#include <memory>
#include <string>

#include "chrom_module.h"
#include "runner.h"
#include "synth.h"

namespace host {

// The chromatogram of a scenario (signal, method with its components and groups, no peaks) in
// a fresh chromatogram module.
std::unique_ptr<TChromModule> synthChromModule(const synth::Scenario& sc, synth::Chrom* out = nullptr);

// The processing library to load: `given`, then $TIBERLAN_PROC_LIB, then the one built with this
// program, then the one beside the executable.
std::string processingLibraryPath(const std::string& given = std::string());

// Runs the processing library over the loaded chromatogram as the workstation does, then
// completes what the reports read (peak shares, module sums, identification and groups). False
// with `error` when the library cannot be loaded or rejects the chromatogram.
bool processChrom(TChromModule& m, const std::string& libraryPath, const synth::ProcOptions& opt,
                  std::string& error, synth::ProcRun* runOut = nullptr);

// What the workstation completes after the library, from the peak table: each peak's share of
// its detector's height and area, the module sums, and the identification of the method's
// components and groups.
void completeResults(TChromModule& m);

// A chromatogram file read whole into a fresh module; nullptr after saying on stderr why not.
std::unique_ptr<TChromModule> loadChromOrSay(const std::string& path);

}  // namespace host
