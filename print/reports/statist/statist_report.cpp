/*
 * Builds the statistics report (StaticReport) and its workbook export from the statistics block.
 * Free functions turn the packed record into cells: per-run source values, abnormal marks, result
 * rows with their captions, and column widths fitted to the page. StatistReport binds four user
 * datasets whose callbacks move the cursors and rewrite the cell variables, and it caches each
 * column's texts aligned on their decimals. In BeforePrint it widens, aligns and shrinks each
 * cell's memo, first restoring a value memo's original look. PrepareStatistReport installs
 * BeforePrint only for the prepare call. ExportStatistWorkbook writes the workbook through a
 * temporary file and reports a failure in a message box.
 */
#include "reports/statist/statist_report.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Model.h"
#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "reports/output.h"
#include "reports/statist/statist_workbook.h"
#include "reports/workbook/xlsx.h"

namespace tiberlan::reports::statist {

namespace {

constexpr int kFileNameWidth = 51;  // characters of one szStat_File slot

// Headers of source columns 1..10: the run number, the eight parameters, then the file.
constexpr const char* kSourceHeaders[kSourceColumns] = {"№\r\nN",
                                                        "Площадь\r\nArea",
                                                        "Высота\r\nHeight",
                                                        "Время\r\nTime",
                                                        "Концен.1\r\nConcen.1",
                                                        "Концен.2\r\nConcen.2",
                                                        "Концен.3\r\nConcen.3",
                                                        "Концент.П.\r\nConcen.U.",
                                                        "Калькул.\r\nCalcul.",
                                                        "Файл\r\nFile"};
// Captions of result rows 1..9, in the order in which ResultCell fills them.
constexpr const char* kResultRowCaptions[kResultRows] = {
    "Доверительная вероятность\r\nTrusted probability",
    "Объем выборки\r\nSelection Count",
    "Выборочное среднее\r\nSelection average",
    "Выборочная дисперсия\r\nSelection dispersion",
    "СКО\r\nASS",
    "Относительное СКО\r\nRelative ASS",
    "Оценка СКО\r\nEstimate ASS",
    "Доверительный интервал\r\nTrusted interval",
    "Число анорм.результатов\r\nAbnormal amount of data"};
// Column 1 holds the captions; columns 2..9 follow parameters 0..7.
constexpr const char* kResultHeaders[kResultColumns] = {
    "Параметр\r\nParameter", "Площадь\r\nArea",         "Высота\r\nHeight",
    "Время\r\nTime",         "Концент.1\r\nConcen.1",   "Концент.2\r\nConcen.2",
    "Концент.3\r\nConcen.3", "Концент.П.\r\nConcen.U.", "Калькул.\r\nCalcul."};

constexpr const char* kExportError =
    "Ошибка экспорта в файл\r\nIt is impossible to get export to a file";

// Value i (0..14) of parameter p. The record is packed: its arrays are read element by element,
// never through a pointer to one of them.
double valueAt(const INFORM_STATIC_PRINT& s, int p, int i) {
    // Parameter p is column p + 2 of both tables and entry p of bStat_Print. Callers check i
    // before calling.
    switch (p) {
        case 0:
            return s.dStat_Area[i];
        case 1:
            return s.dStat_Height[i];
        case 2:
            return s.dStat_Retime[i];
        case 3:
            return s.dStat_Conc1[i];
        case 4:
            return s.dStat_Conc2[i];
        case 5:
            return s.dStat_Conc3[i];
        case 6:
            return s.dStat_ConcUser[i];
        case 7:
            return s.dStat_Calcul[i];
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

bool paramIndex(int p) {
    return p >= 0 && p < kParams;
}

// Width of a 1-based column from a [1..n] table, 0 outside it.
template <std::size_t N>
int widthAt(const std::array<int, N>& w, int column) {
    // Index 0 is unused, so a table of N entries holds columns 1..N-1; any other column gets width
    // 0.
    return column >= 1 && column < int(N) ? w[std::size_t(column)] : 0;
}

QString integerText(int v) {
    return QString::number(v);
}

}  // namespace

int RunCount(const INFORM_STATIC_PRINT& s, int p) {
    // The calculator has a run count of its own; every other parameter uses bStat_Num. Both are
    // capped at kMaxRuns.
    return std::min<int>(p == kCalculator ? s.bStat_NumCalc : s.bStat_Num, kMaxRuns);
}

int SourceRowCount(const INFORM_STATIC_PRINT& s) {
    // The source table has as many rows as the longer of the two series; a parameter with fewer
    // runs prints "-" in the extra rows.
    return std::min<int>(std::max(s.bStat_NumCalc, s.bStat_Num), kMaxRuns);
}

double Value(const INFORM_STATIC_PRINT& s, int p, int i) {
    if (!paramIndex(p) || i < 0 || i >= kMaxRuns) return std::numeric_limits<double>::quiet_NaN();
    return valueAt(s, p, i);
}

QString FileName(const INFORM_STATIC_PRINT& s, int i) {
    if (i < 0 || i >= kMaxRuns) return {};
    // The file names form one flat block of fixed-width slots: run i starts at i * 51, e.g. run 2
    // at 102.
    static_assert(sizeof s.szStat_File == std::size_t(kMaxRuns) * kFileNameWidth);
    return FieldText(s.szStat_File + std::size_t(i) * kFileNameWidth, kFileNameWidth);
}

bool Abnormal(const INFORM_STATIC_PRINT& s, int p, int i) {
    // The flags are one flat, parameter-major array: flag (p, i) sits at p * kMaxRuns + i.
    static_assert(sizeof s.bStat_Anorm == std::size_t(kParams) * kMaxRuns);
    if (!paramIndex(p) || i < 0 || i >= kMaxRuns) return false;
    return s.bStat_Anorm[std::size_t(p) * kMaxRuns + std::size_t(i)] != 0;
}

bool AnyPrinted(const INFORM_STATIC_PRINT& s) {
    return std::any_of(std::begin(s.bStat_Print), std::end(s.bStat_Print),
                       [](std::uint8_t b) { return b != 0; });
}

ColumnWidths ComputeColumnWidths(const INFORM_STATIC_PRINT& s, int limitPageWidth) {
    ColumnWidths cw;
    const bool any = AnyPrinted(s);
    // Source table: the number column, one column per printed parameter, the file column.
    auto& w = cw.source;
    // Column 1 is 25 wide. A printed parameter starts at 70 and an unprinted one at 0; the file
    // column gets 100 only if some parameter prints.
    w[1] = 25;
    for (int c = 2; c <= 9; ++c) w[std::size_t(c)] = s.bStat_Print[c - 2] ? 70 : 0;
    w[10] = any ? 100 : 0;
    int sum = 0;
    for (int c = 1; c <= 9; ++c) sum += w[std::size_t(c)];
    double factor = 1;
    // With printed parameters, columns 1..9 are scaled towards 450 and the file column takes the
    // rest of the page; e.g. three printed give sum 25 + 210 = 235 and factor 450 / 235 ≈ 1.915,
    // so each 70 becomes ceil(134.04) = 135, capped to 80. With nothing printed, columns 2..9 are
    // zero and the scaling changes nothing.
    if (sum > 0) factor = any ? 450.0 / sum : double(limitPageWidth) / sum;
    for (int c = 2; c <= 9; ++c) {
        const double scaled = std::ceil(w[std::size_t(c)] * factor);
        if (!std::isfinite(scaled)) break;  // the rest keep their unscaled widths
        w[std::size_t(c)] = int(std::min(scaled, 80.0));
    }
    if (any) {
        int used = 0;
        for (int c = 1; c <= 9; ++c) used += w[std::size_t(c)];
        // The file column takes what the page leaves after columns 1..9; e.g. page width 700 with
        // 25 + 3 * 80 = 265 leaves 435.
        w[10] = limitPageWidth - used;
    }
    // Result table: the caption column and one column per printed parameter.
    auto& v = cw.result;
    // The caption column is fixed; the printed parameters share the rest of the page, each capped
    // at 80. E.g. page 700 with two printed: vfactor = 500 / 140 ≈ 3.57, and ceil(250) is capped
    // to 80.
    v[1] = 200;
    int vsum = 0;
    for (int c = 2; c <= 9; ++c) {
        v[std::size_t(c)] = s.bStat_Print[c - 2] ? 70 : 0;
        vsum += v[std::size_t(c)];
    }
    const double vfactor = vsum <= 0 ? 1.0 : double(limitPageWidth - v[1]) / vsum;
    // A page no wider than the caption column gives a factor of 0 or less, and the unscaled 70s
    // stay.
    if (vfactor > 0) {
        for (int c = 2; c <= 9; ++c) {
            const double scaled = std::ceil(v[std::size_t(c)] * vfactor);
            if (!std::isfinite(scaled)) break;
            v[std::size_t(c)] = int(std::min(scaled, 80.0));
        }
    }
    return cw;
}

QString SourceHeader(int column, int lang) {
    return column >= 1 && column <= kSourceColumns ? LangLine(kSourceHeaders[column - 1], lang)
                                                   : QString();
}

QString ResultHeader(int column, int lang) {
    return column >= 1 && column <= kResultColumns ? LangLine(kResultHeaders[column - 1], lang)
                                                   : QString();
}

QString ResultRowCaption(int row, int lang) {
    return row >= 1 && row <= kResultRows ? LangLine(kResultRowCaptions[row - 1], lang) : QString();
}

QString SourceCell(const INFORM_STATIC_PRINT& s, int row, int column, const FormatSettings& fmt) {
    if (row < 0 || row >= kMaxRuns) return {};
    // File names follow bStat_Num only, so rows that only the calculator adds print "-" in the
    // file column.
    const int runs = std::min<int>(s.bStat_Num, kMaxRuns);
    if (column == 1) return integerText(row + 1);
    if (column >= 2 && column <= 9) {
        const int p = column - 2;
        // A run past this parameter's own count prints "-".
        if (row >= RunCount(s, p)) return QStringLiteral("-");
        return GeneralText(Value(s, p, row), 8, 5, fmt);
    }
    if (column == 10) return row < runs ? FileName(s, row) : QStringLiteral("-");
    return {};
}

QString AbnormalMark(const INFORM_STATIC_PRINT& s, int row, int column) {
    // Marks appear only in parameter columns and in rows of bStat_Num runs; rows added only by the
    // calculator never carry one.
    if (column < 2 || column > 9 || row < 0 || row >= std::min<int>(s.bStat_Num, kMaxRuns))
        return {};
    return Abnormal(s, column - 2, row) ? QStringLiteral("*") : QString();
}

QString ResultCell(const INFORM_STATIC_PRINT& s, int resultRow, int column, int lang,
                   const FormatSettings& fmt) {
    if (resultRow < 1 || resultRow > kResultRows) return {};
    if (column == 1) return ResultRowCaption(resultRow, lang);
    if (column < 2 || column > kResultColumns) return {};
    const std::size_t p = std::size_t(column - 2);
    const auto g = [&fmt](double x) { return GeneralText(x, 4, 2, fmt); };
    switch (resultRow) {
        case 1:  // the confidence level, with the page's decimal separator
            return QStringLiteral("0") + QChar::fromLatin1(fmt.decimalSep) + QStringLiteral("95");
        case 2:
            // p = column - 2 indexes the per-parameter result arrays.
            return integerText(s.bStat_Size[p]);
        case 3:
            // The mean of the user concentration gets a wider format (7/3) than the other results
            // (4/2).
            return p == kUserConc ? GeneralText(s.dStat_Middle[p], 7, 3, fmt)
                                  : g(s.dStat_Middle[p]);
        case 4:
            return g(s.dStat_Disp[p]);
        case 5:
            return g(s.dStat_SCO[p]);
        case 6:
            return g(s.dStat_RelSCO[p]);
        case 7:
            return g(s.dStat_ValSCO[p]);
        case 8:
            return g(s.dStat_IntSCO[p]);
        case 9:
            return integerText(s.bStat_SizeAn[p]);
        default:
            return {};
    }
}

Switches ComputeSwitches(const INFORM_STATIC_PRINT& s) {
    Switches sw;
    // The source part prints when any parameter prints; the abnormal part follows bFlag_NoAnorm as
    // stored.
    sw.notCalcPrint = AnyPrinted(s);
    sw.anormPrint = s.bFlag_NoAnorm != 0;
    return sw;
}

// ---- the report ----

struct StatistReport::Look {
    // The look a value memo has in the template. One memo serves every column, so the look is put
    // back before each column.
    QString style;
    engine::FontSpec font;
    std::uint32_t textColor = 0;
    std::uint32_t fill = 0;
    engine::Frame frame;
};

// Pads the numbers of one column so that their separators line up: figure spaces (as wide as a
// digit) fill each tail up to the longest, and a number without the separator gets a punctuation
// space in its place when another number has one. Texts that are not numbers are left alone. E.g.
// "12,5", "3,125" and "7" with ",": tails 1, 3 and 0, so "12,5" gets two figure spaces and "7"
// gets a punctuation space and three figure spaces.
QStringList AlignDecimals(const QStringList& numbers, QChar separator) {
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(?:[.,](\\d+))?([eE][-+]?\\d+)?$"));
    // Digits after the separator (with the exponent) of each number; -1 for other texts.
    std::vector<qsizetype> tails;
    qsizetype widest = -1;
    bool anySeparator = false;
    for (const QString& t : numbers) {
        const auto m = number.match(t);
        if (!m.hasMatch()) {
            tails.push_back(-1);
            continue;
        }
        // The exponent counts as part of the tail, so "1,5e+03" has a tail of 1 + 4 = 5.
        const qsizetype tail = m.captured(1).size() + m.captured(2).size();
        // Only the page's separator counts here, while the pattern accepts both "." and ",".
        anySeparator = anySeparator || t.contains(separator);
        tails.push_back(tail);
        widest = std::max(widest, tail);
    }
    QStringList out;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        QString t = numbers[i];
        const qsizetype tail = tails[std::size_t(i)];
        if (tail >= 0) {
            if (anySeparator && !t.contains(separator)) t += QChar(0x2008);  // punctuation space
            t += QString(widest - tail, QChar(0x2007));                       // figure spaces
        }
        out << t;
    }
    return out;
}

StatistReport::StatistReport(TDataModule1& dm, engine::Report& report, int lang, FormatSettings fmt)
    : dm_(dm), report_(report), lang_(lang), fmt_(std::move(fmt)) {}

StatistReport::~StatistReport() = default;

// The value of a source cell as printed, aligned on the decimals of its column (the file-name
// column as it is).
QString StatistReport::sourceValue(int row, int column) {
    const INFORM_STATIC_PRINT& s = dm_.Statist;
    // The run-number column is neither cached nor aligned.
    if (column <= 1) return SourceCell(s, row, column, fmt_);
    auto it = alignedSource_.find(column);
    // A column's texts are built once, over every source row, and cached; QStringList::value gives
    // an empty string for a row outside the list.
    if (it == alignedSource_.end()) {
        QStringList values;
        for (int r = 0; r < SourceRowCount(s); ++r) values << SourceCell(s, r, column, fmt_);
        it = alignedSource_.emplace(column, AlignDecimals(values, QChar::fromLatin1(fmt_.decimalSep))).first;
    }
    return it->second.value(row);
}

// What a source cell shows: the value and the abnormal mark.
QString StatistReport::sourceText(int row, int column) {
    // The space is appended even when the mark is empty, so the texts that shrinkToFit measures
    // include it.
    return LiteralShown(sourceValue(row, column)) + QLatin1Char(' ') +
           AbnormalMark(dm_.Statist, row, column);
}

QString StatistReport::resultText(int row, int column) {
    const INFORM_STATIC_PRINT& s = dm_.Statist;
    if (column <= 1) return ResultCell(s, row, column, lang_, fmt_);
    auto it = alignedResult_.find(column);
    if (it == alignedResult_.end()) {
        QStringList values;
        for (int r = 1; r <= kResultRows; ++r) values << ResultCell(s, r, column, lang_, fmt_);
        it = alignedResult_.emplace(column, AlignDecimals(values, QChar::fromLatin1(fmt_.decimalSep))).first;
    }
    // Result rows are 1-based, while the cached list is 0-based.
    return it->second.value(row - 1);
}

// Rewrites all five cell variables; every dataset callback calls it because each cell depends on
// two cursors at once.
void StatistReport::updateCells() {
    const INFORM_STATIC_PRINT& s = dm_.Statist;
    const TCounter& c = dm_.Counter;
    report_.setText(QStringLiteral("ValueSCO"), LiteralShown(sourceValue(c.SKONumber, c.SKOColumn1)));
    report_.setText(QStringLiteral("HeaderSCO"), SourceHeader(c.SKOColumn1, lang_));
    report_.setText(QStringLiteral("AnormSCO"), AbnormalMark(s, c.SKONumber, c.SKOColumn1));
    report_.setText(QStringLiteral("ValueResult"), resultText(c.SKOResult, c.SKOColumn2));
    report_.setText(QStringLiteral("HeaderResult"), ResultHeader(c.SKOColumn2, lang_));
}

void StatistReport::Bind() {
    const INFORM_STATIC_PRINT& s = dm_.Statist;
    widths_ = ComputeColumnWidths(s, dm_.LimitPageWidth);

    // Cursors: the chromatogram row is 0-based, columns and result rows 1-based. The column and
    // result-row counts are the tables' own, whatever a template's dataset says.
    auto bind = [this](const char* name, int rows, int TCounter::*cursor, int base) {
        // base turns the engine's 0-based record number into the cursor's numbering. Each
        // dataset's range end is fixed to its own row count.
        engine::UserDataset& d = report_.registerDataset(QString::fromUtf8(name), rows);
        d.setRangeEndCount(rows);
        d.onFirst = d.onNext = d.onPrior = [this, cursor, base](engine::UserDataset& ds) {
            dm_.Counter.*cursor = ds.recNo() + base;
            updateCells();
        };
    };
    // Cursors are reset before binding so that the first updateCells reads row 0, column 1 and
    // result row 1.
    dm_.Counter.SKONumber = 0;
    dm_.Counter.SKOColumn1 = dm_.Counter.SKOColumn2 = dm_.Counter.SKOResult = 1;
    bind(kStaticDataset, SourceRowCount(s), &TCounter::SKONumber, 0);
    bind(kSourceColumnsDataset, kSourceColumns, &TCounter::SKOColumn1, 1);
    bind(kResultRowsDataset, kResultRows, &TCounter::SKOResult, 1);
    bind(kResultColumnsDataset, kResultColumns, &TCounter::SKOColumn2, 1);
    updateCells();

    // StaticCalcPrint is not set here: it keeps the row the module gave it.
    const Switches sw = ComputeSwitches(s);
    // NoiseReportVisiblesModule is used when it exists, otherwise this object's own module.
    SwitchModule& module = NoiseReportVisiblesModule ? *NoiseReportVisiblesModule : ownSwitches_;
    module.set("StaticNotCalcPrint", sw.notCalcPrint);
    module.set("StaticAnormPrint", sw.anormPrint);
    module.apply(report_);

    report_.setText(QStringLiteral("szNameDet"), LiteralShown(FieldText(s.szNameDet)));
    report_.setInteger(QStringLiteral("bNum_Chrom"), s.bNum_Chrom);
    report_.setText(QStringLiteral("szNameChrom"), LiteralShown(FieldText(s.szNameChrom)));
    report_.setText(QStringLiteral("szComp_Name"), LiteralShown(FieldText(s.szComp_Name)));
    report_.setText(QStringLiteral("Operator"), LiteralShown(FieldText(s.szNameMan)));
}

// The first call for a memo records its look; later calls put that look back, undoing what
// shrinkToFit did for the previous column.
void StatistReport::restoreLook(engine::Memo& memo) {
    auto it = looks_.find(&memo);
    if (it == looks_.end()) {
        looks_.emplace(&memo, Look{memo.style, memo.font, memo.textColor, memo.fill, memo.frame});
        return;
    }
    memo.style = it->second.style;
    memo.font = it->second.font;
    memo.textColor = it->second.textColor;
    memo.fill = it->second.fill;
    memo.frame = it->second.frame;
}

// Picks the largest size, up to the style's or memo's own font size, at which every text of the
// column fits the memo's width. The size is cached per memo and column, so each cell of a column
// prints in the same size.
void StatistReport::shrinkToFit(engine::Memo& memo, int column, const QStringList& columnTexts) {
    if (!memo.visible || !(memo.width > 0)) return;
    const engine::Style* style = report_.definition().findStyle(memo.style);
    engine::FontSpec font = style ? style->font : memo.font;
    auto cached = columnSizes_.find({&memo, column});
    if (cached == columnSizes_.end()) {
        double size = font.size;
        for (const QString& t : columnTexts)
            size = std::min(size, FittingFontSize(font, t, memo.width));
        cached = columnSizes_.emplace(std::make_pair(&memo, column), size).first;
    }
    const double size = cached->second;
    // When every text already fits, the memo keeps its style.
    if (size >= font.size) return;
    // The style would put the size back: the cell carries its look itself.
    if (style) {
        memo.textColor = style->textColor;
        memo.fill = style->fill;
        memo.frame = style->frame;
    }
    memo.style.clear();
    font.size = size;
    memo.font = font;
}

void StatistReport::BeforePrint(engine::Object& obj) {
    if (dm_.DesignMode) return;
    const QString& name = obj.name;
    const TCounter& c = dm_.Counter;
    engine::Memo* memo = obj.asMemo();
    // Only the value memos are restored, since the same memo is printed once for each column.
    if (memo && (name == u"MSDSourceDataTableValueMemo" || name == u"MSDResultsTableValueMemo"))
        restoreLook(*memo);
    // Simple printing drops the style: its font stays with the memo first, so that every cell
    // of a column prints in the column's one size, however the shrinking below goes.
    auto simple = [this](engine::Object& o) {
        if (!dm_.MatrixMode) return;
        if (engine::Memo* m = o.asMemo())
            if (const engine::Style* st = report_.definition().findStyle(m->style)) m->font = st->font;
        SimplePrintObject(o);
    };
    simple(obj);
    if (name == u"MSDSourceVertMasterData" || name == u"MSDSourceDataTableHeaderMemo" ||
        name == u"MSDSourceDataTableValueMemo") {
        // Source objects take the width of the current column; the value memo shrinks to fit every
        // row of that column, marks included, and parameter columns align right.
        ApplyColumnWidth(obj, widthAt(widths_.source, c.SKOColumn1));
        if (memo && name == u"MSDSourceDataTableValueMemo") {
            QStringList texts;
            for (int row = 0; row < SourceRowCount(dm_.Statist); ++row)
                texts << sourceText(row, c.SKOColumn1);
            shrinkToFit(*memo, c.SKOColumn1, texts);
            if (c.SKOColumn1 > 1) memo->hAlign = engine::HAlign::Right;
        } else if (memo) {
            // A header memo only has to fit its own header text.
            shrinkToFit(*memo, c.SKOColumn1, {SourceHeader(c.SKOColumn1, lang_)});
        }
    } else if (name == u"MSDResultsVertMasterData" || name == u"MSDResultsTableHeaderMemo") {
        ApplyColumnWidth(obj, widthAt(widths_.result, c.SKOColumn2));
        if (memo) shrinkToFit(*memo, c.SKOColumn2, {ResultHeader(c.SKOColumn2, lang_)});
    } else if (name == u"MSDResultsTableValueMemo") {
        ApplyColumnWidth(obj, widthAt(widths_.result, c.SKOColumn2));
        if (memo) {
            // The caption column and the value columns use different styles. simple runs again
            // after the style is set, so simple printing takes that style's font.
            memo->style =
                c.SKOColumn2 == 1 ? QStringLiteral("ValueHeader") : QStringLiteral("Value");
            simple(obj);
            QStringList texts;
            for (int row = 1; row <= kResultRows; ++row) texts << resultText(row, c.SKOColumn2);
            shrinkToFit(*memo, c.SKOColumn2, texts);
            if (c.SKOColumn2 > 1) memo->hAlign = engine::HAlign::Right;
        }
    }
}

bool PrepareStatistReport(TDataModule1& dm, const TComStrEncode& job, QString* error) {
    engine::Report& report = *dm.StaticReport;
    dm.SetAlbumOrientation(job);
    // Simple printing applies only outside the designer, and only when the block asks for it.
    dm.MatrixMode = !dm.DesignMode && dm.Statist.bPrintSimple != 0;
    // The content lives on this frame, and both the dataset callbacks and the handler point to it.
    StatistReport content(dm, report, LangIndex, FormatSettings::forLanguage(LangIndex));
    content.Bind();
    report.onBeforePrint = [&content](engine::Object& o) { content.BeforePrint(o); };
    const engine::PrepareResult r = report.prepare();
    report.onBeforePrint = nullptr;  // the handler refers to this frame
    for (const QString& w : r.warnings) qWarning("StaticReport: %s", qPrintable(w));
    if (!r.ok && error) *error = r.error;
    return r.ok;
}

bool ExportStatistWorkbook(TDataModule1& dm, const TComStrEncode& job) {
    dm.SetAlbumOrientation(job);
    const QString requested = FieldText(dm.Statist.szImport_Name);
    // WorkbookFileName may change the requested name; the user is told when it did.
    const QString target = xlsx::WorkbookFileName(requested);
    QString why;
    // Through a file of its own beside the target, like every export.
    if (WriteReplacing(
            target,
            [&](const QString& tmp, QString* error) {
                return WriteStatistWorkbook(dm.Statist, LangIndex, tmp, error);
            },
            &why)) {
        if (target != requested) ShowWorkbookRenamed(requested, target);
        return true;
    }
    platform::MessageRequest box;
    box.icon = platform::MessageIcon::Warning;
    // The message names the target file, followed by the error line in the current language.
    box.text = target + QLatin1Char(' ') + LangText(kExportError);
    // The reason on a line of its own, so that the user can act on it.
    if (!why.isEmpty()) box.text += QStringLiteral("\r\n") + why;
    platform::messageSink().show(box);
    return false;
}

}  // namespace tiberlan::reports::statist
