// Chromatograms built in code for the loader tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chrom_module.h"

namespace loadertest {

// A chromatogram with every section: two signal columns (channels 0 and 2), peaks on channels
// 0 (4) and 2 (2), two identifications with statistics, one group, a journal of two entries, a
// calculation text, two graphs, and a method of two components (2 and 0 calibration points)
// and one group (1 point). Every record carries marker values. Headers are already in their
// canonical current form, so a write and a read give the same bytes back.
std::unique_ptr<TChromModule> fullChrom();

// The stream of fullChrom() as the workstation sends it (every section, graphs included).
std::vector<std::uint8_t> fullStream();

// Sections compared one by one; each mismatch is reported by its name.
void expectSameChrom(const TChromModule& expected, const TChromModule& actual,
                     bool withResults = true);

// Builds streams record by record with stored lengths of our choosing.
class StreamBuilder {
  public:
    template <class T>
    StreamBuilder& record(const T& r, std::int64_t storedLen, std::uint8_t filler = 0) {
        return raw(&r, sizeof(T), storedLen, filler);
    }
    StreamBuilder& raw(const void* p, std::size_t size, std::int64_t storedLen,
                       std::uint8_t filler = 0);
    StreamBuilder& bytes(const void* p, std::size_t n) {
        return raw(p, n, static_cast<std::int64_t>(n));
    }
    template <class T>
    StreamBuilder& value(const T& v) {
        return raw(&v, sizeof(T), sizeof(T));
    }
    std::size_t size() const { return data.size(); }
    std::vector<std::uint8_t> data;
};

}  // namespace loadertest
