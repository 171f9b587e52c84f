// One validation step per record family, run right after loading. Counts and indexes that
// arrive from a stream, block or file are turned into values that are safe to use: clamped to
// the table capacity and to what was actually stored. Code behind this step uses only the
// validated values. Each step lists what it clamped or refused as readable messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/chrom.h"
#include "records/method.h"
#include "records/print.h"

namespace tiberlan::records {

// Table capacities of the in-memory holders.
inline constexpr int kMaxPeaks = 4000;
inline constexpr int kMaxIdents = 1000;
inline constexpr int kMaxGroups = 600;
inline constexpr int kMaxCompStats = 1000;
inline constexpr int kMaxComps = 1000;
inline constexpr int kMaxMethodGroups = 600;
inline constexpr int kMaxGraphs = 100;
inline constexpr int kMaxGraphPoints = 1001;
inline constexpr int kMaxTabGraphs = 10;
inline constexpr int kMaxMiddle = 17;
inline constexpr int kMaxCalcText = 100000;
inline constexpr int kMaxEvents = 50;
inline constexpr int kMaxInverts = 10;
inline constexpr int kMaxDenseSwitches = 32;
inline constexpr int kMaxPackets = 101;
inline constexpr int kMaxConvergenceRows = 1000;
inline constexpr int kMaxSeriesChroms = 18;
inline constexpr int kMaxStatRuns = 15;
inline constexpr int kMaxFgcComps = 25;
// Lists a block or stream announces without a table of fixed size: bounded so that no stored
// count can ask for more memory than a job may take (a few hundred MB at most in all).
inline constexpr int kMaxGradRows = 1000;           // calibration mixture components
inline constexpr int kMaxPassportSamples = 10000;   // samples of one passport
inline constexpr int kMaxCalibrationPoints = 500;   // points of one component or group
inline constexpr int kMaxJournalEntries = 100000;   // journal of one chromatogram
inline constexpr int kChromVersion = 14;
inline constexpr int kPrintVersion = 16;
inline constexpr int kChromPrefix = 35;       // version, key and the five iLong_* of the header
inline constexpr int kMethodPrefix = 43;      // version, key and the seven iLong_* of the method
inline constexpr int kListHeaderPrefix = 23;  // version, key and the two lengths of a list header

using Messages = std::vector<std::string>;

// A list of stored records of one stored length.
struct ListCounts {
    std::int64_t announced = 0;  // count the record says (negative counts as 0)
    std::int64_t inStream = 0;   // records present, wholly or partly, in the bytes that remain
    std::int32_t kept = 0;       // records kept: at most the table capacity
    std::int32_t length = 0;     // stored length of one record
    std::uint64_t bytes() const { return static_cast<std::uint64_t>(inStream) * length; }
};

// Plans `count` records of `length` bytes in `available` bytes for a table of `capacity`.
// A positive count with a length below 1 refuses (returns false, with a message); surpluses are
// dropped with a message naming `what`.
bool planList(const char* what, std::int64_t count, std::int64_t length, std::uint64_t available,
              std::int64_t capacity, ListCounts& out, Messages& messages);

// Bytes to copy into a single fixed record from a block: the smallest of the size the
// configuration states, the block's real size and the record's size.
std::size_t singleRecordCopy(std::int64_t statedSize, std::uint64_t blockSize,
                             std::size_t recordSize);

// An index into a table of `count` entries, or -1 when it is outside.
inline int checkedIndex(std::int64_t index, std::int64_t count) {
    return (index >= 0 && index < count) ? static_cast<int>(index) : -1;
}

// ---- chromatogram stream ----

struct ChromCounts {
    bool versionOk = false;  // bChrom_Version is the one readable version
    bool refused = false;    // the header cannot be used: the reception error
    Messages messages;

    std::int32_t headerLen = 0;  // iLong_DatChrom: stored header length, where the signal starts
    std::uint32_t headerBytesRead = 0;  // bytes of INFORM_CHROM that came from the stream

    // Working detectors: column c of the signal belongs to channel columnChannel[c].
    int columns = 0;
    std::array<int, 10> columnChannel{};  // -1 beyond `columns`
    std::array<int, 10> channelColumn{};  // column of channel d, -1 when it has none
    std::array<int, 10> methodDet{};      // bBasWrkMet[d] when below 10, else -1

