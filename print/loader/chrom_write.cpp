// Writing chromatogram and method streams in their canonical current form, and the two signal
// text files. The writers work on copies: saving never changes the loaded chromatogram, and the
// counts they write always agree with the records they write.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "chrom_module.h"
#include "records/numfmt.h"
#include "records/text.h"

using tiberlan::loader::FileWriteStatus;
using tiberlan::loader::MemoryStream;
using tiberlan::loader::Stream;

namespace {

// The header is always written whole at the current record size, so a reader takes every field of
// it.
constexpr std::int32_t kChromHeaderLen = sizeof(INFORM_CHROM);

template <class T>
bool put(Stream& s, const T& record) {
    // The result is whatever the stream's write reports for the record's raw bytes.
    return s.write(&record, sizeof(T));
}

template <class T>
bool putAll(Stream& s, const std::vector<T>& table, std::int64_t n) {
    // A count of zero or less writes nothing and succeeds; otherwise the first n records go out in
    // one write, so n must not exceed table.size().
    return n <= 0 || s.write(table.data(), n * static_cast<std::int64_t>(sizeof(T)));
}

// Number of records a "last index" count announces, limited to what the table holds.
int lastIndexRecords(std::int32_t lastIndex, int capacity) {
    // Computed in 64 bits so a last index of INT32_MAX cannot overflow; for example -1 gives 0
    // records, 4 gives 5, and 5000 with capacity 1000 gives 1000.
    return static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(lastIndex) + 1, 0, capacity));
}

// The signal columns exist for every announced point, one per working channel up to
// bNum_BasWrk (a stream may carry fewer columns than working channels).
bool signalLoaded(const TChromModule& m) {
    // Counts the channels flagged as working; bNum_BasWrk may be at most this count.
    const auto working = std::count_if(std::begin(m.Chrom.bBasWrk), std::end(m.Chrom.bBasWrk),
                                       [](std::uint8_t b) { return b != 0; });
    if (m.Chrom.bNum_BasWrk > working) return false;
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(m.Chrom.lChrom_Long, 0));
    // putSignal reads Signal[c][j] for every point of the first bNum_BasWrk columns, so each of
    // those columns must hold at least lChrom_Long values.
    for (int c = 0; c < m.Chrom.bNum_BasWrk; ++c)
        if (m.Signal[c].size() < points) return false;
    return true;
}

bool putSignal(Stream& s, const TChromModule& m) {
    const int columns = m.Chrom.bNum_BasWrk;
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(m.Chrom.lChrom_Long, 0));
    // Rows are point-major, the layout readSignal splits: with 2 columns a and b and 3 points the
    // values go a0 b0 a1 b1 a2 b2, 4 bytes each.
    std::vector<std::int32_t> rows(points * static_cast<std::size_t>(columns));
    for (std::size_t j = 0; j < points; ++j)
        for (int c = 0; c < columns; ++c) rows[j * columns + c] = m.Signal[c][j];
    return s.write(rows.data(), static_cast<std::int64_t>(rows.size() * 4));
}

// The current format marks and record lengths of a chromatogram header.
void stampChrom(INFORM_CHROM& h) {
    // Version and every record length are set to this build's sizes, so on reload ReadStruct
    // copies each record whole and skips nothing.
    h.bChrom_Version = TChromModule::kChromVersion;
    tiberlan::records::setFixedText(h.szKey_Chrom, "Tiberlan V2.1");
    h.iLong_DatChrom = kChromHeaderLen;
    h.iLong_Peak = sizeof(INFORM_PEAK);
    h.iLong_Ident = sizeof(INFORM_IDENT);
    h.iLong_Group = sizeof(INFORM_GROUP);
    h.iLong_Static = sizeof(COMP_STATIC);
    h.iLong_Journal = sizeof(INFORM_JOURNAL);
    // Neither a calculation text nor a journal is written.
    h.iLong_Calc = 0;
    h.iNum_Journal = 0;
}

