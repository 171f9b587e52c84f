// Reading chromatogram and method streams.
//
// A chromatogram stream is: header (iLong_DatChrom bytes), signal (point-major int32), method
// (lSize_Method bytes), calculation text (iLong_Calc bytes), then back to back the peaks of
// channels 0..9, identifications, groups, component statistics (when bOut_Static), journal and
// the graph section (read when AddCalcGraphLoad). Every stored record may be shorter or longer
// than ours; ReadStruct takes the common part.
//
// The whole stream is parsed aside and taken over only when it parsed: a corrupt stream never
// leaves half of a chromatogram behind. Sizes are computed in 64 bits, every loop is bounded by
// a table or by the bytes left, and surplus records are skipped with one seek.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

#include "chrom_module.h"

using tiberlan::loader::FileReadStatus;
using tiberlan::loader::Stream;
using tiberlan::loader::ViewStream;

bool ReadStruct(Stream& Stream, void* Buffer, int FullSize, int ActualSize) {
    if (FullSize < 0) return false;
    std::memset(Buffer, 0, static_cast<std::size_t>(FullSize));
    // A negative stored length would move backwards: nothing is read and the position stays.
    if (ActualSize < 0) return false;
    const std::int64_t p = Stream.pos();
    const std::int64_t n = std::min<std::int64_t>({FullSize, ActualSize, Stream.left()});
    Stream.read(Buffer, n);
    // The end of the stream, never its last byte: a record after the end reads as zeros.
    Stream.seek(p + ActualSize);
    return true;
}

namespace {

namespace rec = tiberlan::records;

// What a load clamped or refused. A hostile stream could produce one line per record; the list
// stops growing after kMaxNotes lines.
struct Notes {
    static constexpr std::size_t kMaxNotes = 200;
    std::vector<std::string>& list;
    std::size_t dropped = 0;
    void add(std::string line) {
        if (list.size() < kMaxNotes)
            list.push_back(std::move(line));
        else
            ++dropped;
    }
    void add(const rec::Messages& lines) {
        for (const auto& l : lines) add(l);
    }
    bool refuse(const std::string& why) {
        add("refused: " + why);
        return false;
    }
    void finish() {
        if (dropped) list.push_back("... and " + std::to_string(dropped) + " more");
        dropped = 0;
    }
};

// Reads `keep` records stored `len` bytes apart from the position into `out`.
template <class T>
void readRecords(Stream& s, std::int64_t keep, std::int32_t len, std::vector<T>& out) {
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(keep, 0)));
    for (auto& r : out) ReadStruct(s, &r, sizeof(T), len);
}

// One method read aside.
struct MethodParse {
    TYPE_METHOD header{};
    std::vector<TChromComp> comps;
    std::vector<TChromGroup> groups;
    std::int32_t gradMax = 0;
    rec::MethodCounts counts;
};

// Reads one component or group: its record, its calibration and the points that follow them.
// With `keep` false the points are only stepped over.
template <class Info, class Grad, class Point, class Entry>
void readCalibrated(Stream& s, std::int32_t infoLen, std::int32_t gradLen, std::int32_t pointLen,
                    Entry& e, Info Entry::*info, bool keep, Notes& notes) {
    ReadStruct(s, &(e.*info), sizeof(Info), infoLen);
    ReadStruct(s, &e.GradInfo, sizeof(Grad), gradLen);
    rec::Messages msg;
    const rec::ListCounts points = rec::planCalibrationPoints(
        e.GradInfo.iNum_PointAll, pointLen, static_cast<std::uint64_t>(s.left()), msg);
    notes.add(msg);
    const std::int64_t start = s.pos();
    if (keep) readRecords(s, points.kept, pointLen, e.GradPointList);
    s.seek(start + static_cast<std::int64_t>(points.bytes()));
    e.GradInfo.iNum_PointAll = points.kept;
}

