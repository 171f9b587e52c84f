// Export type 13: the chromatogram's results as semicolon-separated values for LIMS peers. The
// tables repeat the report's texts, except that numbers are written with full precision.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "chrom_module.h"
#include "reports/content/content_internal.h"
#include "text_common.h"
#include "text_exports.h"

namespace tiberlan::reports {

using namespace textexport;

namespace {

using Value = std::optional<double>;

// The number behind peak cell (row, col) of detector `detector`, for the numeric columns 2, 3
// and 6 to 10. The detector's first peak is placed as the report places it.
Value peakValue(const TChromModule& ch, int detector, int row, int col) {
    const int total = LoadedPeaks(ch);
    const long long index =
        (long long)std::clamp(ch.Detectors[std::size_t(detector)].Offset, 0, total) + row;
    if (row < 0 || index >= total) return std::nullopt;
    const INFORM_PEAK& p = ch.ChromPeak[std::size_t(index)];
    switch (col) {
        case 2:
            return double(p.dRetime);
        case 3:
            return ch.method.bIdent_Type == 1 ? double(p.dRelVol) : double(p.dIndex);
        case 6:
            return double(p.dHeight);
        case 7:
            return double(p.dArea);
        case 8:
            return double(p.dCHeight);
        case 9:
            return double(p.dCArea);
        case 10: {
            // Seconds from the start to the apex; without a rate the report shows 0.
            const double acp = ch.Chrom.fChrom_Acp;
            const double v = (double(p.dRetime) * 60 * acp - double(p.lNbpp)) / acp;
            return std::isfinite(v) ? v : 0.0;
        }
        default:
            return std::nullopt;
    }
}

int detectorOfWork(const TChromModule& ch, int work) {
    for (int i = 0; i < DetectorCount(ch); ++i)
        if (ch.Detectors[std::size_t(i)].Work == work) return i;
    return -1;
}

// The number behind identification cell (row, col), columns 4 to 11, found as the report finds
// the row's record, component, detector and peak; none where the report's cell is empty or "-".
Value identValue(const DataExportInput& in, int row, int col) {
    const TChromModule& ch = in.chrom;
    const int idents = detail::identRows(ch);
    int identIndex = -1;
    long long comp = -1;
    if (in.pi.bOutNoIdent) {
        comp = row;
        for (int i = 0; i < idents; ++i) {
            const std::int32_t num = ch.ChromIdent[std::size_t(i)].iNumIdent;
            if (num == row) {
                identIndex = i;
                break;
            }
        }
    } else {
        if (row < 0 || row >= idents) return std::nullopt;
        identIndex = row;
        comp = ch.ChromIdent[std::size_t(row)].iNumIdent;
    }
    const TYPE_COMP* mc =
        detail::validComp(ch, comp) ? &ch.methCOMPS[std::size_t(comp)].CompInfo : nullptr;
    const int type = ch.method.bIdent_Type;
    auto window = [&]() -> Value {
        if (!mc) return std::nullopt;
        if (type == 0) return double(mc->dRTime_DTM);
        if (type == 1) return double(mc->dVRelat_DTM);
        if (type == 2) return mc->bComp_Reper ? double(mc->dRTime_DTM) : double(mc->dIndex_DTM);
        return std::nullopt;
    };
    if (identIndex < 0) {
        // A component without a result: its expected position and window.
        if (!mc) return std::nullopt;
        if (col == 5) return window();
        if (col != 4) return std::nullopt;
        if (type == 0) return double(mc->dComp_Time);
        if (type == 1) return double(mc->dComp_RelatV);
        if (type == 2) return double(mc->dComp_Index);
        return std::nullopt;
    }
    const INFORM_IDENT& id = ch.ChromIdent[std::size_t(identIndex)];
    const int det = detectorOfWork(ch, id.bCanMain);
    if (det < 0) return std::nullopt;
    const std::int32_t mainPeak = id.iMainPeak;
    const long long peakIndex = (long long)ch.Detectors[std::size_t(det)].Offset + mainPeak;
    // Main peaks are looked up among the first 1000 peaks only, as in the report.
    if (mainPeak < 0 || peakIndex < 0 || peakIndex > 999 || peakIndex >= LoadedPeaks(ch))
        return std::nullopt;
    const INFORM_PEAK& p = ch.ChromPeak[std::size_t(peakIndex)];
    switch (col) {
        case 4:
            if (type == 0) return double(p.dRetime);
            if (type == 1) return double(p.dRelVol);
            if (type == 2) return double(p.dIndex);
            return std::nullopt;
        case 5:
            return window();
        case 6:
            return double(id.dConcen);
        case 7:
            return double(id.dConcen2);
        case 8:
            return double(id.dConcen3);
        case 9:
            return double(id.dConcenUser);
        case 10:
            return double(p.dHeight);
        case 11:
            return double(p.dArea);
        default:
            return std::nullopt;
    }
}

// The number behind group cell (row, col), columns 4 to 11.
Value groupValue(const DataExportInput& in, int row, int col) {
    const TChromModule& ch = in.chrom;
    if (row < 0 || row >= detail::groupRows(ch)) return std::nullopt;
    const INFORM_GROUP& g = ch.ChromGroup[std::size_t(row)];
    switch (col) {
        case 4:
        case 5: {
            const GroupWindow w = GroupTimeWindow(ch, g.iNumGroup, in.fmt);
            if (!w.valid) return std::nullopt;
            return col == 4 ? w.begin : w.end;
        }
        case 6:
            return double(g.dConcen);
        case 7:
            return double(g.dConcen2);
        case 8:
            return double(g.dConcen3);
        case 9:
            return double(g.dConcenUser);
        case 10:
            return double(g.dHeight);
        case 11:
            return double(g.dArea);
        default:
            return std::nullopt;
    }
}

// A cell as written: the report's text, or its number in full precision where it has one.
QString cellText(const QString& reportText, const Value& value, const FormatSettings& fmt) {
    if (!value || reportText == QStringLiteral("-")) return reportText;
    return ShortestText(*value, fmt);
}

QString valuesLine(const std::vector<TableColumn>& cols, const std::function<QString(int)>& text) {
    return TableLine(cols, FieldKind::Values, text);
}

QStringList valuesLines(const DataExportInput& in) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    ChromReportContent& t = in.content;
    QStringList out;
    for (const HeaderLine& h : HeaderLines(in, true)) out << CsvField(h.label) + CsvField(h.value);