void stampMethod(TYPE_METHOD& m) {
    // As for the chromatogram header, the stored lengths equal the current record sizes, so the
    // method reads back without clamping.
    m.bMet_Version = TChromModule::kMethodVersion;
    tiberlan::records::setFixedText(m.szKey_Method, "Tiberlan v2.1");
    m.iLong_Method = sizeof(TYPE_METHOD);
    m.iLong_Comp = sizeof(TYPE_COMP);
    m.iLong_Group = sizeof(TYPE_GROUP);
    m.iLong_Comp_Grad = sizeof(TYPE_COMP_GRAD);
    m.iLong_Group_Grad = sizeof(TYPE_GROUP_GRAD);
    m.iLong_Comp_Point = sizeof(TYPE_COMP_POINT);
    m.iLong_Group_Point = sizeof(TYPE_GROUP_POINT);
}

// One component or group with its calibration and as many points as it really holds.
template <class Entry, class Info>
bool putCalibrated(Stream& s, const Entry& e, const Info& info) {
    // A copy of the calibration is written, so the entry itself keeps its count.
    auto grad = e.GradInfo;
    // The announced point count is held to the points present: 7 announced with 5 stored writes 5
    // and records 5; a negative count writes none.
    const auto n = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        grad.iNum_PointAll, 0, static_cast<std::int64_t>(e.GradPointList.size())));
    grad.iNum_PointAll = n;
    return put(s, info) && put(s, grad) && putAll(s, e.GradPointList, n);
}

}  // namespace

bool TChromModule::SaveMethodToStream(Stream& Stream) const {
    // Works on a copy of the method, so saving leaves the loaded one unchanged.
    TYPE_METHOD m = method;
    stampMethod(m);
    // Counts are held to the table sizes so methCOMPS[d] and methGROUPS[e] stay in range; a stored
    // -3 writes no components.
    m.iMax_Comp = static_cast<std::int32_t>(std::clamp<std::int64_t>(m.iMax_Comp, 0, kMaxComps));
    m.iMax_Group =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(m.iMax_Group, 0, kMaxMethodGroups));
    // Header, then components, then groups: the order parseMethod reads them back.
    if (!put(Stream, m)) return false;
    for (int d = 0; d < m.iMax_Comp; ++d)
        if (!putCalibrated(Stream, methCOMPS[d], methCOMPS[d].CompInfo)) return false;
    for (int e = 0; e < m.iMax_Group; ++e)
        if (!putCalibrated(Stream, methGROUPS[e], methGROUPS[e].GroupInfo)) return false;
    return true;
}

