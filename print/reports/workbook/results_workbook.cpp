// Sheets of the results workbook, in the order the workbook has always had them.
#include "reports/workbook/results_workbook.h"

#include <QBuffer>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>

#include "chrom_module.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports {

namespace {

using xlsx::Sheet;
using xlsx::Workbook;

// Only '0' to '9' count, so every character strictNumber accepts survives toLatin1 and is one
// from_chars can read.
bool asciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Strict decimal number with "." as the separator: [+-]? (d+ (.d*)? | .d+) ([eE][+-]?d+)?
std::optional<double> strictNumber(const QString& s) {
    // One pass over the grammar; digits counts mantissa digits on both sides of the point, so "5."
    // and ".5" pass while ".", "+" and "-." are refused just below.
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && asciiDigit(s[i])) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && asciiDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
        qsizetype expDigits = 0;
        while (i < n && asciiDigit(s[i])) ++i, ++expDigits;
        // An exponent mark needs at least one digit after its optional sign: "1e" and "1e+" are no
        // number.
        if (expDigits == 0) return std::nullopt;
    }
    // Anything left over, such as a blank, a second point or the "x" of "1.5x", rejects the whole
    // text.
    if (i != n) return std::nullopt;
    // from_chars takes no leading "+"; every character left is ASCII.
    const QByteArray bytes = s.mid(s[0] == u'+' ? 1 : 0).toLatin1();
    double v = 0;
    const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    // Every byte must be used; a magnitude beyond double, such as "1e999", gives an error code or
    // a non-finite value and counts as no number.
    if (ec != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

using Formats = xlsx::StandardFormats;

// ---- passport ----

void passportSheet(Workbook& book, const Formats& f, const DataExportInput& in) {
    // Each caption holds a Russian and an English line split by "\r\n"; LangLine is given both
    // together with the export language.
    const int lang = in.lang;
    auto L = [lang](const char* s) { return LangLine(s, lang); };
    const TChromModule& ch = in.chrom;
    const INFORM_CHROM& c = ch.Chrom;
    const TYPE_METHOD& m = ch.method;
    Sheet& s = *book.addSheet(L("Паспорт\r\nPasport"));
    s.setColumn(0, 35);
    s.setColumn(1, 50);
    // caption writes column A of the current row, and number or text then write column B before
    // moving to the next row, so each call fills one row.
    int row = 0;
    auto caption = [&](const char* text) { s.writeText(row, 0, L(text), f.caption); };
    auto number = [&](const char* text, double v) {
        caption(text);
        s.writeNumber(row++, 1, v, f.plain);
    };
    auto text = [&](const char* text, const QString& v) {
        caption(text);
        s.writeText(row++, 1, v, f.plain);
    };

    number("Номер хроматографа\r\nNumber of chromatograph", double(c.bChrom_Num));
    // The caption starts with a Latin T, as it always has.
    text("Tип хроматографа\r\nType of chromatograph",
         QString::fromStdString(ch.GetDeviceType(false)));
    text("Имя рабочего метода\r\nName of work method", FieldText(c.szFileMethod));
    text("Имя хроматографа\r\nName of chromatograph", FieldText(c.szNameChrom));
    number("Номер пробы\r\nNumber of sample", double(c.iNumProba));
    // Under LIMS control the analysis number is the text field; otherwise it is the integer
    // counter, written as a number.
    if (c.bControlLIMS)
        text("Номер анализа\r\nNumber of analys", FieldText(c.szNumProba));
    else
        number("Номер анализа\r\nNumber of analys", double(c.iNumAnalysis));
    // Each line of the sample name followed by a blank; a final line break adds no line.
    QString sample;
    for (const QString& line : TextLines(FieldText(c.szProba))) sample += line + u' ';
    text("Наименование пробы\r\nName of sample", sample);
    text("Имя оператора\r\nName of operator", FieldText(c.szNameMan));
    // Without an additional calculation the value is an empty text, which writeText stores as a
    // blank cell in the plain format.
    text("Имя доп.расчета\r\nName of add.calc",
         c.bProc_AddProc ? FieldText(c.szStart_AddProc) : QString());
    number("Число пиков\r\nCount of peaks", double(ch.GetChromPeakCount()));
    const std::int32_t idents = c.iChrom_Ident, groups = c.iChrom_Group;
    // The stored counts are one less than the written ones: iChrom_Ident 4 gives 5, and -1 gives
    // 0. Converting to double before adding keeps the sum from overflowing.
    number("Число идентифицированных обьектов\r\nCount of identified objects", double(idents) + 1);
    number("Число групп\r\nCount of groups", double(groups) + 1);
    const double recorded = c.dtDateTime;
    // An empty date leaves the whole cell blank; the time is appended only to a date that is not
    // empty.
    const QString date = DateText(recorded, in.fmt);
    text("Дата и время записи\r\nDate and time of record",
         date.isEmpty() ? QString() : date + u' ' + TimeText(recorded, in.fmt));
    text("Тип расчета\r\nCalculation type", CalculationTypeText(ch));
    text("Наименование метода\r\nName of method", FieldText(m.szName));
}

// ---- peak, identification and group tables ----

struct TableSheet {
    // columns counts the 1-based columns; shown, formats and widths have at least that many
    // entries indexed from 0, while isText, header and cell take the 1-based number.
    int columns = 0;
    const std::uint8_t* shown = nullptr;    // bOut_Tab*: 0 hides the column
    const std::uint8_t* formats = nullptr;  // bNum_Tab*: number format per column
    const int* widths = nullptr;            // report units
    int rows = 0;
    std::function<bool(int col)> isText;  // columns written as their texts
    std::function<QString(int col)> header;
    std::function<QString(int row, int col)> cell;
};

// Row 0 holds the headers and data starts in row 1; column A of each data row is its 1-based
// number, so cell is asked only for columns 2 onward.
void writeTable(Sheet& s, const Formats& f, const TableSheet& t, char decimalSep) {
    for (int c = 0; c < t.columns; ++c)
        s.setColumn(c, std::floor(t.widths[c] / 6.5), t.shown[c] == 0);
    for (int c = 1; c <= t.columns; ++c) s.writeText(0, c - 1, t.header(c), f.caption);
    // At most kMaxRows - 1 data rows fit below the header; a negative count writes none.
    const int rows = std::clamp(t.rows, 0, xlsx::kMaxRows - 1);
    for (int r = 0; r < rows; ++r) {
        s.writeNumber(r + 1, 0, r + 1, f.plain);
        for (int c = 2; c <= t.columns; ++c) {
            const QString text = t.cell(r, c);
            if (t.isText(c)) {
                s.writeText(r + 1, c - 1, text, f.plain);
            } else {
                // A cell that does not read as a number counts as 0.
                const double v = ReadCellNumber(text, decimalSep).value_or(0);
                s.writeNumber(r + 1, c - 1, v, f.numberFormat(t.formats[c - 1]));
            }
        }
    }
}

void peakSheets(Workbook& book, const Formats& f, const DataExportInput& in) {
    const TChromModule& ch = in.chrom;
    const INFORM_PRINT& pi = in.pi;
    const bool anyColumn = std::any_of(std::begin(pi.bOut_TabPeak), std::end(pi.bOut_TabPeak),
                                       [](std::uint8_t x) { return x != 0; });
    // No sheet at all when there are no peaks, the method does not print peaks or every peak
    // column is switched off.
    if (ch.GetChromPeakCount() <= 0 || !ch.method.bPrint_Peak || !anyColumn) return;
    ChromReportContent& content = in.content;
    const QString peaks = LangLine("Пики\r\nPeaks", in.lang);
    // Held within the size of Detectors, so a negative or too large DetectorsCount cannot index
    // past the array.
    const int detectors = std::clamp(ch.DetectorsCount, 0, int(ch.Detectors.size()));
    for (int d = 0; d < detectors; ++d) {
        const TDetector& det = ch.Detectors[std::size_t(d)];
        if (!det.Visible) continue;
        // The number is the 1-based index among all detectors, invisible ones included, so the
        // sheet numbers can skip.
        Sheet& s = *book.addSheet(QString::number(d + 1) + u'-' + peaks + u' ' +
                                  QString::fromStdString(det.Name));
        TableSheet t;
        t.columns = 12;
        t.shown = pi.bOut_TabPeak;
        t.formats = pi.bNum_TabPeak;
        t.widths = content.Widths().peak.data();
        // SelectPeakDetector(d) runs before writeTable and gives the row count; the header and
        // cell texts are then read from content after this selection.
        t.rows = content.SelectPeakDetector(d);
        // Columns 4, 5, 11 and 12 are written as text; every other column from 2 on is read as a
        // number.
        t.isText = [](int c) { return c == 4 || c == 5 || c == 11 || c == 12; };
        t.header = [&](int c) { return content.PeakHeaderText(c); };
        t.cell = [&](int r, int c) { return content.PeakCellText(r, c); };
        writeTable(s, f, t, in.fmt.decimalSep);
    }
}

// Identification and groups: column 1 the row number, 2 and 3 texts, the others numbers.
void identAndGroupSheets(Workbook& book, const Formats& f, const DataExportInput& in) {
    ChromReportContent& content = in.content;
    const INFORM_PRINT& pi = in.pi;
    const TYPE_METHOD& m = in.chrom.method;
    const std::int32_t groups = in.chrom.Chrom.iChrom_Group;
    // The designated initializers below supply the arrays and callbacks; columns and isText are
    // the same for both sheets and are set here.
    auto sheet = [&](const char* name, TableSheet t) {
        t.columns = 11;
        t.isText = [](int c) { return c == 2 || c == 3; };
        writeTable(*book.addSheet(LangLine(name, in.lang)), f, t, in.fmt.decimalSep);
    };
    if (content.IdentRowCount() > 0 && m.bPrint_Ident)
        sheet("Идентификация\r\nIdentification",
              {.shown = pi.bOut_TabComp,
               .formats = pi.bNum_TabComp,
               .widths = content.Widths().ident.data(),
               .rows = content.IdentRowCount(),
               .header = [&](int c) { return content.IdentHeaderText(c); },
               .cell = [&](int r, int c) { return content.IdentCellText(r, c); }});
    // iChrom_Group is one less than the group count, as the passport shows, so groups >= 0 means
    // at least one group; with GroupRowCount 0 the sheet gets only its header row.
    if (groups >= 0 && m.bPrint_Group)
        sheet("Группы\r\nGroups",
              {.shown = pi.bOut_TabGroup,
               .formats = pi.bNum_TabGroup,
               .widths = content.Widths().group.data(),
               .rows = content.GroupRowCount(),
               .header = [&](int c) { return content.GroupHeaderText(c); },
               .cell = [&](int r, int c) { return content.GroupCellText(r, c); }});
}

// ---- additional calculation ----

void addCalcSheet(Workbook& book, const Formats& f, const DataExportInput& in) {
    const AddCalcTable& t = in.content.AddCalc();
    if (t.rowCount() < 1 || !in.chrom.method.bPrint_AddCalc) return;
    Sheet& s = *book.addSheet(LangLine("Дополнительный Расчет\r\nAdditional Calc", in.lang));
    const int columns = std::min(t.columnCount(), xlsx::kMaxColumns);
    const int rows = std::min(t.rowCount(), xlsx::kMaxRows);
    // Column A is 50 wide; the others as wide as their longest text, at least 20.
    std::vector<qsizetype> longest(std::size_t(columns), 0);
    for (int r = 0; r < rows; ++r) {
        // t.rows is indexed row first, while t.cell below takes the column first.
        const QStringList& cells = t.rows[std::size_t(r)];
        const int n = std::min(int(cells.size()), columns);
        for (int c = 1; c < n; ++c)
            longest[std::size_t(c)] = std::max(longest[std::size_t(c)], cells[c].trimmed().size());
    }
    s.setColumn(0, 50);
    // A column whose longest text has 35 units gets width 35, one with 8 gets 20; setColumn caps
    // the result at kMaxColumnWidth.
    for (int c = 1; c < columns; ++c) s.setColumn(c, std::max<double>(20, longest[std::size_t(c)]));

    for (int r = 0; r < rows; ++r) {
        const int n = std::min(t.columnsOf(r), columns);
        if (n == 1) {
            // A one-cell line spans the table, one line of height per 100 characters
            // (255 twentieths of a point each).
            s.mergeRow(r, 0, columns - 1, f.plain);
            const qsizetype len = t.cell(0, r).size();
            // len / 100 is integer division: 250 characters give 3 lines, 3 * 255 / 20 = 38.25
            // points.
            s.setRowHeight(r, double(len / 100 + 1) * 255 / 20);
        }
        for (int c = 0; c < n; ++c) {
            // An Empty value writes nothing, so the cell stays as the merge or the default left
            // it.
            const AddCalcCellValue v = AddCalcCell(t.cell(c, r), in.fmt);
            if (v.kind == AddCalcCellValue::Number)
                s.writeNumber(r, c, v.number, f.plain);
            else if (v.kind == AddCalcCellValue::Text)
                s.writeText(r, c, v.text, f.plain);
        }
    }
}

// ---- chromatogram picture ----

QByteArray jpegOf(const QImage& picture) {
    // 96 dpi, so the picture keeps its pixel size in the sheet (the library scales by the
    // stored density). The JPEG writer takes any pixel format; the picture is copied at most
    // once, when its density must change.
    QImage image = picture;
    // 3780 dots per meter is 96 dpi; if either axis differs, both are set.
    if (image.dotsPerMeterX() != 3780 || image.dotsPerMeterY() != 3780) {
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Opening the buffer or encoding can fail; either gives an empty array, which chromSheet
    // reports as a workbook failure.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG")) return {};
    return bytes;
}

void chromSheet(Workbook& book, const Formats& f, const DataExportInput& in,
                const QImage& picture) {
    // The sheet exists whenever the method prints the chromatogram, with its label in A1 even if
    // no picture follows.
    if (!in.chrom.method.bPrint_Chrom) return;
    Sheet& s = *book.addSheet(LangLine("Хроматограмма\r\nChromatogram", in.lang));
    s.writeText(0, 0, QStringLiteral("хроматограмма"), f.plain);
    // A null or empty picture is not an error: the sheet keeps only its label.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return;
    const QByteArray jpeg = jpegOf(picture);
    if (jpeg.isEmpty()) {
        // save then returns false with this error, unless an earlier one was recorded, and the
        // target is not written.
        book.fail(QStringLiteral("the chromatogram picture could not be stored as JPEG"));
        return;
    }
    // Cells count from 0 here: the picture covers B2 up to the corner of the cell
    // (column max(3, w/60), row max(8, h/14)), stretched over the cells between, which keep
    // their default size.
    const int w = picture.width(), h = picture.height();
    // For a 900 x 420 picture, lastCol = max(3, 15) = 15 and lastRow = max(8, 30) = 30; the lower
    // bound 2 never applies after max, so the clamps only cap at the sheet limits.
    const int lastCol = std::clamp(std::max(3, w / 60), 2, xlsx::kMaxColumns - 1);
    const int lastRow = std::clamp(std::max(8, h / 14), 2, xlsx::kMaxRows - 1);
    // Starting in column B, the picture spans lastCol - 1 default columns, so the scale is that
    // pixel width over w; with lastCol 15 it covers 14 default column widths.
    const double xScale = double(xlsx::kDefaultColumnPixels) * (lastCol - 1) / w;
    const double yScale = double(xlsx::kDefaultRowPixels) * (lastRow - 1) / h;
    // "Chrom1" goes in as the alternative text and becomes the picture's name when the workbook is
    // saved.
    s.insertJpeg(1, 1, jpeg, xScale, yScale, QStringLiteral("Chrom1"));
}

}  // namespace

// With "," as the separator, "  3,5 " becomes "3.5" and reads as 3.5; a "." already in the text
// stays a point, so "1,000.5" becomes "1.000.5" and is refused.
std::optional<double> ReadCellNumber(const QString& text, char decimalSep) {
    QString s = text.trimmed();
    if (decimalSep != '.') s.replace(QChar::fromLatin1(decimalSep), u'.');
    return strictNumber(s);
}

// "dd/MM/yyyy" gives '/' and "yyyy-MM-dd" gives '-'; letters, digits, quotes and blanks are passed
// over.
QChar DateSeparator(const FormatSettings& fmt) {
    for (const QChar c : fmt.shortDate)
        if (!c.isLetterOrNumber() && c != u'\'' && !c.isSpace()) return c;
    return u'.';
}

AddCalcCellValue AddCalcCell(const QString& text, const FormatSettings& fmt) {
    AddCalcCellValue v;
    if (text.isEmpty() || text == u"-" || text == u"+") return v;
    QString s = text;
    // Only the ends are trimmed, so "5 ± 0.2" becomes "5   0.2", which is no number and stays
    // text.
    s.replace(u'±', u' ');
    s = s.trimmed();
    // Each comma becomes a point whatever the locale: "1,5" reads as 1.5.
    s.replace(u',', u'.');
    const std::optional<double> number =
        text.count(DateSeparator(fmt)) < 2 ? strictNumber(s) : std::nullopt;
    if (number) {
        v.kind = AddCalcCellValue::Number;
        v.number = *number;
    } else {
        v.kind = AddCalcCellValue::Text;
        // The original text is kept, not the trimmed or rewritten one.
        v.text = text;
    }
    return v;
}

// The sheets appear in the order of these calls; a failure inside any of them is kept by the book
// and returned by save, which then leaves the target file alone.
bool WriteResultsWorkbook(const DataExportInput& in, const QImage& picture, const QString& fileName,
                          QString* error) {
    // The workbook's numeric locale covers everything below, the cell texts included.
    Workbook book;
    const Formats f = xlsx::AddStandardFormats(book);
    passportSheet(book, f, in);
    peakSheets(book, f, in);
    identAndGroupSheets(book, f, in);
    addCalcSheet(book, f, in);
    chromSheet(book, f, in, picture);
    return book.save(fileName, error);
}

}  // namespace tiberlan::reports
