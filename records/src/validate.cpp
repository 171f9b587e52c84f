/*
 * Checks the counts, lengths and offsets read from binary record headers (chromatogram, method,
 * print, noise, statistics, convergence and list blocks) against the bytes actually stored and
 * against fixed table capacities. Each check returns a counts structure with a refused flag and
 * human-readable messages. validateChrom walks one stream in order: header, signal, method text,
 * calculation text, peaks, identifications, groups, component statistics and journal. Each start
 * position is the previous start plus its announced byte length, so one inflated length moves
 * every later position. planList is the shared step for every run of fixed-length records. It
 * splits an announced count into the part the stored data holds and the part the table keeps.
 */
#include "records/validate.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tiberlan::records {
namespace {

// Int32 maximum held as int64; lengths and capacities are clamped to it so the results fit the
// int32 fields of ListCounts.
constexpr std::int64_t kUnbounded = std::numeric_limits<std::int32_t>::max();

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Bytes left from pos to the end; a position at or past the end gives 0 instead of an unsigned
// wraparound, so later offsets derived from inflated lengths just see nothing available.
std::uint64_t remaining(std::uint64_t pos, std::uint64_t size) {
    return pos < size ? size - pos : 0;
}

// Clamps a count to 0..cap, reporting a change.
int clampCount(const char* what, std::int64_t v, int cap, Messages& messages) {
    // Negative values become 0 and values above cap become cap, each with a message; for example v
    // = 40 with cap 32 returns 32 and reports that 32 was used.
    if (v < 0) {
        messages.push_back(std::string(what) + ": " + num(v) + " is negative, taken as 0");
        return 0;
    }
    if (v > cap) {
        messages.push_back(std::string(what) + ": " + num(v) + " exceeds the table of " + num(cap) +
                           ", " + num(cap) + " used");
        return cap;
    }
    return static_cast<int>(v);
}

}  // namespace

// Returns false only when records are announced but the stored length is below 1. Otherwise
// inStream is min(announced, records whose first byte is present) and kept is min(inStream,
// capacity). Example: count 10, length 8, available 50 gives fit 7 and inStream 7; capacity 5 then
// gives kept 5. A negative count is taken as 0 without a message here.
bool planList(const char* what, std::int64_t count, std::int64_t length, std::uint64_t available,
              std::int64_t capacity, ListCounts& out, Messages& messages) {
    // Resets every field, so the early returns below never leave values from an earlier plan.
    out = ListCounts{};
    out.announced = count < 0 ? 0 : count;
    // The length is stored clamped into int32 range whatever its value, including for empty lists.
    out.length = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(length, std::numeric_limits<std::int32_t>::min(), kUnbounded));
    // An empty list succeeds before the length check, so a zero or negative record length is
    // accepted when nothing is announced.
    if (out.announced == 0) return true;
    if (length < 1) {
        messages.push_back(std::string(what) + ": " + num(count) + " records of stored length " +
                           num(length) + " cannot be read; refused");
        // The refused list reports zero records, so callers that ignore the return value still
        // read none.
        out.announced = 0;
        return false;
    }
    const auto len = static_cast<std::uint64_t>(length);
    // A record whose first byte is present counts; its missing tail reads as zeros.
    const std::uint64_t fit = available / len + (available % len ? 1 : 0);
    out.inStream = static_cast<std::int64_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(out.announced), fit));
    if (out.inStream < out.announced)
        messages.push_back(std::string(what) + ": " + num(out.announced) + " announced, " +
                           num(out.inStream) + " present in the stored data");
    // The table capacity is capped at the int32 maximum so that kept fits its int32 field.
    const std::int64_t cap = std::min(capacity, kUnbounded);
    out.kept = static_cast<std::int32_t>(std::min(out.inStream, cap));
    if (out.kept < out.inStream)
        messages.push_back(std::string(what) + ": " + num(out.inStream) +
                           " present, the table holds " + num(cap) + "; the rest are skipped");
    return true;
}

// Size of the one copy: the smallest of the stated size, the block size and the record size, or 0
// when the stated size is not positive. For example, stated 300, block 200 and record 256 give
// 200.
std::size_t singleRecordCopy(std::int64_t statedSize, std::uint64_t blockSize,
                             std::size_t recordSize) {
    if (statedSize <= 0) return 0;
    std::uint64_t n = static_cast<std::uint64_t>(statedSize);
    n = std::min<std::uint64_t>(n, blockSize);
    n = std::min<std::uint64_t>(n, recordSize);
    return static_cast<std::size_t>(n);
}