bool TChromModule::saveChrom(Stream& s, bool all, bool graphs) const {
    // Nothing is written unless every announced signal value exists.
    if (!signalLoaded(*this)) return false;
    INFORM_CHROM h = Chrom;
    stampChrom(h);
    // Zero values are replaced with fixed defaults in the written copy only.
    if (h.dOne_MV == 0) h.dOne_MV = 200;
    if (h.fChrom_Acp == 0) h.fChrom_Acp = 25;
    h.lChrom_Long = static_cast<std::int32_t>(std::max<std::int64_t>(h.lChrom_Long, 0));
    // Counts as the tables hold them: peaks of the first channels up to the table size.
    int peaks = 0;
    // Channels share one peak table in order: with a table of 100, 80 peaks on channel 0 and 30 on
    // channel 1, channel 1 keeps 20 and every later channel is written with -1.
    for (int ch = 0; ch < 10; ++ch) {
        const int n = std::min(GetPeakOnChannel(ch), kMaxPeaks - peaks);
        h.iChrom_NP[ch] = n - 1;
        peaks += n;
    }
    // Identifications and groups are limited to their tables, and the stored last index follows
    // that limit.
    const int idents = lastIndexRecords(h.iChrom_Ident, kMaxIdents);
    const int groups = lastIndexRecords(h.iChrom_Group, kMaxGroups);
    h.iChrom_Ident = idents - 1;
    h.iChrom_Group = groups - 1;
    // Without `all`, the zero calculation length and journal count set by stampChrom stay,
    // matching what is written.
    if (all) {
        h.iLong_Calc = static_cast<std::int32_t>(CalcInfo.size());
        h.iNum_Journal = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            Chrom.iNum_Journal, 0, static_cast<std::int64_t>(ChromJournal.size())));
    }

    const std::int64_t start = s.pos();
    if (!put(s, h) || !putSignal(s, *this)) return false;
    // The method's size is known only after it is written, so the header goes out first with the
    // old size and is rewritten in place below.
    const std::int64_t methodStart = s.pos();
    if (!SaveMethodToStream(s)) return false;
    const std::int64_t end = s.pos();
    h.lSize_Method = static_cast<std::int32_t>(end - methodStart);
    // The stream must be seekable; the rewrite has the same length, so nothing after it moves, and
    // the position returns to the method's end.
    s.seek(start);
    if (!put(s, h)) return false;
    s.seek(end);
    // The calculation text goes out as exactly iLong_Calc bytes, with no terminator.
    if (all && !s.write(CalcInfo.data(), h.iLong_Calc)) return false;
    // Sections follow in the reader's order: peaks, identifications, groups, then statistics only
    // when bOut_Static, one per identification up to their table.
    if (!putAll(s, ChromPeak, peaks) || !putAll(s, ChromIdent, idents) ||
        !putAll(s, ChromGroup, groups) ||
        (h.bOut_Static && !putAll(s, ChromCompStat, std::min(idents, kMaxCompStat))))
        return false;
    // The reduced stream ends after the statistics; the journal and graphs belong only to the
    // `all` form.
    if (!all) return true;
    if (!putAll(s, ChromJournal, h.iNum_Journal)) return false;
    if (!graphs) return true;
    // The last descriptor carries the end mark; each carries the number of points after it.
    const int count = std::clamp(AddCalcGraphCount, 0, kMaxGraphs);
    for (int g = 0; g < count; ++g) {
        TAB_GRAPH d = AddCalcGraphData[g];
        const auto& points = AddCalcGraphDataArray[g];
        // Only the final descriptor carries the end mark, where the reader's graph loop stops.
        d.bLastGraph = g == count - 1 ? 1 : 0;
        // Points are limited both to the list and to kMaxGraphPoints, and the descriptor announces
        // exactly the number written.
        d.iNumPoints = static_cast<std::int32_t>(
            std::min<std::size_t>(points.size(), static_cast<std::size_t>(kMaxGraphPoints)));
        if (!put(s, d) || !putAll(s, points, d.iNumPoints)) return false;
    }
    return true;
}

bool TChromModule::SaveChromToStreamFull(Stream& Stream) const {
    return saveChrom(Stream, false, false);
}

bool TChromModule::SaveChromToStreamAll(Stream& Stream, bool Graphs) const {
    return saveChrom(Stream, true, Graphs);
}

bool TChromModule::SaveChromToStream(Stream& Stream) const {
    if (!signalLoaded(*this)) return false;
    // Header, signal and the method header only; the header says exactly that, so the stream
    // reads back as a chromatogram without results.
    INFORM_CHROM h = Chrom;
    stampChrom(h);
    h.lChrom_Long = static_cast<std::int32_t>(std::max<std::int64_t>(h.lChrom_Long, 0));
    // No peaks, identifications or groups are announced, matching a stream that stops after the
    // method header.
    for (int d = 0; d < 10; ++d) h.iChrom_NP[d] = -1;
    h.iChrom_Ident = -1;
    h.iChrom_Group = -1;
    // The method section is exactly one header with zero components and groups, so its stated size
    // and its content agree.
    h.lSize_Method = sizeof(TYPE_METHOD);
    TYPE_METHOD m = method;
    stampMethod(m);
    m.iMax_Comp = 0;
    m.iMax_Group = 0;
    return put(Stream, h) && putSignal(Stream, *this) && put(Stream, m);
}

bool TChromModule::SaveChromFile(const std::string& AFileName, bool AFull) {
    // The whole stream is built in memory first, so a failed build never reaches the file.
    MemoryStream s;
    const bool built = AFull ? SaveChromToStreamFull(s) : SaveChromToStream(s);
    std::string error;
    if (!built ||
        tiberlan::loader::writeFileAtomic(AFileName, s.bytes(), error) != FileWriteStatus::Ok) {
        showMessage(
            MessageKind::Error,
            LangText("Невозможно сохранить файл ", "It is impossible to save a file ") + AFileName);
        return false;
    }
    // For "/data/a.chr" the path is "/data/" and the name "a.chr"; without a slash the path is
    // empty.
    const auto slash = AFileName.rfind('/');
    LoadChromFilePath = slash == std::string::npos ? "" : AFileName.substr(0, slash + 1);
    LoadChromFileName = slash == std::string::npos ? AFileName : AFileName.substr(slash + 1);
    return true;
}

