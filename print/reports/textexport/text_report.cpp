// Export types 9 and 10: the chromatogram as a text report of fixed-width fields.
#include <functional>

#include "chrom_module.h"
#include "text_common.h"
#include "text_exports.h"

namespace tiberlan::reports {

using namespace textexport;

namespace {

QString tableLine(const std::vector<TableColumn>& cols, const std::function<QString(int)>& text) {
    return TableLine(cols, FieldKind::Text, text);
}

QStringList textReportLines(const DataExportInput& in) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    ChromReportContent& t = in.content;
    QStringList out;
    for (const HeaderLine& h : HeaderLines(in, false)) out << TextField(h.label, 40) + h.value;

    if (LoadedPeaks(ch) > 0 && m.bPrint_Peak) {
        const auto cols = TableColumns(in.pi, Table::Peaks);
        out << QString() << lang(in, "Пики\r\nPeaks");
        // Every detector gets its block; a hidden one has a header line and no rows.
        for (int d = 0; d < DetectorCount(ch); ++d) {
            const int rows = t.SelectPeakDetector(d);
            out << QString();
            out << tableLine(cols, [&](int col) { return t.PeakHeaderText(col); });
            for (int r = 0; r < rows; ++r)
                out << tableLine(cols, [&](int col) { return t.PeakCellText(r, col); });
        }
    }

    // The same component rows as the printed table lists.
    if (t.IdentRowCount() > 0 && m.bPrint_Ident) {
        const auto cols = TableColumns(in.pi, Table::Ident);
        if (m.bPrint_Peak)
            out << QString() << lang(in, "Идентификация\r\nIdentification") << QString();
        out << tableLine(cols, [&](int col) { return t.IdentHeaderText(col); });
        // The rows the report prints: identification records, or every method component when
        // the job lists components that were not found.
        const int rows = t.IdentRowCount();
        for (int r = 0; r < rows; ++r)
            out << tableLine(cols, [&](int col) { return t.IdentCellText(r, col); });
    }

    const std::int32_t lastGroup = c.iChrom_Group;
    if (lastGroup >= 0 && m.bPrint_Group) {
        const auto cols = TableColumns(in.pi, Table::Groups);
        out << QString() << lang(in, "Группы\r\nGroups") << QString();
        out << tableLine(cols, [&](int col) { return t.GroupHeaderText(col); });
        const int rows = t.GroupRowCount();
        for (int r = 0; r < rows; ++r)
            out << tableLine(cols, [&](int col) { return t.GroupCellText(r, col); });
    }
    return out;
}

}  // namespace

QByteArray TextReport(const DataExportInput& in, bool oem) {
    const QStringList lines = textReportLines(in);
    return oem ? OemFile(lines) : AnsiFile(lines);
}

}  // namespace tiberlan::reports