// Parses a method stream from the position of `s` to its end. False when it is corrupt.
bool parseMethod(Stream& s, MethodParse& out, Notes& notes) {
    const std::int64_t p = s.pos();
    const auto available = static_cast<std::uint64_t>(s.left());
    TYPE_METHOD prefix{};
    ReadStruct(s, &prefix, rec::kMethodPrefix, rec::kMethodPrefix);
    s.seek(p);
    rec::MethodCounts check = rec::validateMethod(prefix, available);
    if (!check.refused) {
        ReadStruct(s, &out.header, sizeof(TYPE_METHOD), prefix.iLong_Method);
        check = rec::validateMethod(out.header, available);
    }
    notes.add(check.messages);
    if (check.refused) return false;
    TYPE_METHOD& m = out.header;

    // Components past the table are read too, only to find where the groups start.
    const std::int64_t stored = check.comps > 0 ? std::max<std::int64_t>(m.iMax_Comp, 0) : 0;
    std::int64_t read = 0;
    for (; read < stored && s.left() > 0; ++read) {
        const bool keep = read < check.comps;
        TChromComp scratch;
        TChromComp& c = keep ? out.comps.emplace_back() : scratch;
        readCalibrated<TYPE_COMP, TYPE_COMP_GRAD, TYPE_COMP_POINT>(
            s, check.compLen, check.compGradLen, check.compPointLen, c, &TChromComp::CompInfo, keep,
            notes);
        if (keep)
            out.gradMax =
                std::max(out.gradMax, static_cast<std::int32_t>(c.GradInfo.iNum_PointAll));
    }
    if (static_cast<std::int64_t>(out.comps.size()) < check.comps)
        notes.add("iMax_Comp: " + std::to_string(check.comps) + " components, " +
                  std::to_string(out.comps.size()) + " present in the stored method");
    m.iMax_Comp = static_cast<std::int32_t>(out.comps.size());

    for (int e = 0; e < check.groups && s.left() > 0; ++e) {
        TChromGroup& g = out.groups.emplace_back();
        readCalibrated<TYPE_GROUP, TYPE_GROUP_GRAD, TYPE_GROUP_POINT>(
            s, check.groupLen, check.groupGradLen, check.groupPointLen, g, &TChromGroup::GroupInfo,
            true, notes);
        out.gradMax = std::max(out.gradMax, static_cast<std::int32_t>(g.GradInfo.iNum_PointAll));
    }
    if (static_cast<std::int64_t>(out.groups.size()) < check.groups)
        notes.add("iMax_Group: " + std::to_string(check.groups) + " groups, " +
                  std::to_string(out.groups.size()) + " present in the stored method");
    m.iMax_Group = static_cast<std::int32_t>(out.groups.size());

    // The other counts of the method, as validated.
    for (int d = 0; d < 10; ++d) {
        m.iProc_NumEvent[d] = check.events[d];
        m.iProc_NumInvert[d] = check.inverts[d];
    }
    m.bNumPos_DenseSwitch = static_cast<std::uint8_t>(check.denseSwitches);
    out.counts = std::move(check);
    out.counts.comps = m.iMax_Comp;
    out.counts.groups = m.iMax_Group;
    return true;
}

// One chromatogram read aside.
struct ChromParse {
    INFORM_CHROM chrom{};
    rec::ChromCounts counts;
    std::array<std::vector<std::int32_t>, 10> signal;
    bool haveMethod = false;
    MethodParse method;
    std::string calc;
    std::vector<INFORM_PEAK> peaks;
    std::vector<INFORM_IDENT> idents;
    std::vector<INFORM_GROUP> groups;
    std::vector<COMP_STATIC> stats;
    std::vector<INFORM_JOURNAL> journal;  // stored entries; the module adds the spare ones
    bool haveJournal = false;
    std::vector<TAB_GRAPH> graphs;
    std::vector<std::vector<TAB_GRAPH_POINT>> graphPoints;
};

enum class ParseResult { Ok, OldVersion, Corrupt };

// Splits the point-major signal into columns; every column array gets `points` values.
void readSignal(const std::uint8_t* bytes, int columns, std::int64_t points,
                std::array<std::vector<std::int32_t>, 10>& signal) {
    for (auto& col : signal) col.assign(static_cast<std::size_t>(points), 0);
    for (std::int64_t j = 0; j < points; ++j) {
        const std::uint8_t* row = bytes + 4 * j * columns;
        for (int c = 0; c < columns; ++c)
            std::memcpy(&signal[c][static_cast<std::size_t>(j)], row + 4 * c, 4);
    }
}