    if (LoadedPeaks(ch) > 0 && m.bPrint_Peak) {
        const auto cols = TableColumns(in.pi, Table::Peaks);
        for (int d = 0; d < DetectorCount(ch); ++d) {
            const TDetector& det = ch.Detectors[std::size_t(d)];
            if (!det.Visible) continue;
            const int rows = t.SelectPeakDetector(d);
            out << CsvField(lang(in, "Пики\r\nPeaks")) + CsvField(QString::fromStdString(det.Name));
            out << valuesLine(cols, [&](int col) { return t.PeakHeaderText(col); });
            for (int r = 0; r < rows; ++r)
                out << valuesLine(cols, [&](int col) {
                    return cellText(t.PeakCellText(r, col), peakValue(ch, d, r, col), in.fmt);
                });
        }
    }

    const std::int32_t lastIdent = c.iChrom_Ident;
    if (lastIdent >= 0 && m.bPrint_Ident) {
        const auto cols = TableColumns(in.pi, Table::Ident);
        out << CsvField(lang(in, "Идентификация\r\nIdentification"));
        out << valuesLine(cols, [&](int col) { return t.IdentHeaderText(col); });
        const int rows = t.IdentRowCount();
        for (int r = 0; r < rows; ++r)
            out << valuesLine(cols, [&](int col) {
                return cellText(t.IdentCellText(r, col), identValue(in, r, col), in.fmt);
            });
    }

    const std::int32_t lastGroup = c.iChrom_Group;
    if (lastGroup >= 0 && m.bPrint_Group) {
        const auto cols = TableColumns(in.pi, Table::Groups);
        out << CsvField(lang(in, "Группы\r\nGroups"));
        out << valuesLine(cols, [&](int col) { return t.GroupHeaderText(col); });
        const int rows = t.GroupRowCount();
        for (int r = 0; r < rows; ++r)
            out << valuesLine(cols, [&](int col) {
                return cellText(t.GroupCellText(r, col), groupValue(in, r, col), in.fmt);
            });
    }

    const AddCalcTable& add = t.AddCalc();
    if (add.rowCount() > 0 && m.bPrint_AddCalc) {
        out << CsvField(lang(in, "Дополнительный Расчет\r\nAdditional Calc"));
        for (int r = 0; r < add.rowCount(); ++r) {
            QString line;
            for (int col = 0; col < add.columnsOf(r); ++col) line += CsvField(add.cell(col, r));
            out << line;
        }
    }
    return out;
}

}  // namespace

QByteArray SemicolonValues(const DataExportInput& in) {
    return AnsiFile(valuesLines(in));
}

}  // namespace tiberlan::reports