// ---- signal text files ----

bool TChromModule::SignalText(std::string& Out) const {
    Out.clear();
    if (!signalLoaded(*this)) return false;
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(Chrom.lChrom_Long, 0));
    const int columns = Chrom.bNum_BasWrk;
    // Reserves about 12 characters per value plus the line end as an estimate.
    Out.reserve(points * (columns * 12 + 2));
    char buf[16];
    for (std::size_t j = 0; j < points; ++j) {
        for (int c = 0; c < columns; ++c) {
            const auto r = std::to_chars(buf, buf + sizeof buf, Signal[c][j]);
            const auto len = static_cast<std::size_t>(r.ptr - buf);
            // Right-aligned in 11 characters; a number of 10 or more characters stands as it is.
            if (len < 10) Out.append(11 - len, ' ');
            Out.append(buf, len);
            Out += '\t';
        }
        Out += "\r\n";
    }
    return true;
}

bool TChromModule::SignalTextAmpersand(std::string& Out) const {
    Out.clear();
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(Chrom.lChrom_Long, 0));
    // Only the first column is exported; with no points no signal column is needed.
    if (points > 0 && (Chrom.bNum_BasWrk == 0 || Signal[0].size() < points)) return false;
    // General form of 15 digits, exponent without leading zeros, '.' whatever the locale.
    auto general = [](double x) { return tiberlan::records::formatGeneral(x, 15, 1, '.'); };
    // Non-positive rates fall back to 1; for example an fChrom_Acp of 25 gives a cyctime of 0.04,
    // and a dOne_MV of 200 gives a coef of 0.005.
    const double cyctime = Chrom.fChrom_Acp > 0 ? 1.0 / static_cast<double>(Chrom.fChrom_Acp) : 1;
    const double coef = Chrom.dOne_MV > 0 ? 1.0 / Chrom.dOne_MV : 1;
    std::string head;
    head += "Число точек:  cycles=" + std::to_string(Chrom.lChrom_Long) + "\r\n";
    head += "Фактический интервал: cyctime=" + general(cyctime) + "\r\n";
    head += "шаг АЦП: coef=" + general(coef) + "\r\n";
    head += "Единицы измерений АЦП:  units='mV'\r\n";
    head += "DATA:\r\n";
    // Only the header is converted by toAnsi; the numeric lines appended below are plain digits.
    Out = tiberlan::records::toAnsi(head);
    char buf[16];
    for (std::size_t j = 0; j < points; ++j) {
        const auto r = std::to_chars(buf, buf + sizeof buf, Signal[0][j]);
        Out.append(buf, r.ptr);
        Out += "\r\n";
    }
    return true;
}

bool TChromModule::exportSignal(const std::string& fileName, bool ampersand) const {
    std::string text;
    const bool built = ampersand ? SignalTextAmpersand(text) : SignalText(text);
    std::string error;
    // A text that could not be built counts as Failed, which shows the general export error.
    const FileWriteStatus st =
        built
            ? tiberlan::loader::writeFileAtomic(
                  fileName,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error)
            : FileWriteStatus::Failed;
    if (st == FileWriteStatus::NoAccess) {
        showMessage(MessageKind::Error, std::string(LangText("Невозможно получить доступ к файлу",
                                                             "It is impossible to get access to "
                                                             "file")) +
                                            " " + fileName);
    } else if (st != FileWriteStatus::Ok) {
        showMessage(MessageKind::Error,
                    LangText("Ошибка при экспорте сигнала", "Error at export of a signal"));
    }
    return st == FileWriteStatus::Ok;
}

bool TChromModule::ExportSignalToText(const std::string& AFileName) const {
    return exportSignal(AFileName, false);
}

bool TChromModule::ExportSignalToTextAmpersand(const std::string& AFileName) const {
    return exportSignal(AFileName, true);
}
