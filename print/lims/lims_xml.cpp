// The LIMS XML document: one streaming pass over the loaded chromatogram.
#include "lims/lims_xml.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chrom_module.h"
#include "records/text.h"
#include "records/validate.h"
#include "reports/content/content_internal.h"

namespace tiberlan::lims {

namespace {

namespace rec = tiberlan::records;
using reports::FormatSettings;
using namespace reports::detail;

// Identified components point at their main peak by an index that the stored results only
// keep meaningful within the first 1000 peaks.
constexpr long long kLastMainPeak = 999;

// The writer of one document and what it reads.
struct LimsWriter {
    // The writer holds only references, so the module, the print settings and the format must
    // outlive it; LimsXmlDocument keeps them alive for the whole pass.
    QXmlStreamWriter& w;
    const TChromModule& chrom;
    const INFORM_PRINT& pi;
    const FormatSettings& fmt;

    void start(const char* name) { w.writeStartElement(QLatin1String(name)); }
    void end() { w.writeEndElement(); }
    // Every text element passes through XmlAllowedText, so characters that XML 1.0 cannot carry
    // are dropped from the value before they reach the writer.
    void text(const char* name, const QString& value) {
        w.writeTextElement(QLatin1String(name), XmlAllowedText(value));
    }
    void integer(const char* name, long long value) { text(name, QString::number(value)); }
    // A real that is not a finite number has no meaningful text: the element stays empty.
    void real(const char* name, double value) {
        text(name, std::isfinite(value) ? reports::ShortestText(value, fmt) : QString());
    }

    // At most ten detector entries are read, whatever DetectorsCount says, and a negative count
    // reads as none.
    int detectors() const { return std::clamp(chrom.DetectorsCount, 0, 10); }
    QString detectorName(int d) const {
        return d >= 0 && d < detectors()
                   ? QString::fromStdString(chrom.Detectors[std::size_t(d)].Name)
                   : QString();
    }
    // The detector entry that owns a chromatogram channel, -1 when none does.
    int detectorOfWork(int work) const {
        for (int d = 0; d < detectors(); ++d)
            if (chrom.Detectors[std::size_t(d)].Work == work) return d;
        return -1;
    }
    // Peaks loaded, all detectors together.
    int totalPeaks() const {
        // The count the module reports is bounded by the peaks actually held in ChromPeak, so a
        // larger count cannot index past them.
        return std::clamp(chrom.GetChromPeakCount(), 0, int(chrom.ChromPeak.size()));
    }
    // Peak `k` of detector entry `d` when it lies within the loaded peaks.
    bool peakOf(int d, long long k, INFORM_PEAK& p) const {
        // Bounding k at the int maximum keeps the cast to int exact. Offset turns the per-detector
        // number into a place in the shared peak list: with Offset 5 and k 3, the peak is entry 8,
        // which is kept only when at least 9 peaks are loaded.
        if (d < 0 || d >= detectors() || k < 0 || k > 0x7fffffff) return false;
        const long long index = (long long)chrom.Detectors[std::size_t(d)].Offset + k;
        return index < totalPeaks() && chrom.ChromPeakOnDetector(d, int(k), p);
    }
    QString compName(long long comp) const {
        // A component number that validComp rejects gives an empty name instead of a read from
        // methCOMPS.
        return validComp(chrom, comp)
                   ? reports::FieldText(chrom.methCOMPS[std::size_t(comp)].CompInfo.szComp_Name)
                   : QString();
    }

    // The four concentrations of an identification or group result.
    template <class Result>
    void concentrations(const Result& r) {
        real("CONCENTRATION_1", r.dConcen);
        real("CONCENTRATION_2", r.dConcen2);
        real("CONCENTRATION_3", r.dConcen3);
        real("CONCENTRATION_4", r.dConcenUser);
    }