// Each of the ten entries in the three maps starts at -1, meaning no column, no channel or no
// method detector. Three faults refuse the whole header at once: a wrong version, a header length
// below the prefix, or a header length past the stream end. Later list faults set refused but keep
// going, so every message is collected.
ChromCounts validateChrom(const INFORM_CHROM& h, std::uint64_t streamSize) {
    ChromCounts c;
    c.columnChannel.fill(-1);
    c.channelColumn.fill(-1);
    c.methodDet.fill(-1);
    Messages& msg = c.messages;

    c.versionOk = h.bChrom_Version == kChromVersion;
    if (!c.versionOk) {
        c.refused = true;
        msg.push_back("bChrom_Version: " + num(h.bChrom_Version) + " is not the readable version " +
                      num(kChromVersion));
        return c;
    }
    c.headerLen = h.iLong_DatChrom;
    if (h.iLong_DatChrom < kChromPrefix) {
        c.refused = true;
        msg.push_back("iLong_DatChrom: " + num(h.iLong_DatChrom) + " is shorter than the " +
                      num(kChromPrefix) + "-byte prefix; refused");
        return c;
    }
    if (static_cast<std::uint64_t>(h.iLong_DatChrom) > streamSize) {
        c.refused = true;
        msg.push_back("iLong_DatChrom: " + num(h.iLong_DatChrom) + " is beyond the end of the " +
                      num(static_cast<std::int64_t>(streamSize)) + "-byte stream; refused");
        return c;
    }
    // Number of bytes of h that came from the stream; fields past this point read as zero, and
    // later checks use it to tell real zeros from unread ones.
    c.headerBytesRead = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {sizeof(INFORM_CHROM), static_cast<std::uint64_t>(h.iLong_DatChrom), streamSize}));

    // Working detectors and signal columns.
    // A stream with fewer columns than working flags is still readable: column c belongs to
    // the c-th working channel, and the channels past the last column have no signal. More
    // columns than working channels would belong to no channel.
    int working = 0;
    // Example: bBasWrk with detectors 0, 2 and 3 working and bNum_BasWrk 2 maps detector 0 to
    // column 0 and detector 2 to column 1. Detector 3 still counts as working but gets no column.
    for (int d = 0; d < 10; ++d) {
        if (h.bBasWrk[d] != 0) {
            if (working < h.bNum_BasWrk) {
                c.channelColumn[d] = working;
                c.columnChannel[working] = d;
            }
            ++working;
        }
        const int m = h.bBasWrkMet[d];
        // The method detector is recorded for any detector, but an out-of-range one is reported
        // only for working detectors.
        if (m < 10) {
            c.methodDet[d] = m;
        } else if (h.bBasWrk[d] != 0) {
            msg.push_back("bBasWrkMet[" + num(d) + "]: method detector " + num(m) +
                          " does not exist; the detector has no method settings");
        }
    }
    // The maps are cleared on refusal so no partial channel mapping is returned.
    if (h.bNum_BasWrk > working) {
        c.refused = true;
        msg.push_back("bNum_BasWrk: " + num(h.bNum_BasWrk) + " columns for the " + num(working) +
                      " working detectors of bBasWrk; refused");
        c.columnChannel.fill(-1);
        c.channelColumn.fill(-1);
        return c;
    }
    if (h.bNum_BasWrk < working)
        msg.push_back("bNum_BasWrk: " + num(h.bNum_BasWrk) + " columns for the " + num(working) +
                      " working detectors of bBasWrk; the detectors past the last column have no "
                      "signal");
    c.columns = h.bNum_BasWrk;

    // Signal.
    c.signalPos = static_cast<std::uint64_t>(h.iLong_DatChrom);
    // A negative point count is reported and replaced by 0.
    std::int64_t points = h.lChrom_Long;
    if (points < 0) {
        msg.push_back("lChrom_Long: " + num(points) + " is negative, taken as 0");
        points = 0;
    }
    // Each point stores 4 bytes per column. With no columns signalPoints keeps its default and no
    // shortfall is reported. Example: 3 columns make 12-byte points, so 1000 remaining bytes hold
    // 83 points.
    const std::uint64_t pointBytes = 4ull * static_cast<std::uint64_t>(c.columns);
    if (pointBytes > 0) {
        const auto fit = remaining(c.signalPos, streamSize) / pointBytes;
        c.signalPoints = static_cast<std::int64_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(points), fit));
        if (c.signalPoints < points)
            msg.push_back("lChrom_Long: " + num(points) + " points announced, " +
                          num(c.signalPoints) + " present");
    }
    // The method starts after the announced points, not the present ones, so the layout after the
    // signal follows the header even when the signal is cut short.
    c.methodPos = c.signalPos + pointBytes * static_cast<std::uint64_t>(points);

    // Method and calculation text.
    if (h.lSize_Method < 0) {
        c.refused = true;
        msg.push_back("lSize_Method: " + num(h.lSize_Method) + " is negative; refused");
        return c;
    }
    // The method text kept is the announced size cut to what remains of the stream.
    c.methodLen = static_cast<std::int64_t>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(h.lSize_Method), remaining(c.methodPos, streamSize)));
    if (c.methodLen < h.lSize_Method)
        msg.push_back("lSize_Method: " + num(h.lSize_Method) + " bytes announced, " +
                      num(c.methodLen) + " present");
    // Like methodPos, the calculation text is placed after the announced method size, not the size
    // kept.
    c.calcPos = c.methodPos + static_cast<std::uint64_t>(h.lSize_Method);
    c.calcLen = h.iLong_Calc;
    if (c.calcLen < 0) {
        msg.push_back("iLong_Calc: " + num(h.iLong_Calc) + " is negative, taken as 0");
        c.calcLen = 0;
    }
    // The kept calculation text is bounded three ways: the announced length, the bytes left, and
    // kMaxCalcText.
    c.calcKept = static_cast<std::int32_t>(std::min<std::uint64_t>(
        {static_cast<std::uint64_t>(c.calcLen), remaining(c.calcPos, streamSize),
         static_cast<std::uint64_t>(kMaxCalcText)}));
    if (c.calcKept < c.calcLen)
        msg.push_back("iLong_Calc: " + num(c.calcLen) + " bytes announced, " + num(c.calcKept) +
                      " kept");
    // Peaks start after the announced calculation length (after negative is taken as 0), not after
    // calcKept.
    c.peaksPos = c.calcPos + static_cast<std::uint64_t>(c.calcLen);

    // Peaks. "Index of last" counts: value + 1 records, none below 0. A count the stored header
    // did not reach reads as zero-filled, which would mean one record; it means none.
    std::array<std::int64_t, 10> announced{};
    std::int64_t total = 0;
    // Counts are taken only when the whole iChrom_NP array was read; otherwise every detector
    // stays at zero peaks.
    if (c.headerBytesRead >= offsetof(INFORM_CHROM, iChrom_NP) + sizeof h.iChrom_NP) {
        for (int d = 0; d < 10; ++d) {
            // A stored -1 or lower gives 0 peaks; a stored 4 gives 5.
            announced[d] = std::max<std::int64_t>(0, std::int64_t{h.iChrom_NP[d]} + 1);
            total += announced[d];
        }
    }
    if (!planList("iChrom_NP (peaks)", total, h.iLong_Peak, remaining(c.peaksPos, streamSize),
                  kMaxPeaks, c.peaks, msg))
        c.refused = true;
    // Kept peaks are handed to detectors in order, earlier ones first. Example: announced {3, 0,
    // 4} with 5 kept gives counts 3, 0, 2 and offsets 0, 3, 3.
    std::int64_t left = c.peaks.kept;
    int offset = 0;
    for (int d = 0; d < 10; ++d) {
        const auto n = static_cast<int>(std::min(announced[d], left));
        c.peakOffset[d] = offset;
        c.peakCount[d] = n;
        offset += n;
        left -= n;
    }

    // end is the offset just past the 4-byte field. A header too short to reach it counts no
    // records instead of the single record a zero would give.
    auto lastIndexCount = [&](std::uint32_t end, std::int32_t v) -> std::int64_t {
        if (c.headerBytesRead < end) return 0;
        return std::max<std::int64_t>(0, std::int64_t{v} + 1);
    };
    const std::int64_t identCount =
        lastIndexCount(offsetof(INFORM_CHROM, iChrom_Ident) + 4, h.iChrom_Ident);
    const std::int64_t groupCount =
        lastIndexCount(offsetof(INFORM_CHROM, iChrom_Group) + 4, h.iChrom_Group);

    // Each list starts where the previous one ends, by the byte size its plan reports.
    c.identsPos = c.peaksPos + c.peaks.bytes();
    if (!planList("iChrom_Ident (identifications)", identCount, h.iLong_Ident,
                  remaining(c.identsPos, streamSize), kMaxIdents, c.idents, msg))
        c.refused = true;
    c.groupsPos = c.identsPos + c.idents.bytes();
    if (!planList("iChrom_Group (groups)", groupCount, h.iLong_Group,
                  remaining(c.groupsPos, streamSize), kMaxGroups, c.groups, msg))
        c.refused = true;
    c.statsPos = c.groupsPos + c.groups.bytes();
    // Statistics records exist only when bOut_Static is set, one per identification.
    if (!planList("bOut_Static (component statistics)", h.bOut_Static ? identCount : 0,
                  h.iLong_Static, remaining(c.statsPos, streamSize), kMaxCompStats, c.stats, msg))
        c.refused = true;
    c.journalPos = c.statsPos + c.stats.bytes();
    if (!planList("iNum_Journal (journal)", h.iNum_Journal, h.iLong_Journal,
                  remaining(c.journalPos, streamSize), kMaxJournalEntries, c.journal, msg))
        c.refused = true;
    c.graphsPos = c.journalPos + c.journal.bytes();

    // The graph and middle counts are only range-checked here; their records are planned
    // elsewhere.
    c.tabGraphs = clampCount("bNum_TabGraph", h.bNum_TabGraph, kMaxTabGraphs, msg);
    c.middle = clampCount("bNum_Middle", h.bNum_Middle, kMaxMiddle, msg);
    return c;
}