    // Sections, in stream order; positions from the stream start.
    std::uint64_t signalPos = 0;
    std::int64_t signalPoints = 0;  // points kept: lChrom_Long bounded by the bytes present
    std::uint64_t methodPos = 0;
    std::int64_t methodLen = 0;  // bytes of the method present (lSize_Method bounded)
    std::uint64_t calcPos = 0;
    std::int64_t calcLen = 0;   // iLong_Calc: bytes the calculation text occupies
    std::int32_t calcKept = 0;  // bytes of it present and kept (at most 100000)
    std::uint64_t peaksPos = 0;
    ListCounts peaks;                  // all detectors together; kept <= 4000
    std::array<int, 10> peakCount{};   // per channel, from the kept peaks
    std::array<int, 10> peakOffset{};  // index of the channel's first peak in the peak table
    std::uint64_t identsPos = 0;
    ListCounts idents;  // kept <= 1000
    std::uint64_t groupsPos = 0;
    ListCounts groups;  // kept <= 600
    std::uint64_t statsPos = 0;
    ListCounts stats;  // component statistics (only with bOut_Static); kept <= 1000
    std::uint64_t journalPos = 0;
    ListCounts journal;
    std::uint64_t graphsPos = 0;  // where the graph section would start

    int tabGraphs = 0;  // bNum_TabGraph, at most 10
    int middle = 0;     // bNum_Middle, at most 17
};

// Validates a chromatogram header read from a stream of `streamSize` bytes (the header at its
// start). `h` is the header as read: zero-filled past what was stored.
ChromCounts validateChrom(const INFORM_CHROM& h, std::uint64_t streamSize);

// Points of one stored graph: `inStream` to step over, `kept` at most 1001.
struct GraphPoints {
    std::int64_t inStream = 0;
    int kept = 0;
};
GraphPoints planGraphPoints(std::int32_t iNumPoints, std::uint64_t available, Messages& messages);

// ---- method stream ----

struct MethodCounts {
    bool refused = false;
    Messages messages;
    std::int32_t headerLen = 0;  // iLong_Method, at least 43
    int comps = 0;               // iMax_Comp clamped to 0..1000
    int groups = 0;              // iMax_Group clamped to 0..600
    std::int32_t compLen = 0, compGradLen = 0, compPointLen = 0;
    std::int32_t groupLen = 0, groupGradLen = 0, groupPointLen = 0;
    std::array<int, 10> events{};   // iProc_NumEvent per method detector, 0..50
    std::array<int, 10> inverts{};  // iProc_NumInvert per method detector, 0..10
    int denseSwitches = 0;          // bNumPos_DenseSwitch, 0..32
    // Component indexes of the method, -1 when none or outside the validated components.
    int compMain = -1, compIntSt = -1, compReper = -1, compSolution = -1;
};

// Validates a method header; `available` is the number of bytes of the method stream from its
// start (use UINT64_MAX when the header stands alone).
MethodCounts validateMethod(const TYPE_METHOD& m, std::uint64_t available);

// Calibration points following one TYPE_COMP_GRAD / TYPE_GROUP_GRAD: iNum_PointAll bounded by
// the bytes that remain (the point lists have no fixed table).
ListCounts planCalibrationPoints(std::int32_t iNumPointAll, std::int32_t pointLen,
                                 std::uint64_t available, Messages& messages);

// Detector index of a component or group (bComp_MainD, bGroup_MainD): -1 when 10 or more.
inline int checkedDetector(std::int64_t d) {
    return checkedIndex(d, 10);
}

// ---- print blocks ----

struct PrintInfoCounts {
    bool versionOk = false;  // iPrint_Version == 16
    int importType = -1;     // bImport_Type when 0..14, else -1
    Messages messages;
};
PrintInfoCounts validatePrintInfo(const INFORM_PRINT& p);

// A selected print range first..last (iPrint_CompOne/Last, iPrint_GroupOne/Last) clamped to
// `count` entries; empty (first > last) when nothing of it exists.
struct IndexRange {
    int first = 0;
    int last = -1;
    bool empty() const { return last < first; }
};
IndexRange clampRange(std::int64_t first, std::int64_t last, int count);

struct NoiseCounts {
    int fgcComps = 0;  // bNumComp_FGC, at most 25
    Messages messages;
};
NoiseCounts validateNoise(const INFORM_NOISE_SLOPE& n);

struct StatistCounts {
    int runs = 0;      // bStat_Num, at most 15
    int calcRuns = 0;  // bStat_NumCalc, at most 15
    Messages messages;
};
StatistCounts validateStatist(const INFORM_STATIC_PRINT& s);

struct MetrologCounts {
    bool refused = false;  // block shorter than the record
    int chroms = 0;        // iNum_Chrom, at most 18
    ListCounts rows;       // convergence rows, at most 1000, bounded by the block
    Messages messages;
};
MetrologCounts validateMetrolog(const INFORM_METROLOG_PRINT& r, std::uint64_t blockSize);

// Header-plus-list blocks: the elements start at headerLen from the block start.
struct ListBlockCounts {
    bool refused = false;
    std::int32_t headerLen = 0;
    ListCounts elements;
    Messages messages;
};
ListBlockCounts validateGrad(const TYPE_GRAD& g, std::uint64_t blockSize);
ListBlockCounts validatePacket(const TYPE_PACKET& p, std::uint64_t blockSize);
ListBlockCounts validatePassport(const TYPE_PASSPORT& p, std::uint64_t blockSize);

}  // namespace tiberlan::records