ParseResult parseChrom(ViewStream& s, bool signalLoad, bool methodLoad, bool graphLoad,
                       ChromParse& out, Notes& notes) {
    const std::int64_t size = s.size();
    s.seek(0);
    INFORM_CHROM& c = out.chrom;
    ReadStruct(s, &c, rec::kChromPrefix, rec::kChromPrefix);
    s.seek(0);
    if (c.bChrom_Version != rec::kChromVersion) {
        notes.add("bChrom_Version: " + std::to_string(c.bChrom_Version) +
                  " is not the readable version " + std::to_string(rec::kChromVersion) +
                  "; nothing read");
        return ParseResult::OldVersion;
    }
    // A header length the stream cannot hold is refused by the validation on the prefix alone.
    if (c.iLong_DatChrom >= rec::kChromPrefix && c.iLong_DatChrom <= size)
        ReadStruct(s, &c, sizeof(INFORM_CHROM), c.iLong_DatChrom);
    // Counts below "none" are none; say so, as for every other count that is changed.
    for (int d = 0; d < 10; ++d)
        if (c.iChrom_NP[d] < -1)
            notes.add("iChrom_NP[" + std::to_string(d) + "]: " + std::to_string(c.iChrom_NP[d]) +
                      " is below -1, taken as -1");
    if (c.iChrom_Ident < -1)
        notes.add("iChrom_Ident: " + std::to_string(c.iChrom_Ident) + " is below -1, taken as -1");
    if (c.iChrom_Group < -1)
        notes.add("iChrom_Group: " + std::to_string(c.iChrom_Group) + " is below -1, taken as -1");
    if (c.iNum_Journal < 0)
        notes.add("iNum_Journal: " + std::to_string(c.iNum_Journal) + " is negative, taken as 0");
    out.counts = rec::validateChrom(c, static_cast<std::uint64_t>(size));
    const rec::ChromCounts& k = out.counts;
    notes.add(k.messages);
    if (k.refused) return ParseResult::Corrupt;
    // Sections are found by the sizes before them: a negative size misplaces all that follows.
    if (c.lChrom_Long < 0 || c.iLong_Calc < 0) {
        notes.refuse(c.lChrom_Long < 0 ? "lChrom_Long is negative" : "iLong_Calc is negative");
        return ParseResult::Corrupt;
    }
    // Everything after the signal is found by its size, so a signal cut short is corruption.
    if (k.columns > 0 && k.signalPoints < c.lChrom_Long) {
        notes.refuse("the signal of " + std::to_string(c.lChrom_Long) + " points does not fit in " +
                     "the stream");
        return ParseResult::Corrupt;
    }
    if (k.columns == 0 && c.lChrom_Long > 0)
        notes.add("lChrom_Long: " + std::to_string(c.lChrom_Long) +
                  " points but no working detector; taken as 0");
    c.lChrom_Long = static_cast<std::int32_t>(k.signalPoints);
    if (signalLoad) readSignal(s.data() + k.signalPos, k.columns, k.signalPoints, out.signal);

    // The method, read within its own section.
    if (methodLoad) {
        if (c.lSize_Method == 0) {
            notes.add("lSize_Method: 0, the stream holds no method; the method was not read");
        } else {
            ViewStream ms(std::span(s.data() + k.methodPos, static_cast<std::size_t>(k.methodLen)));
            if (!parseMethod(ms, out.method, notes)) return ParseResult::Corrupt;
            out.haveMethod = true;
        }
    }

    if (k.calcKept > 0)
        out.calc.assign(reinterpret_cast<const char*>(s.data() + k.calcPos),
                        static_cast<std::size_t>(k.calcKept));

    s.seek(static_cast<std::int64_t>(k.peaksPos));
    readRecords(s, k.peaks.kept, k.peaks.length, out.peaks);
    for (int d = 0; d < 10; ++d) c.iChrom_NP[d] = k.peakCount[d] - 1;

    s.seek(static_cast<std::int64_t>(k.identsPos));
    readRecords(s, k.idents.kept, k.idents.length, out.idents);
    c.iChrom_Ident = k.idents.kept - 1;

    s.seek(static_cast<std::int64_t>(k.groupsPos));
    readRecords(s, k.groups.kept, k.groups.length, out.groups);
    c.iChrom_Group = k.groups.kept - 1;

    s.seek(static_cast<std::int64_t>(k.statsPos));
    readRecords(s, k.stats.kept, k.stats.length, out.stats);

    if (c.iNum_Journal > 0 || k.journal.kept > 0) {
        s.seek(static_cast<std::int64_t>(k.journalPos));
        readRecords(s, k.journal.kept, k.journal.length, out.journal);
        out.haveJournal = true;
    }
    c.iNum_Journal = k.journal.kept;
    c.bNum_TabGraph = static_cast<std::uint8_t>(k.tabGraphs);
    c.bNum_Middle = static_cast<std::uint8_t>(k.middle);

    // Graphs of the additional calculation: at least one descriptor, then more while a whole
    // descriptor is left and the last one read was not marked last.
    s.seek(static_cast<std::int64_t>(k.graphsPos));
    if (graphLoad) {
        for (;;) {
            TAB_GRAPH& g = out.graphs.emplace_back();
            ReadStruct(s, &g, sizeof(TAB_GRAPH), sizeof(TAB_GRAPH));
            rec::Messages msg;
            const rec::GraphPoints points =
                rec::planGraphPoints(g.iNumPoints, static_cast<std::uint64_t>(s.left()), msg);
            notes.add(msg);
            const std::int64_t start = s.pos();
            readRecords(s, points.kept, sizeof(TAB_GRAPH_POINT), out.graphPoints.emplace_back());
            s.seek(start + points.inStream * static_cast<std::int64_t>(sizeof(TAB_GRAPH_POINT)));
            g.iNumPoints = points.kept;
            if (g.bLastGraph != 0 || s.left() < static_cast<std::int64_t>(sizeof(TAB_GRAPH))) break;
            if (out.graphs.size() == static_cast<std::size_t>(rec::kMaxGraphs)) {
                notes.add("graphs: more than " + std::to_string(rec::kMaxGraphs) +
                          " stored; the rest are skipped");
                break;
            }
        }
    }
    return ParseResult::Ok;
}