    void WriteLimsHeader();
    void WriteLimsPeaks();
    void WriteLimsComponents();
    void WriteLimsGroups();
    void WriteLimsAddCalc();
    void identifiedComponent(int number, long long comp, const INFORM_IDENT& id);
    void missingComponent(int number, const TYPE_COMP& mc);
};

void LimsWriter::WriteLimsHeader() {
    const INFORM_CHROM& c = chrom.Chrom;
    const TYPE_METHOD& m = chrom.method;
    using reports::FieldText;
    // VERSION comes before HEADER, directly under the root element.
    w.writeTextElement(QStringLiteral("VERSION"), QStringLiteral("2"));
    start("HEADER");
    integer("NUMBER_OF_CHROMATOGRAPH", c.bChrom_Num);
    // The document describes a chromatogram, so the device is the chromatogram's.
    text("TYPE_OF_CHROMATOGRAPH", QString::fromStdString(chrom.GetDeviceType(false)));
    text("NAME_OF_WORK_METHOD", FieldText(c.szFileMethod));
    text("NAME_OF_CHROMATOGRAPH", FieldText(c.szNameChrom));
    integer("NUMBER_OF_SAMPLE", c.iNumProba);
    // Under LIMS control the analysis number is the text field szNumProba; otherwise it is the
    // stored integer iNumAnalysis.
    if (c.bControlLIMS)
        text("NUMBER_OF_ANALYS", FieldText(c.szNumProba));
    else
        integer("NUMBER_OF_ANALYS", c.iNumAnalysis);
    text("NAME_OF_SAMPLE", FieldText(c.szProba));
    text("NAME_OF_OPERATOR", FieldText(c.szNameMan));
    text("NAME_OF_ADD_CALC", c.bProc_AddProc ? FieldText(c.szStart_AddProc) : QString());
    integer("COUNT_OF_PEAKS", totalPeaks());
    integer("COUNT_OF_IDENTIFIED_OBJECTS", identRows(chrom));
    integer("COUNT_OF_GROUPS", groupRows(chrom));
    const double when = c.dtDateTime;
    const QString date = reports::DateText(when, fmt);
    // An empty date leaves the element empty instead of writing a time alone.
    text("DATE_AND_TIME_OF_RECORD",
         date.isEmpty() ? QString() : date + u' ' + reports::TimeText(when, fmt));
    text("CALCULATION_TYPE", reports::CalculationTypeText(chrom));
    text("NAME_OF_METHOD", FieldText(m.szName));
    text("CONC_NAME_1", FieldText(c.szName_Conc1));
    text("CONC_NAME_2", FieldText(c.szName_Conc2));
    text("CONC_NAME_3", FieldText(c.szName_Conc3));
    text("CONC_NAME_4", FieldText(c.szName_Conc4));
    end();
}

void LimsWriter::WriteLimsPeaks() {
    static const char* const groupNames[10] = {"GROUP_1", "GROUP_2", "GROUP_3", "GROUP_4",
                                               "GROUP_5", "GROUP_6", "GROUP_7", "GROUP_8",
                                               "GROUP_9", "GROUP_10"};
    const double acp = chrom.Chrom.fChrom_Acp;  // points per second
    // Every detector, shown or not: the document carries all results.
    for (int d = 0; d < detectors(); ++d) {
        const QString name = detectorName(d);
        start("DETECTOR");
        text("DETECTOR_NAME", name);
        const int count = std::max(chrom.Detectors[std::size_t(d)].PeakCount, 0);
        INFORM_PEAK p{};
        // The loop stops at the first peak outside the loaded peaks, so a PeakCount that runs past
        // the loaded list writes only the peaks that exist.
        for (int k = 0; k < count && peakOf(d, k, p); ++k) {
            start("PEAK");
            integer("NUMBER", k + 1);
            text("DETECTOR", name);
            const double retime = p.dRetime;
            real("RETENTION_TIME", retime);
            real("RELATIVE_VOLUME", p.dRelVol);
            real("INDEX", p.dIndex);
            const std::int32_t comp = p.iComp;
            // Only a non-negative component index writes COMPONENT_NAME, and the name is empty
            // when the index is outside the method's components.
            if (comp >= 0) text("COMPONENT_NAME", compName(comp));
            real("HEIGHT_MV", p.dHeight);
            real("AREA_MV_MIN", p.dArea);
            real("HEIGHT_PERCENT", p.dCHeight);
            real("AREA_PERCENT", p.dCArea);
            // Seconds from the peak's start point to its apex.
            real("WIDTH", (retime * 60 * acp - double(p.lNbpp)) / acp);
            const std::uint16_t groups[10] = {p.wGroup1, p.wGroup2, p.wGroup3, p.wGroup4,
                                              p.wGroup5, p.wGroup6, p.wGroup7, p.wGroup8,
                                              p.wGroup9, p.wGroup10};
            // Only group memberships that are not 0 are written, each under its own GROUP_n name.
            for (int g = 0; g < 10; ++g)
                if (groups[g]) integer(groupNames[g], groups[g]);
            end();
        }
        end();
    }
}

void LimsWriter::identifiedComponent(int number, long long comp, const INFORM_IDENT& id) {
    // The detector is found by matching bCanMain against each entry's Work channel; no match ends
    // the component below.
    const int d = detectorOfWork(id.bCanMain);
    const std::int32_t mainPeak = id.iMainPeak;
    INFORM_PEAK p{};
    // Without its detector or main peak the component has no results to write.
    if (d < 0 || mainPeak < 0) return;
    // The limit applies to the place in the shared peak list: Offset 990 with main peak 12 gives
    // 1002, which is over 999, so the component is skipped entirely.
    if ((long long)chrom.Detectors[std::size_t(d)].Offset + mainPeak > kLastMainPeak) return;
    if (!peakOf(d, mainPeak, p)) return;
    const TYPE_COMP* mc =
        validComp(chrom, comp) ? &chrom.methCOMPS[std::size_t(comp)].CompInfo : nullptr;
    start("COMPONENT");
    text("DETECTOR", detectorName(d));
    integer("NUMBER", number);
    text("NAME", compName(comp));
    real("TIME_MIN", p.dRetime);
    real("RELATIVE_VOLUME", p.dRelVol);
    real("INDEX", p.dIndex);
    // A record naming no method component has no window.
    if (mc) {
        real("WINDOW_MIN", mc->dRTime_DTM);
        real("WINDOW_INDEX", mc->dIndex_DTM);
    } else {
        text("WINDOW_MIN", QString());
        text("WINDOW_INDEX", QString());
    }
    real("BOILING_POINT", p.dBpp);
    concentrations(id);
    real("HEIGTH_MV", p.dHeight);
    real("AREA_MV_MIN", p.dArea);
    // PEAK_NUMBER is the detector-relative main peak index counted from 0, unlike NUMBER in the
    // peak list, which starts at 1.
    integer("PEAK_NUMBER", mainPeak);
    end();
}

void LimsWriter::missingComponent(int number, const TYPE_COMP& mc) {
    // A component not found has no measured values: its results are written as 0, and PEAK_NUMBER
    // -1 marks that no peak stands behind it.
    static const QString zero = QStringLiteral("0");
    start("COMPONENT");
    // The method's main detector passes through checkedDetector before naming; an index outside
    // the detector entries gives an empty name.
    text("DETECTOR", detectorName(rec::checkedDetector(mc.bComp_MainD)));
    integer("NUMBER", number);
    text("NAME", reports::FieldText(mc.szComp_Name));
    real("RELATIVE_VOLUME", mc.dComp_RelatV);
    real("INDEX", mc.dComp_Index);
    real("WINDOW_MIN", mc.dRTime_DTM);
    real("WINDOW_INDEX", mc.dIndex_DTM);
    real("RELATIVE_WINDOW", mc.dVRelat_DTM);
    for (const char* name : {"BOILING_POINT", "CONCENTRATION_1", "CONCENTRATION_2",
                             "CONCENTRATION_3", "CONCENTRATION_4", "HEIGTH_MV", "AREA_MV_MIN"})
        text(name, zero);
    integer("PEAK_NUMBER", -1);
    end();
}

void LimsWriter::WriteLimsComponents() {
    const int idents = identRows(chrom);
    // Without bOutNoIdent only identification rows are written, numbered by row position, so a row
    // that identifiedComponent skips leaves a gap in the numbers.
    if (!pi.bOutNoIdent) {
        for (int i = 0; i < idents; ++i) {
            const INFORM_IDENT& id = chrom.ChromIdent[std::size_t(i)];
            identifiedComponent(i + 1, id.iNumIdent, id);
        }
        return;
    }
    // Every method component, found or not, each with its first identification.
    const int comps = compCount(chrom);
    // identOf maps each method component to its first identification row, or -1 for none; later
    // rows for the same component are not written in this mode.
    std::vector<int> identOf(std::size_t(comps), -1);
    for (int i = 0; i < idents; ++i) {
        const std::int32_t comp = chrom.ChromIdent[std::size_t(i)].iNumIdent;
        if (validComp(chrom, comp) && identOf[std::size_t(comp)] < 0)
            identOf[std::size_t(comp)] = i;
    }
    for (int comp = 0; comp < comps; ++comp) {
        const int i = identOf[std::size_t(comp)];
        if (i >= 0)
            identifiedComponent(comp + 1, comp, chrom.ChromIdent[std::size_t(i)]);
        else
            missingComponent(comp + 1, chrom.methCOMPS[std::size_t(comp)].CompInfo);
    }
}

void LimsWriter::WriteLimsGroups() {
    // When bIdent_Type is 2, the window computed for the group table fills the INDEX pair and the
    // TIME pair is taken from the method as stored; otherwise it is the other way round.
    const bool byIndex = chrom.method.bIdent_Type == 2;
    for (int i = 0; i < groupRows(chrom); ++i) {
        const INFORM_GROUP& g = chrom.ChromGroup[std::size_t(i)];
        const std::int32_t num = g.iNumGroup;
        if (!validGroup(chrom, num)) continue;
        const TYPE_GROUP& mg = chrom.methGROUPS[std::size_t(num)].GroupInfo;
        start("GROUP");
        // NUMBER is the row position, so a row skipped for an invalid group number leaves a gap.
        integer("NUMBER", i + 1);
        text("NAME", reports::FieldText(mg.szGroup_Name));
        text("DETECTOR", detectorName(detectorOfWork(g.bCanMain)));
        concentrations(g);
        real("HEIGTH_MV", g.dHeight);
        real("AREA_MV_MIN", g.dArea);
        // The window the group table prints (time or index, by the identification kind, with
        // its fallbacks); the other pair as the method stores it.
        const reports::GroupWindow shown = reports::GroupTimeWindow(chrom, num, fmt);
        real("TIME_START", byIndex ? double(mg.dGroup_TimeBeg) : shown.begin);
        real("TIME_END", byIndex ? double(mg.dGroup_TimeEnd) : shown.end);
        real("INDEX_START", byIndex ? shown.begin : double(mg.dGroup_IndexBeg));
        real("INDEX_END", byIndex ? shown.end : double(mg.dGroup_IndexEnd));
        end();
    }
}

void LimsWriter::WriteLimsAddCalc() {
    // CalcInfo is converted from the ANSI code page before parsing. Each parsed row becomes a ROW,
    // and each of its cells a COLUMN with one VALUE.
    const reports::AddCalcTable table =
        reports::ParseAddCalcText(QString::fromStdString(rec::fromAnsi(chrom.CalcInfo)));
    start("ADD_CALC");
    for (int r = 0; r < table.rowCount(); ++r) {
        start("ROW");
        const int cells = int(table.rows[std::size_t(r)].size());
        // Rows may differ in length, and each row writes only the cells it holds.
        for (int col = 0; col < cells; ++col) {
            start("COLUMN");
            text("VALUE", table.cell(col, r));
            end();
        }
        end();
    }
    end();
}

}  // namespace

QString XmlAllowedText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u)) {
            // A pair stands for a character above U+FFFF, which XML allows; a lone half does not.
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += text[i];
                out += text[++i];
            }
            continue;
        }
        if (QChar::isLowSurrogate(u)) continue;
        // Tab, LF, CR and everything from U+0020 up except U+FFFE and U+FFFF pass; other control
        // characters are dropped, so "a", U+0001, "b" becomes "ab".
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u != 0xFFFE && u != 0xFFFF);
        if (allowed) out += text[i];
    }
    return out;
}