// planList's return value is ignored because the record length here is a fixed struct size. The
// negative-count message is added here because planList takes a negative count as 0 silently.
GraphPoints planGraphPoints(std::int32_t iNumPoints, std::uint64_t available, Messages& messages) {
    GraphPoints g;
    ListCounts l;
    planList("iNumPoints (graph points)", iNumPoints, sizeof(TAB_GRAPH_POINT), available,
             kMaxGraphPoints, l, messages);
    if (iNumPoints < 0)
        messages.push_back("iNumPoints (graph points): " + num(iNumPoints) +
                           " is negative, taken as 0");
    // Only whole points are data here; a cut-off last point is dropped.
    g.inStream = std::min<std::int64_t>(
        l.inStream, static_cast<std::int64_t>(available / sizeof(TAB_GRAPH_POINT)));
    // Example: 25 bytes of 12-byte points gives 3 in planList but 2 whole points here, and then at
    // most kMaxGraphPoints are kept.
    g.kept = static_cast<int>(std::min<std::int64_t>(g.inStream, kMaxGraphPoints));
    return g;
}

// available is the number of method bytes stored. The method is refused when those bytes cannot
// hold the prefix or when iLong_Method claims less than the prefix. A header longer than the
// stored bytes is not refused, but then no components or groups are counted.
MethodCounts validateMethod(const TYPE_METHOD& m, std::uint64_t available) {
    MethodCounts c;
    Messages& msg = c.messages;
    if (available < static_cast<std::uint64_t>(kMethodPrefix)) {
        c.refused = true;
        msg.push_back("method: " + num(static_cast<std::int64_t>(available)) +
                      " bytes cannot hold the " + num(kMethodPrefix) + "-byte prefix; refused");
        return c;
    }
    c.headerLen = m.iLong_Method;
    if (m.iLong_Method < kMethodPrefix) {
        c.refused = true;
        msg.push_back("iLong_Method: " + num(m.iLong_Method) + " is shorter than the " +
                      num(kMethodPrefix) + "-byte prefix; refused");
        return c;
    }
    c.compLen = m.iLong_Comp;
    c.compGradLen = m.iLong_Comp_Grad;
    c.compPointLen = m.iLong_Comp_Point;
    c.groupLen = m.iLong_Group;
    c.groupGradLen = m.iLong_Group_Grad;
    c.groupPointLen = m.iLong_Group_Point;

    const bool headerComplete = static_cast<std::uint64_t>(m.iLong_Method) <= available;
    if (!headerComplete)
        msg.push_back("iLong_Method: " + num(m.iLong_Method) +
                      " is beyond the stored method; no components or groups follow");
    // Counts the stored header did not reach read as zero already.
    c.comps = headerComplete ? clampCount("iMax_Comp", m.iMax_Comp, kMaxComps, msg) : 0;
    c.groups = headerComplete ? clampCount("iMax_Group", m.iMax_Group, kMaxMethodGroups, msg) : 0;
    // Positive counts with record lengths below 1 cannot be read; the count is set to 0 so nothing
    // is read from them.
    if (c.comps > 0 && (c.compLen < 1 || c.compGradLen < 1)) {
        c.refused = true;
        msg.push_back("iLong_Comp/iLong_Comp_Grad: " + num(c.compLen) + "/" + num(c.compGradLen) +
                      " cannot hold component records; refused");
        c.comps = 0;
    }
    if (c.groups > 0 && (c.groupLen < 1 || c.groupGradLen < 1)) {
        c.refused = true;
        msg.push_back("iLong_Group/iLong_Group_Grad: " + num(c.groupLen) + "/" +
                      num(c.groupGradLen) + " cannot hold group records; refused");
        c.groups = 0;
    }

    // Each of the ten detectors is checked separately, and the message names its index, for
    // example iProc_NumEvent[3].
    for (int d = 0; d < 10; ++d) {
        const std::string i = "[" + num(d) + "]";
        c.events[d] =
            clampCount(("iProc_NumEvent" + i).c_str(), m.iProc_NumEvent[d], kMaxEvents, msg);
        c.inverts[d] =
            clampCount(("iProc_NumInvert" + i).c_str(), m.iProc_NumInvert[d], kMaxInverts, msg);
    }
    c.denseSwitches =
        clampCount("bNumPos_DenseSwitch", m.bNumPos_DenseSwitch, kMaxDenseSwitches, msg);

    // A message is added only when checkedIndex gives a negative result for a non-negative stored
    // index, so negative stored values pass as none silently.
    auto compIndex = [&](const char* what, std::int32_t v) {
        const int i = checkedIndex(v, c.comps);
        if (i < 0 && v >= 0)
            msg.push_back(std::string(what) + ": component " + num(v) + " does not exist (" +
                          num(c.comps) + " components); taken as none");
        return i;
    };
    // These are checked against c.comps after any cut above, so a refused component table turns
    // every reference into none.
    c.compMain = compIndex("iComp_Main", m.iComp_Main);
    c.compIntSt = compIndex("iComp_IntSt", m.iComp_IntSt);
    c.compReper = compIndex("iComp_Reper", m.iComp_Reper);
    c.compSolution = compIndex("iComp_Solution", m.iComp_Solution);
    return c;
}