template <class T>
void overwrite(std::vector<T>& table, std::vector<T>&& read) {
    const std::size_t n = std::min(table.size(), read.size());
    std::move(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(n), table.begin());
}

}  // namespace

TChromModule::TChromModule()
    : ChromIdent(kMaxIdents),
      ChromPeak(kMaxPeaks),
      ChromGroup(kMaxGroups),
      ChromCompStat(kMaxCompStat),
      methCOMPS(kMaxComps),
      methGROUPS(kMaxMethodGroups),
      AddCalcGraphData(kMaxGraphs),
      AddCalcGraphDataArray(kMaxGraphs) {
    // An empty chromatogram has no peaks, identifications or groups (0 would mean one each).
    for (int d = 0; d < 10; ++d) Chrom.iChrom_NP[d] = -1;
    Chrom.iChrom_Ident = -1;
    Chrom.iChrom_Group = -1;
}

void TChromModule::showMessage(MessageKind kind, const std::string& text) const {
    if (AllowErrorMessages && OnMessage) OnMessage(kind, text);
}

void TChromModule::ReceptionError() const {
    showMessage(MessageKind::Error,
                LangText("Ошибка приема хроматограммы", "Error of reception chromatogram"));
}

bool TChromModule::LoadChromFromStream(Stream& Stream, bool SignalLoad, bool MethodLoad,
                                       bool OldMessage) {
    if (!Stream.data() && Stream.size() > 0) {
        // A stream that does not lie in memory is read into it first.
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(Stream.size()));
        Stream.seek(0);
        copy.resize(static_cast<std::size_t>(Stream.read(copy.data(), Stream.size())));
        return LoadChromFromBytes(copy, SignalLoad, MethodLoad, OldMessage);
    }
    OldChrom = false;
    ViewStream view(std::span(Stream.data(), static_cast<std::size_t>(Stream.size())));
    std::vector<std::string> errors;
    Notes notes{errors};
    ChromParse parsed;
    const ParseResult result =
        parseChrom(view, SignalLoad, MethodLoad, AddCalcGraphLoad, parsed, notes);
    notes.finish();
    Stream.seek(view.pos());
    LoadErrors = std::move(errors);
    if (result == ParseResult::OldVersion) {
        OldChrom = true;
        if (OldMessage)
            showMessage(MessageKind::Warning,
                        LoadChromFileName + "\r\n" +
                            LangText("Версия формата хроматограммы не совпадает, необходима "
                                     "переобработка",
                                     "Format version is not the same chromatogram (obsolete), "
                                     "requires reprocessing"));
        return false;
    }
    if (result == ParseResult::Corrupt) {
        ReceptionError();
        return false;
    }

    // Take over what was read; table entries past the new counts keep what they held.
    Chrom = parsed.chrom;
    ChromChecks = std::move(parsed.counts);
    if (SignalLoad) Signal = std::move(parsed.signal);
    if (parsed.haveMethod) {
        method = parsed.method.header;
        MethodChecks = std::move(parsed.method.counts);
        for (std::size_t i = 0; i < parsed.method.comps.size(); ++i)
            methCOMPS[i] = std::move(parsed.method.comps[i]);
        for (std::size_t i = 0; i < parsed.method.groups.size(); ++i)
            methGROUPS[i] = std::move(parsed.method.groups[i]);
        GradDataTimesMax = parsed.method.gradMax;
    }
    CalcInfo = std::move(parsed.calc);
    overwrite(ChromPeak, std::move(parsed.peaks));
    overwrite(ChromIdent, std::move(parsed.idents));
    overwrite(ChromGroup, std::move(parsed.groups));
    overwrite(ChromCompStat, std::move(parsed.stats));
    if (parsed.haveJournal) {
        ChromJournal = std::move(parsed.journal);
        ChromJournal.resize(ChromJournal.size() + kJournalSlack);
    }
    AddCalcGraphCount = static_cast<std::int32_t>(parsed.graphs.size());
    overwrite(AddCalcGraphData, std::move(parsed.graphs));
    overwrite(AddCalcGraphDataArray, std::move(parsed.graphPoints));
    // The peak counts of this chromatogram place each detector's peaks.
    FormDetectorsArray();
    return true;
}