QByteArray LimsXmlDocument(const TChromModule& chrom, const INFORM_PRINT& pi,
                           const FormatSettings& fmt) {
    QByteArray bytes;
    // The writer streams into a buffer over bytes, so the whole document is built in memory before
    // anything touches the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();  // version 1.0, encoding UTF-8
    w.writeStartElement(QStringLiteral("TIBERLANWIN_CHROMATOGRAM"));

    LimsWriter lims{w, chrom, pi, fmt};
    const TYPE_METHOD& m = chrom.method;
    const INFORM_CHROM& c = chrom.Chrom;
    lims.WriteLimsHeader();
    bool shown = false;
    // Peaks are written only when at least one of the first ten detector entries is visible,
    // though the section then lists all entries, visible or not.
    for (int d = 0; d < lims.detectors(); ++d)
        shown = shown || chrom.Detectors[std::size_t(d)].Visible;
    if (lims.totalPeaks() > 0 && m.bPrint_Peak && shown) lims.WriteLimsPeaks();
    // With every method component asked for, the components are listed even when none was
    // identified.
    if (listedComponentRows(chrom, pi) > 0 && m.bPrint_Ident) lims.WriteLimsComponents();
    // Each section needs both rows to show and the method's print flag for it; the order is
    // header, peaks, components, groups, then additional calculation.
    if (groupRows(chrom) > 0 && m.bPrint_Group) lims.WriteLimsGroups();
    if (c.iLong_Calc > 0 && m.bPrint_AddCalc) lims.WriteLimsAddCalc();

    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

bool ExportLimsXml(const TChromModule& chrom, const INFORM_PRINT& pi, const FormatSettings& fmt,
                   const QString& fileName, QString* error) {
    auto fail = [&](const QString& why) {
        // Every error text starts with the file name and a colon; a null error pointer skips it.
        if (error) *error = fileName + QStringLiteral(": ") + why;
        return false;
    };
    // An empty name fails before the document is built.
    if (fileName.isEmpty()) return fail(QStringLiteral("no file name"));
    const QByteArray document = LimsXmlDocument(chrom, pi, fmt);
    // The old document is replaced only once the new one is completely on disk. Unbuffered, so
    // that a short write (a full disk) shows in write(): Qt's buffered path reports success and
    // commits a truncated file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(file.errorString());
    if (file.write(document) != document.size()) {
        const QString why = file.error() != QFileDevice::NoError
                                ? file.errorString()
                                : QStringLiteral("the document could not be written completely");
        // Cancelling drops the temporary file, so an existing document at fileName stays
        // untouched.
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

}  // namespace tiberlan::lims
