#pragma once
// Print jobs of every kind, as the workstation stages them: each kind has one file here
// (jobs/<kind>.cpp) that registers its generator. A generator makes the kind's main data (the
// synthetic, seeded input of `synth --job` and of `print --job` without a file) and turns main
// data, synthetic or read from a file, into exactly the blocks the kind's job reads.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "exchange/mem_config.h"

namespace host::jobs {

using Bytes = std::vector<std::uint8_t>;

// The blocks of one job and the flag word that selects its report kind.
struct Job {
    std::map<TMMFFileType, Bytes> blocks;
    std::uint32_t flags = 0;          // the kind's bit; the print options add theirs
    std::int32_t protocolType = 1;    // ProtocolType of the configuration (protocol jobs)
    std::vector<std::string> notes;   // said by the host before the job starts
};

struct JobKind {
    const char* name;        // "chrom", "method", ... as given to --job
    std::uint32_t flag;      // bit of the flag word
    TMMFFileType mainBlock;  // the block a FILE stands for
    const char* summary;     // one line for --help
    const char* fileForm;    // what a FILE of this kind holds, for --help
    // The synthetic main data of the kind, the same bytes for the same seed.
    Bytes (*synthesize)(std::uint64_t seed);
    // Every block of the job from its main data; false with `error` when the data cannot serve.
    bool (*stage)(const Bytes& main, Job& job, std::string& error);
};

// The kinds, in the order of their bits.
const std::vector<const JobKind*>& jobKinds();
const JobKind* jobKind(const std::string& name);

struct RegisterJobKind {
    explicit RegisterJobKind(const JobKind& kind);
};

// --- helpers the generators share ---

template <class T>
Bytes bytesOf(const T& record) {
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &record, sizeof(T));
    return b;
}

// A record from the start of a block (zero where the block is shorter).
template <class T>
T recordOf(const Bytes& b) {
    T r{};
    std::memcpy(&r, b.data(), std::min(sizeof(T), b.size()));
    return r;
}

inline void append(Bytes& out, const Bytes& part) {
    out.insert(out.end(), part.begin(), part.end());
}

// Replaces the texts of a staged chromatogram or method job by the long ones labs type (a method
// path of 259 characters without a blank, names of 60 to 150 characters) and its first column
// program by one of all 34 steps; false with `error` for other jobs or unreadable main data.
bool applyLongTexts(Job& job, std::string& error);

// Print settings (version 16) of a job that prints everything, with the column widths and
// number formats a laboratory would choose; the default printer.
Bytes defaultPrintSettings();

// Date-time of the workstation (days since 30 Dec 1899, fraction = time of day).
double dateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A plot drawn as a Windows bitmap file: `series` of (x, y) points scaled into the picture,
// each in its own colour, on a white ground with a frame. `width` x `height` is its size on
// screen; the bitmap has four times as many pixels each way, for print.
Bytes plotBitmap(int width, int height, const std::vector<std::vector<std::pair<double, double>>>& series);

// Seeded pseudo-random numbers for the generators (the same sequence on every machine).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double uniform();  // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int integer(int lo, int hi);  // [lo, hi]

  private:
    std::uint64_t state_;
};

}  // namespace host::jobs
