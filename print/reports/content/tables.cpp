// Cells of the five tables: peaks per detector, identification, groups, journal, statistics.
#include <cmath>

#include "records/numfmt.h"
#include "reports/content/content_impl.h"

namespace tiberlan::reports {

using namespace detail;

namespace {

// Shared dash printed in the result columns of method components that were not found.
const QString kDash = QStringLiteral("-");

// Table row numbers are printed 1-based.
QString rowNumber(int r) {
    return QString::number(r + 1);
}

}  // namespace

// The reported peak count is clamped to the size of ChromPeak, so any index below this total stays
// inside the vector. A negative count gives 0.
int ChromReportContent::Impl::totalPeaks() const {
    return std::clamp(o.chrom_.GetChromPeakCount(), 0, int(o.chrom_.ChromPeak.size()));
}

// Returns the first of at most 10 detectors whose Work equals `work`, or -1 when none matches.
int ChromReportContent::Impl::detectorOfWork(int work) const {
    const int n = std::clamp(o.chrom_.DetectorsCount, 0, 10);
    for (int i = 0; i < n; ++i)
        if (o.chrom_.Detectors[std::size_t(i)].Work == work) return i;
    return -1;
}

// In full-precision mode the column formats are ignored. Otherwise column col (1..n) uses
// formats[col - 1], so column 3 reads formats[2]. Columns outside 1..n pass -1 to TableCellNumber.
QString ChromReportContent::Impl::number(double x, int col, const std::uint8_t* formats,
                                         int n) const {
    if (o.fullPrecision_) return ShortestText(x, o.job_.fmt);
    const int idx = col >= 1 && col <= n ? formats[col - 1] : -1;
    return TableCellNumber(x, idx, o.job_.fmt);
}

// ---- peaks ----

void ChromReportContent::Impl::selectDetector(int detector) {
    if (hostile()) return;
    o.detector_ = detector;
    int rows = 0;
    // peakOffset and the row count are reset, so an invalid detector leaves an empty table
    // starting at peak 0.
    peakOffset = 0;
    const int n = std::clamp(o.chrom_.DetectorsCount, 0, 10);
    if (detector >= 0 && detector < n) {
        const TDetector& det = o.chrom_.Detectors[std::size_t(detector)];
        // The detector's peaks must lie within the loaded peaks.
        const int total = totalPeaks();
        // The offset is clamped into [0, total] and the row count to what remains after it. For
        // example, with 40 loaded peaks, offset 35 and PeakCount 10, only 5 rows show. A detector
        // that is not Visible shows none.
        peakOffset = std::clamp(det.Offset, 0, total);
        rows = det.Visible ? std::clamp(det.PeakCount, 0, total - peakOffset) : 0;
    }
    // With a row dataset, the new range is applied and the dataset rewound. Without one, the cells
    // are refreshed directly.
    if (peakRows) {
        peakRows->setRangeEndCount(rows);
        peakRows->first();
    } else {
        updatePeaks();
    }
}

void ChromReportContent::Impl::updatePeaks() {
    if (hostile()) return;
    // Column numbers are 1-based from the column dataset's record number, and the row comes from
    // the row dataset. Missing datasets default to column 1 and row 0. peakCol_ keeps the column
    // in use.
    const int col = peakCols ? peakCols->recNo() + 1 : 1;
    const int row = peakRows ? peakRows->recNo() : 0;
    o.peakCol_ = col;
    o.report_.setText(QStringLiteral("ChromPeakHeader"), peakHeader(col));
    o.report_.setText(QStringLiteral("ChromPeakValue"), peakCell(row, col));
    o.report_.setText(QStringLiteral("ChromPeakSumma"), peakSum(col));
}

QString ChromReportContent::Impl::peakHeader(int col) const {
    const TYPE_METHOD& m = o.chrom_.method;
    switch (col) {
        case 1:
            return L("№\r\nN");
        case 2:
            return L("Время, мин\r\nTime,min");
        case 3:
            // Column 3 depends on bIdent_Type. Types 0 and 1 label it relative volume. Otherwise
            // bBase_Index selects index (0) or boiling point (1), and any other value leaves the
            // header empty.
            if (m.bIdent_Type <= 1) return L("Отн.объем\r\nRel.volume");
            if (m.bBase_Index == 0) return L("Индекс\r\nIndex");
            if (m.bBase_Index == 1) return L("Т.кипения\r\nT.boiling");
            return {};
        case 4:
            return L("Детектор\r\nDetector");
        case 5:
            return L("Компонент\r\nComponent");
        case 6:
            return L("Высота,мв\r\nHeigth,mv");
        case 7:
            return L("Площадь,мв*мин\r\nArea,mv*min");
        case 8:
            return L("Высота,%\r\nHeigth,%");
        case 9:
            return L("Площадь,%\r\nArea,%");
        case 10:
            return L("Ширина,сек\r\nWidth,sec");
        case 11:
            return L("Тип\r\nType");
        case 12:
            return L("Группа\r\nGroup");
        default:
            return {};
    }
}

namespace {
// Falls back to a space when the language line is empty, so the code keeps its fixed width.
QChar firstLetter(const char* bilingual, int lang) {
    const QString s = LangLine(bilingual, lang);
    return s.isEmpty() ? QChar(u' ') : s[0];
}
}  // namespace

// Builds a six-character code that starts as all spaces. Bit 2 writes the letter and a dash at
// positions 0 and 1, and bit 1 writes a dash and the letter at positions 1 and 2. With both bits
// set the result reads letter, dash, letter. Bits 64 and 128 share position 5, and 128 wins when
// both are set. Bit 256 puts '*' at position 4, and position 3 always stays blank. For example,
// 258 gives letter, dash, two spaces, '*', space.
QString PeakTypeCode(std::uint16_t wStype, int lang) {
    QString code(6, u' ');
    const QChar b = firstLetter("Б\r\nB", lang);
    if (wStype & 2) {
        code[0] = b;
        code[1] = u'-';
    }
    if (wStype & 1) {
        code[1] = u'-';
        code[2] = b;
    }
    if (wStype & 64) code[5] = firstLetter("Н\r\nR", lang);
    if (wStype & 128) code[5] = firstLetter("Х\r\nT", lang);
    if (wStype & 256) code[4] = u'*';
    return code;
}

QString ChromReportContent::Impl::peakCell(int row, int col) const {
    const int total = totalPeaks();
    const long long idx = (long long)peakOffset + row;
    // row is relative to the detector's first peak. The cell is empty past the loaded peaks, past
    // the dataset range, or when there is no row dataset.
    if (row < 0 || idx >= total || !peakRows || row >= peakRows->rangeEndCount()) return {};
    const INFORM_PEAK& p = o.chrom_.ChromPeak[std::size_t(idx)];
    const TYPE_METHOD& m = o.chrom_.method;
    const std::uint8_t* f = o.pi_.bNum_TabPeak;
    switch (col) {
        case 1:
            return rowNumber(row);
        case 2:
            return number(p.dRetime, col, f, 12);
        case 3:
            return number(m.bIdent_Type == 1 ? double(p.dRelVol) : double(p.dIndex), col, f, 12);
        case 4: {
            const int n = std::clamp(o.chrom_.DetectorsCount, 0, 10);
            return o.detector_ >= 0 && o.detector_ < n
                       ? text(QString::fromStdString(
                             o.chrom_.Detectors[std::size_t(o.detector_)].Name))
                       : QString();
        }
        case 5: {
            const std::int32_t comp = p.iComp;
            return validComp(o.chrom_, comp)
                       ? text(FieldText(o.chrom_.methCOMPS[std::size_t(comp)].CompInfo.szComp_Name))
                       : QString();
        }
        case 6:
            return number(p.dHeight, col, f, 12);
        case 7:
            return number(p.dArea, col, f, 12);
        case 8:
            return number(p.dCHeight, col, f, 12);
        case 9:
            return number(p.dCArea, col, f, 12);
        case 10: {
            // Seconds from the peak's start to its apex; no rate gives "0".
            const double acp = o.chrom_.Chrom.fChrom_Acp;
            // Converts the retention time to acquisition points, subtracts lNbpp and divides back
            // into seconds. With 2 min, acp 10 and lNbpp 1150, (1200 - 1150) / 10 gives 5.
            const double v = (double(p.dRetime) * 60 * acp - double(p.lNbpp)) / acp;
            return std::isfinite(v) ? number(v, col, f, 12) : QStringLiteral("0");
        }
        case 11:
            return PeakTypeCode(p.wStype, o.job_.lang);
        case 12: {
            const std::uint16_t g[10] = {p.wGroup1, p.wGroup2, p.wGroup3, p.wGroup4, p.wGroup5,
                                         p.wGroup6, p.wGroup7, p.wGroup8, p.wGroup9, p.wGroup10};
            QStringList parts;
            // Only nonzero group numbers are listed, in the order of the ten fields.
            for (std::uint16_t x : g)
                if (x) parts << QString::number(x);
            // On a page the list reads "1, 2": "1,2" is a number under a decimal comma. The data
            // exports (results workbook, text files: types 7 and above, the prepared report 8
            // aside) keep the plain "1,2" their readers expect.
            const bool dataExport =
                o.job_.exportMode && o.job_.exportType >= 7 && o.job_.exportType != 8;
            return parts.join(dataExport ? QStringLiteral(",") : QStringLiteral(", "));
        }
        default:
            return {};
    }
}

QString ChromReportContent::Impl::peakSum(int col) const {
    const std::uint8_t* f = o.pi_.bNum_TabPeak;
    // Height and area totals come from the detector's module. Each module has a pair in
    // dChrom_SumPar, area first, so module 3 reads area at 6 and height at 7. Column 6 is the
    // height column.
    if (col == 6 || col == 7) {
        const int n = std::clamp(o.chrom_.DetectorsCount, 0, 10);
        if (o.detector_ < 0 || o.detector_ >= n) return {};
        const int main = o.chrom_.Detectors[std::size_t(o.detector_)].Main;
        if (main < 0 || main >= 10) return {};
        const int module = o.chrom_.method.bMet_ModDet[main];
        if (module >= 10) return {};  // 10 modules of two sums
        const double area = o.chrom_.Chrom.dChrom_SumPar[2 * module];
        const double height = o.chrom_.Chrom.dChrom_SumPar[2 * module + 1];
        return number(col == 6 ? height : area, col, f, 12);
    }
    // Both percent columns total 100 minus the unidentified share.
    if (col == 8 || col == 9) return number(100 - double(o.chrom_.Chrom.dProc_NoKnow), col, f, 12);
    return {};
}

// ---- identification ----

void ChromReportContent::Impl::updateIdent() {
    if (hostile()) return;
    // Uses the same column and row selection as updatePeaks, applied to the identification
    // datasets.
    const int col = identCols ? identCols->recNo() + 1 : 1;
    const int row = identRowsDs ? identRowsDs->recNo() : 0;
    o.report_.setText(QStringLiteral("IdentHeader"), identHeader(col));
    o.report_.setText(QStringLiteral("IdentValue"), identCell(row, col));
    o.report_.setText(QStringLiteral("IdentSumma"), identSum(col));
}

QString ChromReportContent::Impl::identHeader(int col) const {
    const TYPE_METHOD& m = o.chrom_.method;
    switch (col) {
        case 1:
            return L("№\r\nN");
        case 2:
            return L("Компонент\r\nComponent");
        case 3:
            return L("Детектор\r\nDetector");
        case 4:
            // Column 4 follows the identification type: time, relative volume, or an index or
            // boiling point chosen by bBase_Index. Any other combination gives an empty header.
            if (m.bIdent_Type == 0) return L("Время,мин\r\nTime,min");
            if (m.bIdent_Type == 1) return L("Отн.объем\r\nRel.volume");
            if (m.bIdent_Type == 2) {
                if (m.bBase_Index == 0) return L("Индекс\r\nIndex");
                if (m.bBase_Index == 1) return L("Т.кипения\r\nB.point");
            }
            return {};
        case 5:
            // Only time-based identification adds a minutes unit to the window header.
            return L("Окно\r\nWindow") + (m.bIdent_Type == 0 ? L(",мин\r\n,min") : QString());
        default:
            return resultHeader(col);
    }
}

// Shared by the identification and group tables. Columns 6 to 9 take the chromatogram's
// concentration names and 10 and 11 are fixed height and area labels.
QString ChromReportContent::Impl::resultHeader(int col) const {
    const INFORM_CHROM& c = o.chrom_.Chrom;
    switch (col) {
        case 6:
            return text(FieldText(c.szName_Conc1));
        case 7:
            return text(FieldText(c.szName_Conc2));
        case 8:
            return text(FieldText(c.szName_Conc3));
        case 9:
            return text(FieldText(c.szName_Conc4));
        case 10:
            return L("Высота,мв\r\nHeigth,mv");
        case 11:
            return L("Площадь,мв*мин\r\nArea,mv*min");
        default:
            return {};
    }
}

QString ChromReportContent::Impl::identCell(int row, int col) const {
    if (!identRowsDs || row < 0 || row >= identRowsDs->rangeEndCount()) return {};
    const TChromModule& ch = o.chrom_;
    const TYPE_METHOD& m = ch.method;
    const std::uint8_t* f = o.pi_.bNum_TabComp;
    const int idents = identRows(ch);
    int identIndex = -1;
    long long comp = -1;
    // With bOutNoIdent, rows stand for method component indices. The search finds the
    // identification record whose iNumIdent equals the row, and rows without one print the
    // method's expected values below. Otherwise rows walk the identification records and read the
    // component from each.
    if (o.pi_.bOutNoIdent) {
        comp = row;
        for (int i = 0; i < idents; ++i) {
            const std::int32_t num = ch.ChromIdent[std::size_t(i)].iNumIdent;
            if (num == row) {
                identIndex = i;
                break;
            }
        }
    } else {
        if (row >= idents) return {};
        identIndex = row;
        comp = ch.ChromIdent[std::size_t(row)].iNumIdent;
    }
    // mc stays null for an invalid component index. Name and window cells are then empty.
    const TYPE_COMP* mc = validComp(ch, comp) ? &ch.methCOMPS[std::size_t(comp)].CompInfo : nullptr;
    const int type = m.bIdent_Type;
    auto window = [&]() -> QString {
        if (!mc) return {};
        const double rt = mc->dRTime_DTM, rv = mc->dVRelat_DTM, ri = mc->dIndex_DTM;
        if (type == 0) return number(rt, col, f, 11);
        if (type == 1) return number(rv, col, f, 11);
        // Under index identification, reper components use their time window and all others their
        // index window.
        if (type == 2) return number(mc->bComp_Reper ? rt : ri, col, f, 11);
        return {};
    };
    auto compName = [&] { return mc ? text(FieldText(mc->szComp_Name)) : QString(); };
    const int dets = std::clamp(ch.DetectorsCount, 0, 10);
    if (identIndex >= 0) {
        const INFORM_IDENT& id = ch.ChromIdent[std::size_t(identIndex)];
        // The identification's detector is found by matching bCanMain against Work. Its main peak
        // sits at the detector's Offset plus iMainPeak, so offset 20 and iMainPeak 5 read peak 25.
        const int det = detectorOfWork(id.bCanMain);
        if (det < 0) return {};
        const TDetector& d = ch.Detectors[std::size_t(det)];
        const long long peakIndex = (long long)d.Offset + id.iMainPeak;
        // Main peaks are looked up among the first 1000 peaks only, as stored results expect.
        if (id.iMainPeak < 0 || peakIndex < 0 || peakIndex > 999 || peakIndex >= totalPeaks())
            return {};
        const INFORM_PEAK& p = ch.ChromPeak[std::size_t(peakIndex)];
        switch (col) {
            case 1:
                return rowNumber(row);
            case 2:
                return compName();
            case 3:
                return text(QString::fromStdString(d.Name));
            case 4:
                if (type == 0) return number(p.dRetime, col, f, 11);
                if (type == 1) return number(p.dRelVol, col, f, 11);
                if (type == 2) return number(p.dIndex, col, f, 11);
                return {};
            case 5:
                return window();
            case 6:
                return number(id.dConcen, col, f, 11);
            case 7:
                return number(id.dConcen2, col, f, 11);
            case 8:
                return number(id.dConcen3, col, f, 11);
            case 9:
                return number(id.dConcenUser, col, f, 11);
            case 10:
                return number(p.dHeight, col, f, 11);
            case 11:
                return number(p.dArea, col, f, 11);
            default:
                return {};
        }
    }
    // A method component that was not found: its expected position and window.
    if (!mc) return {};
    // The detector name is printed only when the checked detector lies inside the detector count.
    const int det = records::checkedDetector(mc->bComp_MainD);
    switch (col) {
        case 1:
            return rowNumber(row);
        case 2:
            return compName();
        case 3:
            return det >= 0 && det < dets
                       ? text(QString::fromStdString(ch.Detectors[std::size_t(det)].Name))
                       : QString();
        case 4:
            if (type == 0) return number(mc->dComp_Time, col, f, 11);
            if (type == 1) return number(mc->dComp_RelatV, col, f, 11);
            if (type == 2) return number(mc->dComp_Index, col, f, 11);
            return {};
        case 5:
            return window();
        default:
            // Result columns of a component that was not found print a dash, and unknown columns
            // print nothing.
            return col >= 6 && col <= 11 ? kDash : QString();
    }
}

QString ChromReportContent::Impl::identSum(int col) const {
    // Maps table columns to sum slots: 6, 7 and 8 read slots 0, 1 and 2, column 9 reads 5, and 10
    // and 11 read 3 and 4. Columns below 6 have no sum.
    static constexpr int element[12] = {-1, -1, -1, -1, -1, -1, 0, 1, 2, 5, 3, 4};
    if (col < 6 || col > 11) return {};
    return number(o.chrom_.Chrom.dIdent_SumPar[element[col]], col, o.pi_.bNum_TabComp, 11);
}

// ---- groups ----

void ChromReportContent::Impl::updateGroups() {
    if (hostile()) return;
    const int col = groupCols ? groupCols->recNo() + 1 : 1;
    const int row = groupRowsDs ? groupRowsDs->recNo() : 0;
    o.report_.setText(QStringLiteral("GroupHeader"), groupHeader(col));
    o.report_.setText(QStringLiteral("GroupValue"), groupCell(row, col));
    QString sum;
    // Uses the same column-to-slot mapping as identSum, applied to the group sums.
    static constexpr int element[12] = {-1, -1, -1, -1, -1, -1, 0, 1, 2, 5, 3, 4};
    if (col >= 6 && col <= 11)
        sum = number(o.chrom_.Chrom.dGroup_SumPar[element[col]], col, o.pi_.bNum_TabGroup, 11);
    o.report_.setText(QStringLiteral("GroupSumma"), sum);
}

QString ChromReportContent::Impl::groupHeader(int col) const {
    // Index identification relabels the group window columns as index bounds.
    const bool byIndex = o.chrom_.method.bIdent_Type == 2;
    switch (col) {
        case 1:
            return L("№\r\nN");
        case 2:
            return L("Группа\r\nGroup");
        case 3:
            return L("Детектор\r\nDetector");
        case 4:
            return byIndex ? L("Индекс начала, мин\r\nIndex start,min")
                           : L("Время начала, мин\r\nTime start,min");
        case 5:
            return byIndex ? L("Индекс конца, мин\r\nIndex end,min")
                           : L("Время конца, мин\r\nTime end,min");
        default:
            return resultHeader(col);
    }
}

QString ChromReportContent::Impl::groupCell(int row, int col) const {
    const TChromModule& ch = o.chrom_;
    // A row must lie within both the dataset range and the stored group count.
    if (!groupRowsDs || row < 0 || row >= groupRowsDs->rangeEndCount() || row >= groupRows(ch))
        return {};
    const INFORM_GROUP& g = ch.ChromGroup[std::size_t(row)];
    const std::uint8_t* f = o.pi_.bNum_TabGroup;
    const std::int32_t num = g.iNumGroup;
    // An unknown group number leaves the name and window cells empty, but its concentrations and
    // totals still print.
    const bool known = validGroup(ch, num);
    switch (col) {
        case 1:
            return rowNumber(row);
        case 2:
            return known ? text(FieldText(ch.methGROUPS[std::size_t(num)].GroupInfo.szGroup_Name))
                         : QString();
        case 3: {
            const int det = detectorOfWork(g.bCanMain);
            return det >= 0 ? text(QString::fromStdString(ch.Detectors[std::size_t(det)].Name))
                            : QString();
        }
        case 4:
        case 5: {
            if (!known) return {};
            // Both bounds come from GroupTimeWindow. Column 4 prints the start and column 5 the
            // end.
            const GroupWindow w = GroupTimeWindow(ch, num, o.job_.fmt);
            return number(col == 4 ? w.begin : w.end, col, f, 11);
        }
        case 6:
            return number(g.dConcen, col, f, 11);
        case 7:
            return number(g.dConcen2, col, f, 11);
        case 8:
            return number(g.dConcen3, col, f, 11);
        case 9:
            return number(g.dConcenUser, col, f, 11);
        case 10:
            return number(g.dHeight, col, f, 11);
        case 11:
            return number(g.dArea, col, f, 11);
        default:
            return {};
    }
}

// ---- journal ----

void ChromReportContent::Impl::updateJournal() {
    if (hostile()) return;
    const int col = journCols ? journCols->recNo() + 1 : 1;
    const int row = journRowsDs ? journRowsDs->recNo() : 0;
    // The journal has four fixed columns, and any other column gets an empty header.
    static const char* heads[4] = {"№\r\nN", "Время,мин\r\nTime,min", "Событие\r\nEvent",
                                   "Тип\r\nType"};
    o.report_.setText(QStringLiteral("JournHeader"),
                      col >= 1 && col <= 4 ? L(heads[col - 1]) : QString());
    o.report_.setText(QStringLiteral("JournValue"), journCell(row, col));
}

QString ChromReportContent::Impl::journCell(int row, int col) const {
    const TChromModule& ch = o.chrom_;
    if (!journRowsDs || row < 0 || row >= journRowsDs->rangeEndCount() || row >= journalRows(ch))
        return {};
    const INFORM_JOURNAL& j = ch.ChromJournal[std::size_t(row)];
    switch (col) {
        case 1:
            return rowNumber(row);
        case 2:
            // lTime is divided by 60 and printed with one decimal, so 90 becomes 1.5 with the
            // job's decimal separator.
            return QString::fromStdString(
                records::formatFixed(double(j.lTime) / 60.0, 1, 1, o.job_.fmt.decimalSep));
        case 3:
            return text(FieldText(j.szName));
        case 4:
            // Type 1 prints enabled, type 2 disabled, and any other type nothing.
            if (j.bType == 1) return L("Вкл.\r\nEnab.");
            if (j.bType == 2) return L("Выкл.\r\nDisab.");
            return {};
        default:
            return {};
    }
}

// ---- component statistics ----

void ChromReportContent::Impl::updateStats() {
    if (hostile()) return;
    const int col = statCols ? statCols->recNo() + 1 : 1;
    const int row = statRowsDs ? statRowsDs->recNo() : 0;
    // Fourteen headers: number, component, then four statistics for each of three concentrations.
    static const char* heads[14] = {"№\r\nN",
                                    "Компонент\r\nComponent",
                                    "Среднее 1\r\nAverage 1",
                                    "СКО 1\r\nASS 1",
                                    "Абс.погр.1\r\nAbs.inac.1",
                                    "Отн.погр.1,%\r\nRel.inac.1",
                                    "Среднее 2\r\nAverage 2",
                                    "СКО 2\r\nASS 2",
                                    "Абс.погр.2\r\nAbs.inac.2",
                                    "Отн.погр.2,%\r\nRel.inac.2",
                                    "Среднее 3\r\nAverage 3",
                                    "СКО 3\r\nASS 3",
                                    "Абс.погр.3\r\nAbs.inac.3",
                                    "Отн.погр.3,%\r\nRel.inac.3"};
    o.report_.setText(QStringLiteral("StatHeader"),
                      col >= 1 && col <= 14 ? L(heads[col - 1]) : QString());
    o.report_.setText(QStringLiteral("StatValue"), statCell(row, col));
}

QString ChromReportContent::Impl::statCell(int row, int col) const {
    const TChromModule& ch = o.chrom_;
    // The same row indexes both ChromIdent (for the name) and ChromCompStat (for the values). It
    // must lie within the dataset range and statRows.
    if (!statRowsDs || row < 0 || row >= statRowsDs->rangeEndCount() || row >= statRows(ch))
        return {};
    if (col == 1) return rowNumber(row);
    if (col == 2) {
        const std::int32_t comp = ch.ChromIdent[std::size_t(row)].iNumIdent;
        return validComp(ch, comp)
                   ? text(FieldText(ch.methCOMPS[std::size_t(comp)].CompInfo.szComp_Name))
                   : QString();
    }
    if (col < 3 || col > 14) return {};
    // Columns 3..14: statistic s (average, deviation, abs. error, rel. error) of
    // concentration k (1..3), in the order k-major.
    const int k = (col - 3) / 4, s = (col - 3) % 4;
    // dStat is stored statistic-major at index 4 * s + k. Column 8 gives k = 1 and s = 1, so it
    // reads dStat[5], the deviation of concentration 2, which matches its header.
    const double v = ch.ChromCompStat[std::size_t(row)].dStat[4 * s + k];
    return TableCellNumber(v, o.pi_.bNum_TabStatic[col - 1], o.job_.fmt, true);
}

// ---- texts for the data exports ----

int ChromReportContent::SelectPeakDetector(int detector) {
    // Selects the detector as the report does and returns its peak row count. The count is 0 when
    // there is no peak row dataset.
    d_->selectDetector(detector);
    return d_->peakRows ? d_->peakRows->rangeEndCount() : 0;
}
QString ChromReportContent::PeakHeaderText(int col) const {
    return d_->peakHeader(col);
}
QString ChromReportContent::PeakCellText(int row, int col) const {
    return d_->peakCell(row, col);
}
// Row counts come from the datasets' ranges and are 0 when a dataset is absent.
int ChromReportContent::IdentRowCount() const {
    return d_->identRowsDs ? d_->identRowsDs->rangeEndCount() : 0;
}
QString ChromReportContent::IdentHeaderText(int col) const {
    return d_->identHeader(col);
}
QString ChromReportContent::IdentCellText(int row, int col) const {
    return d_->identCell(row, col);
}
int ChromReportContent::GroupRowCount() const {
    return d_->groupRowsDs ? d_->groupRowsDs->rangeEndCount() : 0;
}
QString ChromReportContent::GroupHeaderText(int col) const {
    return d_->groupHeader(col);
}
QString ChromReportContent::GroupCellText(int row, int col) const {
    return d_->groupCell(row, col);
}

}  // namespace tiberlan::reports