bool TChromModule::LoadChromFromBytes(std::span<const std::uint8_t> Bytes, bool SignalLoad,
                                      bool MethodLoad, bool OldMessage) {
    ViewStream s(Bytes);
    return LoadChromFromStream(s, SignalLoad, MethodLoad, OldMessage);
}

bool TChromModule::LoadChromSignalFromStream(Stream& Stream) {
    const std::int64_t points = std::max<std::int64_t>(Chrom.lChrom_Long, 0);
    const int columns = std::min<int>(Chrom.bNum_BasWrk, 10);
    const std::int64_t bytes = 4 * points * columns;
    if (bytes > Stream.left()) {
        LoadErrors.push_back("signal of " + std::to_string(bytes) + " bytes, " +
                             std::to_string(Stream.left()) + " left in the stream");
        return false;
    }
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(bytes));
    Stream.read(raw.data(), bytes);
    readSignal(raw.data(), columns, points, Signal);
    return true;
}

bool TChromModule::LoadMethodFromStream(Stream& Stream) {
    // Parse from the position on a view of the bytes; a stream that does not lie in memory is
    // copied first.
    const std::int64_t start = Stream.pos();
    std::vector<std::uint8_t> copy;
    std::span<const std::uint8_t> rest;
    if (Stream.data()) {
        rest = std::span(Stream.data() + start, static_cast<std::size_t>(Stream.size() - start));
    } else {
        copy.resize(static_cast<std::size_t>(Stream.left()));
        copy.resize(static_cast<std::size_t>(Stream.read(copy.data(), Stream.left())));
        rest = copy;
    }
    ViewStream view(rest);
    std::vector<std::string> errors;
    Notes notes{errors};
    MethodParse parsed;
    const bool ok = parseMethod(view, parsed, notes);
    notes.finish();
    LoadErrors = std::move(errors);
    Stream.seek(start + view.pos());
    if (!ok) return false;
    method = parsed.header;
    MethodChecks = std::move(parsed.counts);
    for (std::size_t i = 0; i < parsed.comps.size(); ++i) methCOMPS[i] = std::move(parsed.comps[i]);
    for (std::size_t i = 0; i < parsed.groups.size(); ++i)
        methGROUPS[i] = std::move(parsed.groups[i]);
    GradDataTimesMax = parsed.gradMax;
    FormDetectorsArray();
    return true;
}

bool TChromModule::LoadMethodFromBytes(std::span<const std::uint8_t> Bytes) {
    ViewStream s(Bytes);
    return LoadMethodFromStream(s);
}

namespace {
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool TChromModule::LoadChromFile(const std::string& AFileName, bool SignalLoad, bool MethodLoad,
                                 bool OldMessage) {
    LoadChromFileName.clear();
    std::vector<std::uint8_t> bytes;
    std::string error;
    const FileReadStatus st = tiberlan::loader::readWholeFile(AFileName, bytes, error);
    if (st == FileReadStatus::Missing) {
        LoadErrors = {error};
        return false;
    }
    if (st != FileReadStatus::Ok) {
        LoadErrors = {error};
        showMessage(
            MessageKind::Error,
            std::string(LangText("Невозможно открыть файл ", "It is impossible to open a file")) +
                AFileName +
                LangText(" Возможно он используется другой программой (TiberlanWin)",
                         "Probably he is used by other program (TiberlanWin)"));
        return false;
    }
    splitPath(AFileName, LoadChromFilePath, LoadChromFileName);
    const bool read = LoadChromFromBytes(bytes, SignalLoad, MethodLoad, OldMessage);
    return read && !OldChrom;
}

bool TChromModule::LoadMethodFile(const std::string& FileName) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (tiberlan::loader::readWholeFile(FileName, bytes, error) != FileReadStatus::Ok) {
        LoadErrors = {error};
        return false;
    }
    return LoadMethodFromBytes(bytes);
}
