// Export type 13: the chromatogram's results as semicolon-separated values for LIMS peers. The
// tables repeat the report's cell texts, with their numbers in full precision.
#include <functional>

#include "chrom_module.h"
#include "text_common.h"
#include "text_exports.h"

namespace tiberlan::reports {

using namespace textexport;

namespace {

QString valuesLine(const std::vector<TableColumn>& cols, const std::function<QString(int)>& text) {
    return TableLine(cols, FieldKind::Values, text);
}

// Builds the file's lines in a fixed order: header, peaks, identification, groups, additional
// calculation. Every field ends with its own semicolon, the last field of a line included.
QStringList valuesLines(const DataExportInput& in) {
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    ChromReportContent& t = in.content;
    QStringList out;
    // The values form of the header puts date and time in one field and the sample name on one
    // line, so no header value breaks its line.
    for (const HeaderLine& h : HeaderLines(in, true)) out << CsvField(h.label) + CsvField(h.value);

    if (LoadedPeaks(ch) > 0 && m.bPrint_Peak) {
        const auto cols = TableColumns(in.pi, Table::Peaks);
        for (int d = 0; d < DetectorCount(ch); ++d) {
            const TDetector& det = ch.Detectors[std::size_t(d)];
            // A hidden detector is skipped whole, with no title or header line, whereas the
            // fixed-width text report still gives it a header line.
            if (!det.Visible) continue;
            // SelectPeakDetector switches the content to detector d and returns its row count. It
            // has to run before that detector's header and cell texts are read.
            const int rows = t.SelectPeakDetector(d);
            out << CsvField(lang(in, "Пики\r\nPeaks")) + CsvField(QString::fromStdString(det.Name));
            out << valuesLine(cols, [&](int col) { return t.PeakHeaderText(col); });
            for (int r = 0; r < rows; ++r)
                out << valuesLine(cols, [&](int col) { return t.PeakCellText(r, col); });
        }
    }

    // The same component rows as the printed table lists.
    if (t.IdentRowCount() > 0 && m.bPrint_Ident) {
        const auto cols = TableColumns(in.pi, Table::Ident);
        out << CsvField(lang(in, "Идентификация\r\nIdentification"));
        out << valuesLine(cols, [&](int col) { return t.IdentHeaderText(col); });
        const int rows = t.IdentRowCount();
        for (int r = 0; r < rows; ++r)
            out << valuesLine(cols, [&](int col) { return t.IdentCellText(r, col); });
    }

    // The header prints this value plus one as the count of groups, so it holds the last group
    // index and any negative value means there are no groups.
    const std::int32_t lastGroup = c.iChrom_Group;
    if (lastGroup >= 0 && m.bPrint_Group) {
        const auto cols = TableColumns(in.pi, Table::Groups);
        out << CsvField(lang(in, "Группы\r\nGroups"));
        out << valuesLine(cols, [&](int col) { return t.GroupHeaderText(col); });
        const int rows = t.GroupRowCount();
        for (int r = 0; r < rows; ++r)
            out << valuesLine(cols, [&](int col) { return t.GroupCellText(r, col); });
    }

    const AddCalcTable& add = t.AddCalc();
    if (add.rowCount() > 0 && m.bPrint_AddCalc) {
        out << CsvField(lang(in, "Дополнительный Расчет\r\nAdditional Calc"));
        for (int r = 0; r < add.rowCount(); ++r) {
            QString line;
            // Rows of this table may differ in length, so each row is walked to its own column
            // count. cell takes the column first, then the row.
            for (int col = 0; col < add.columnsOf(r); ++col) line += CsvField(add.cell(col, r));
            out << line;
        }
    }
    return out;
}

}  // namespace

QByteArray SemicolonValues(const DataExportInput& in) {
    // The report's cell texts, with their numbers in full precision.
    in.content.SetFullPrecisionNumbers(true);
    const QByteArray bytes = AnsiFile(valuesLines(in));
    in.content.SetFullPrecisionNumbers(false);
    return bytes;
}

}  // namespace tiberlan::reports