// The planList result is discarded: a positive count with pointLen below 1 gives announced 0 and a
// message, but no refusal flag.
ListCounts planCalibrationPoints(std::int32_t iNumPointAll, std::int32_t pointLen,
                                 std::uint64_t available, Messages& messages) {
    ListCounts l;
    planList("iNum_PointAll (calibration points)", iNumPointAll, pointLen, available,
             kMaxCalibrationPoints, l, messages);
    return l;
}

// A version mismatch is reported but does not refuse. An import type above 14 leaves importType at
// its default.
PrintInfoCounts validatePrintInfo(const INFORM_PRINT& p) {
    PrintInfoCounts c;
    c.versionOk = p.iPrint_Version == kPrintVersion;
    if (!c.versionOk)
        c.messages.push_back("iPrint_Version: " + num(p.iPrint_Version) + " is not " +
                             num(kPrintVersion));
    if (p.bImport_Type <= 14) {
        c.importType = p.bImport_Type;
    } else {
        c.messages.push_back("bImport_Type: export type " + num(p.bImport_Type) +
                             " does not exist");
    }
    return c;
}

// first may equal count, which gives an empty range, and last may be -1. Example: first 5, last
// 20, count 10 gives 5..9; count 0 gives 0..-1.
IndexRange clampRange(std::int64_t first, std::int64_t last, int count) {
    IndexRange r;
    r.first = static_cast<int>(std::clamp<std::int64_t>(first, 0, std::max(count, 0)));
    r.last = static_cast<int>(std::clamp<std::int64_t>(last, -1, std::int64_t{count} - 1));
    return r;
}

