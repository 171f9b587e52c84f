/*
 * Writes the statistics series to an xlsx workbook. A header sheet comes first, then one sheet for
 * each parameter that is printed and has a nonzero sample size. Each parameter sheet holds the
 * parameter's values, optionally the chromatogram file names, and, unless the parameter is the
 * calculator or result export is off, the nine result rows. All sheets share one set of standard
 * formats, created before any sheet is added.
 */
#include "reports/statist/statist_workbook.h"

#include <cmath>

#include "reports/content/chrom_content.h"
#include "reports/statist/statist_report.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports::statist {

namespace {

using xlsx::Sheet;

constexpr const char* kChromatogram = "Хроматограмма\r\nChromatogram";

// A value as a number; one that is not finite as its text, so that the file stays valid and no
// made-up number stands in a verification record.
void writeValue(Sheet& sheet, int row, int col, double v, lxw_format* format) {
    // Infinity or NaN would not make a valid numeric cell, so such a value goes in as the text
    // GeneralText gives it.
    if (std::isfinite(v))
        sheet.writeNumber(row, col, v, format);
    else
        sheet.writeText(row, col, GeneralText(v, 15, 0, FormatSettings{}), format);
}

void headerSheet(xlsx::Workbook& book, const xlsx::StandardFormats& f, const INFORM_STATIC_PRINT& s,
                 int lang) {
    // Row 0 holds the title, row 1 the chromatograph number, and rows 2 to 5 the four text fields.
    // Column 0 holds the captions and column 1 the values.
    Sheet& sheet = *book.addSheet(LangLine("Заголовок\r\nHeader", lang));
    sheet.setColumn(0, 50);
    sheet.setColumn(1, 50);
    sheet.writeText(0, 0,
                    LangLine("Поверка - расчет относительного СКО\r\n"
                             "Verification - relative MSD calculation",
                             lang),
                    f.caption);
    sheet.writeText(1, 0, HeaderCaption("Номер хроматографа\r\nnumber of chromatograph", lang),
                    f.caption);
    sheet.writeNumber(1, 1, s.bNum_Chrom, f.plain);
    // The first two captions have an empty English line, so HeaderCaption leaves them blank in the
    // English workbook.
    const struct {
        const char* caption;
        QString value;
    } texts[] = {{"Имя хроматографа\r\n", FieldText(s.szNameChrom)},
                 {"Рабочий детектор\r\n", FieldText(s.szNameDet)},
                 {"Компонент\r\nComponent", FieldText(s.szComp_Name)},
                 {"Оператор\r\nOperator", FieldText(s.szNameMan)}};
    int row = 2;
    for (const auto& t : texts) {
        sheet.writeText(row, 0, HeaderCaption(t.caption, lang), f.caption);
        sheet.writeText(row, 1, t.value, f.plain);
        ++row;
    }
}

void parameterSheet(xlsx::Workbook& book, const xlsx::StandardFormats& f,
                    const INFORM_STATIC_PRINT& s, int p, int lang) {
    // The sheet takes the caption of the parameter's source-table column, which sits one past its
    // 1-based index: p = 0 uses column 2.
    const QString name = SourceHeader(p + 2, lang);
    Sheet& sheet = *book.addSheet(name);
    sheet.setColumn(0, 30);
    sheet.setColumn(1, 50);
    const bool calculator = p == kCalculator;
    const bool fileNames = !calculator && s.bFlag_ChromNamesExcel != 0;
    sheet.writeText(0, 0, name, f.caption);
    if (fileNames) sheet.writeText(0, 1, LangLine(kChromatogram, lang), f.caption);
    if (s.bFlag_NoAnorm) sheet.writeText(0, 2, LangLine(kChromatogram, lang), f.caption);
    // With n = 5, values fill rows 1 to 5. The "Results" caption goes at row 7 and the nine result
    // rows at rows 9 to 17, so one empty row stays on each side of the caption.
    const int n = RunCount(s, p);
    for (int i = 0; i < n; ++i) {
        writeValue(sheet, i + 1, 0, Value(s, p, i), f.plain);
        if (fileNames) sheet.writeText(i + 1, 1, FileName(s, i), f.plain);
    }
    if (calculator || !s.bFlag_ResultExcel) return;
    sheet.writeText(n + 2, 0, LangLine("Результаты\r\nResults", lang), f.caption);
    const std::size_t q = std::size_t(p);
    // The order follows ResultRowCaption's rows 1 to 9. The first row always holds the fixed 0.95,
    // not a field of the block.
    const double results[kResultRows] = {0.95,
                                         double(s.bStat_Size[q]),
                                         s.dStat_Middle[q],
                                         s.dStat_Disp[q],
                                         s.dStat_SCO[q],
                                         s.dStat_RelSCO[q],
                                         s.dStat_ValSCO[q],
                                         s.dStat_IntSCO[q],
                                         double(s.bStat_SizeAn[q])};
    for (int r = 0; r < kResultRows; ++r) {
        sheet.writeText(n + 4 + r, 0, ResultRowCaption(r + 1, lang), f.caption);
        writeValue(sheet, n + 4 + r, 1, results[r], f.plain);
    }
}

}  // namespace

QString HeaderCaption(const char* bilingualUtf8, int lang) {
    const QString text = QString::fromUtf8(bilingualUtf8);
    // For English the line after the first CRLF is taken even when it is empty. "Имя
    // хроматографа\r\n" therefore gives an empty string, and only a caption without a CRLF falls
    // through to LangLine.
    if (lang == 2) {
        const qsizetype brk = text.indexOf(QStringLiteral("\r\n"));
        if (brk >= 0) return text.mid(brk + 2);
    }
    return LangLine(bilingualUtf8, lang);
}

bool WriteStatistWorkbook(const INFORM_STATIC_PRINT& s, int lang, const QString& fileName,
                          QString* error) {
    // The workbook's numeric locale covers everything below.
    xlsx::Workbook book;
    const xlsx::StandardFormats f = xlsx::AddStandardFormats(book);
    headerSheet(book, f, s, lang);
    for (int p = 0; p < kParams; ++p)
        if (s.bStat_Print[p] && s.bStat_Size[p] > 0) parameterSheet(book, f, s, p, lang);
    return book.save(fileName, error);
}

}  // namespace tiberlan::reports::statist