NoiseCounts validateNoise(const INFORM_NOISE_SLOPE& n) {
    NoiseCounts c;
    c.fgcComps = clampCount("bNumComp_FGC", n.bNumComp_FGC, kMaxFgcComps, c.messages);
    return c;
}

StatistCounts validateStatist(const INFORM_STATIC_PRINT& s) {
    StatistCounts c;
    c.runs = clampCount("bStat_Num", s.bStat_Num, kMaxStatRuns, c.messages);
    c.calcRuns = clampCount("bStat_NumCalc", s.bStat_NumCalc, kMaxStatRuns, c.messages);
    return c;
}

// Convergence rows follow the fixed record in the same block, so they are planned in the bytes
// after it. The record must fit whole or nothing is read.
MetrologCounts validateMetrolog(const INFORM_METROLOG_PRINT& r, std::uint64_t blockSize) {
    MetrologCounts c;
    if (blockSize < sizeof(INFORM_METROLOG_PRINT)) {
        c.refused = true;
        c.messages.push_back("convergence block: " + num(static_cast<std::int64_t>(blockSize)) +
                             " bytes cannot hold the " + num(sizeof(INFORM_METROLOG_PRINT)) +
                             "-byte record; refused");
        return c;
    }
    c.chroms = clampCount("iNum_Chrom", r.iNum_Chrom, kMaxSeriesChroms, c.messages);
    planList("iNum_Comp (convergence rows)", r.iNum_Comp, sizeof(CONVERGENCE_ROW),
             blockSize - sizeof(INFORM_METROLOG_PRINT), kMaxConvergenceRows, c.rows, c.messages);
    return c;
}

namespace {
// `refuseOverCapacity`: more elements than the table holds make the block wrong (a list the
// reports cannot cut without changing its meaning) instead of being cut.
ListBlockCounts validateListBlock(const char* what, std::int32_t headerLen, std::int32_t count,
                                  std::int32_t elemLen, std::int64_t capacity,
                                  std::uint64_t blockSize, bool refuseOverCapacity) {
    // The element area is whatever of the block follows headerLen. Example: headerLen 64 in a
    // 1000-byte block leaves 936 bytes for elements.
    ListBlockCounts c;
    c.headerLen = headerLen;
    if (headerLen < kListHeaderPrefix) {
        c.refused = true;
        c.messages.push_back(std::string(what) + ": header length " + num(headerLen) +
                             " is shorter than its " + num(kListHeaderPrefix) +
                             "-byte prefix; refused");
        return c;
    }
    if (static_cast<std::uint64_t>(headerLen) > blockSize) {
        c.refused = true;
        c.messages.push_back(std::string(what) + ": header length " + num(headerLen) +
                             " is beyond the end of the " +
                             num(static_cast<std::int64_t>(blockSize)) + "-byte block; refused");
        return c;
    }
    // A negative count passes this test and is then taken as 0 by planList.
    if (refuseOverCapacity && count > capacity) {
        c.refused = true;
        c.messages.push_back(std::string(what) + ": " + num(count) + " announced, the table holds " +
                             num(capacity) + "; refused");
        return c;
    }
    if (!planList(what, count, elemLen, blockSize - static_cast<std::uint64_t>(headerLen), capacity,
                  c.elements, c.messages))
        c.refused = true;
    return c;
}
}  // namespace

// Calibration rows over capacity refuse the block.
ListBlockCounts validateGrad(const TYPE_GRAD& g, std::uint64_t blockSize) {
    return validateListBlock("iMax_Grad (calibration)", g.iLong_Grad, g.iMax_Grad, g.iLong_Grad_One,
                             kMaxGradRows, blockSize, true);
}

// Packets over capacity are cut to the table instead of refused.
ListBlockCounts validatePacket(const TYPE_PACKET& p, std::uint64_t blockSize) {
    return validateListBlock("iMax_Method (packet)", p.iLong_Packet, p.iMax_Method,
                             p.iLong_Packet_One, kMaxPackets, blockSize, false);
}

// Passport samples over capacity refuse the block.
ListBlockCounts validatePassport(const TYPE_PASSPORT& p, std::uint64_t blockSize) {
    return validateListBlock("iMax_Passport (passport)", p.iLong_Passport, p.iMax_Passport,
                             p.iLong_Passport_One, kMaxPassportSamples, blockSize, true);
}

}  // namespace tiberlan::records
