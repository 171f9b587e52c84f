// Before-print and after-print actions of the chromatogram report, by object name.
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <unordered_map>
#include <unordered_set>

#include "engine/Render.h"
#include "engine/Value.h"
#include "records/text.h"
#include "reports/content/content_impl.h"

namespace tiberlan::reports {

using namespace detail;

namespace {

// Which of the five tables a column object belongs to; every other object maps to None and gets no
// column width or cell fitting.
enum class Table { None, Peak, Ident, Group, Journal, Stat };

// The column objects of the five tables, looked up once per name.
Table columnTable(const QString& name) {
    // Built once, on the first call, and matched by exact object name, so a renamed column object
    // is no longer treated as a column.
    static const QHash<QString, Table> map = {
        {QStringLiteral("PeakTableVertMasterData"), Table::Peak},
        {QStringLiteral("PeakTableHeaderMemo"), Table::Peak},
        {QStringLiteral("PeakTableValueMemo"), Table::Peak},
        {QStringLiteral("PeakTableFooterMemo"), Table::Peak},
        {QStringLiteral("IdentTableVertMasterData"), Table::Ident},
        {QStringLiteral("IdentHeaderMemo"), Table::Ident},
        {QStringLiteral("IdentValueMemo"), Table::Ident},
        {QStringLiteral("IdentFooterMemo"), Table::Ident},
        {QStringLiteral("GroupTableVertMasterData"), Table::Group},
        {QStringLiteral("GroupHeaderMemo"), Table::Group},
        {QStringLiteral("GroupValueMemo"), Table::Group},
        {QStringLiteral("GroupFooterMemo"), Table::Group},
        {QStringLiteral("JournalTableVertMasterData"), Table::Journal},
        {QStringLiteral("JournalHeaderMemo"), Table::Journal},
        {QStringLiteral("JournalValueMemo"), Table::Journal},
        {QStringLiteral("CompStatVerticalMasterData"), Table::Stat},
        {QStringLiteral("CompStatHeaderMemo"), Table::Stat},
        {QStringLiteral("CompStatValueMemo"), Table::Stat},
    };
    // value() gives Table::None for any name not in the map, which tells the caller "not a column"
    // without a second lookup.
    return map.value(name, Table::None);
}

template <std::size_t N>
int widthAt(const std::array<int, N>& w, const engine::UserDataset* cols) {
    // The column being printed is the current record of the table's column dataset; with no
    // dataset registered, the first column's width is used.
    const int i = cols ? cols->recNo() : 0;
    // An index outside the array gives width 0, which ApplyColumnWidth turns into a hidden column;
    // for example, record 7 of an array of 6 prints nothing.
    return i >= 0 && i < int(N) ? w[std::size_t(i)] : 0;
}

// Text room of a memo: the engine keeps this much blank inside each edge.
constexpr double kPadX = 2.0, kPadY = 1.0;
// A cell never prints smaller than this.
constexpr double kMinCellPoints = 5.0;

// What a memo shows: the value of its one variable, or its literal text.
QString shownText(const engine::Report& report, const engine::Memo& m) {
    // Matches a text that is exactly one bracketed name with no inner brackets: "[PeakArea]"
    // captures "PeakArea", while "x[a]" or "[a] [b]" do not match and are shown literally.
    static const QRegularExpression tag(QStringLiteral("^\\[([^\\[\\]]+)\\]$"));
    // With expressions off the text is already the data itself, as setMemoText and fitCell leave
    // it.
    if (!m.expressionsEnabled) return m.text;
    const QRegularExpressionMatch match = tag.match(m.text);
    if (!match.hasMatch()) return m.text;
    engine::Value v;
    // An unknown variable shows as an empty string, which fitCell takes as nothing to fit.
    return report.findVariable(match.captured(1), &v) ? v.toText(report.decimalSeparator())
                                                      : QString();
}

// Whether `text` fits a cell of the given size: on its lines as they are, or (wrap) broken at
// blanks, with no word wider than the cell.
bool textFits(const engine::FontSpec& font, const QString& text, double width, double height,
              bool wrap) {
    const QFontMetricsF fm = engine::measuringMetrics(font);
    // Room left after the padding on both sides; for example, a 40-unit cell leaves 36.
    const double inner = width - 2 * kPadX;
    // Without wrapping, each line must fit on its own and the height is never checked;
    // FittingFontSize relies on this when it passes a height of 0.
    if (!wrap) {
        for (const QString& line : text.split(u'\n'))
            if (fm.horizontalAdvance(line) > inner) return false;
        return true;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A single word wider than the cell would overflow even when wrapped, so the text fails
    // whatever the height.
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        if (fm.horizontalAdvance(word) > inner) return false;
    // A practically unbounded height, so only the wrapped height of the text is measured.
    const QRectF r = fm.boundingRect(QRectF(0, 0, inner, 1e6),
                                     int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text);
    // The half-unit allowance absorbs rounding in the measured height.
    return r.height() <= height - 2 * kPadY + 0.5;
}

// textFits with the answers kept: every cell of every row asks, and most ask about recurring
// texts ("0.00", detector names, peak marks, the heads of each page).
bool textFitsKept(const engine::FontSpec& font, const QString& text, double width, double height,
                  bool wrap) {
    // The key holds every input of textFits, so a kept answer is reused only for an identical
    // question.
    struct Key {
        engine::FontSpec font;
        QString text;
        double width, height;
        bool wrap;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        // Hashes the same fields that operator== compares, so keys that are equal always hash
        // alike.
        size_t operator()(const Key& k) const noexcept {
            return qHashMulti(0, k.font.family, k.font.size, k.font.bold, k.font.italic,
                              k.font.underline, k.font.strikeOut, k.text, k.width, k.height,
                              k.wrap);
        }
    };
    // Per thread, as the measuring fonts are; bounded so a long run of distinct values does not
    // grow it without end.
    thread_local std::unordered_map<Key, bool, Hash> kept;
    Key key{font, text, width, height, wrap};
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    // At 50000 answers the whole table is emptied, not trimmed; later questions are measured again
    // as they come.
    if (kept.size() >= 50000) kept.clear();
    const bool fits = textFits(font, text, width, height, wrap);
    // The key is moved only after its last read above.
    kept.emplace(std::move(key), fits);
    return fits;
}

// A header word wider than its cell ("Площадь,мв*мин") is broken after its last punctuation
// mark that leaves a first part narrow enough, so the header wraps there instead of shrinking.
QString breakLongWords(const engine::FontSpec& font, const QString& text, double width) {
    const QFontMetricsF fm = engine::measuringMetrics(font);
    const double inner = width - 2 * kPadX;
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        QStringList words;
        for (QString word : line.split(u' ')) {
            // Keeps cutting while the rest of the word is still too wide, so one word can be split
            // more than once.
            while (fm.horizontalAdvance(word) > inner) {
                qsizetype cut = -1;
                // Scans cut points from the end, so the longest first part that fits wins. The
                // mark stays on the first part: "Площадь,мв*мин" first tries "Площадь,мв*" and, if
                // that is too wide, "Площадь,".
                for (qsizetype i = word.size() - 1; i > 0; --i) {
                    if (!QStringLiteral(",;/*").contains(word[i - 1])) continue;
                    if (fm.horizontalAdvance(word.left(i)) <= inner) {
                        cut = i;
                        break;
                    }
                }
                // No mark gives a part that fits: the rest of the word stays whole, and fitCell
                // then shrinks the font instead.
                if (cut < 0) break;
                // The newline ends the part, so the header breaks exactly at the mark.
                words << word.left(cut) + u'\n';
                word = word.mid(cut);
            }
            words << word;
        }
        QString joined;
        for (const QString& w : words) {
            // No blank goes after a part that ends in a newline, so the next line does not start
            // with a space.
            if (!joined.isEmpty() && !joined.endsWith(u'\n')) joined += u' ';
            joined += w;
        }
        lines << joined;
    }
    return lines.join(u'\n');
}

// Objects that are not memos are left unchanged.
void setMemoText(engine::Object& obj, const QString& text) {
    if (engine::Memo* m = obj.asMemo()) {
        m->text = text;
        m->expressionsEnabled = false;  // data, printed as they are
    }
}

}  // namespace

// Writes *isColumn for every name, so the pointer must not be null.
int ChromReportContent::Impl::currentColumnWidth(const QString& name, bool* isColumn) const {
    const Table t = columnTable(name);
    *isColumn = t != Table::None;
    switch (t) {
        case Table::Peak:
            return widthAt(o.widths_.peak, peakCols);
        case Table::Ident:
            return widthAt(o.widths_.ident, identCols);
        case Table::Group:
            return widthAt(o.widths_.group, groupCols);
        case Table::Journal:
            return widthAt(o.widths_.journal, journCols);
        case Table::Stat:
            return widthAt(o.widths_.stat, statCols);
        case Table::None:
            break;
    }
    return 0;
}

ChromReportContent::Impl::~Impl() {
    // Nothing was fitted, so the walk over all objects is skipped.
    if (cellLooks.empty()) return;
    const std::vector<engine::Object*> all = o.report_.definition().allObjects();
    // Only memos still found among the definition's objects are restored; a pointer to an object
    // that has since been removed is never dereferenced.
    const std::unordered_set<const engine::Object*> alive(all.begin(), all.end());
    for (auto& cell : cellLooks)
        if (alive.count(cell.first)) restoreCell(*cell.first);
}

// Does nothing for a memo that was never fitted; otherwise copies back all seven saved fields.
void ChromReportContent::Impl::restoreCell(engine::Memo& memo) {
    const auto it = cellLooks.find(&memo);
    if (it == cellLooks.end()) return;
    memo.text = it->second.text;
    memo.expressionsEnabled = it->second.expressions;
    memo.style = it->second.style;
    memo.font = it->second.font;
    memo.textColor = it->second.textColor;
    memo.fill = it->second.fill;
    memo.frame = it->second.frame;
}

void ChromReportContent::Impl::fitCell(engine::Memo& memo, bool wrap) {
    // Hidden memos, and memos whose width is not positive (NaN included, through the negated
    // test), are skipped and never recorded.
    if (!memo.visible || !(memo.width > 0)) return;
    auto it = cellLooks.find(&memo);
    // The look is recorded on the first fit only, so after a cell has shrunk the saved look is
    // still the definition's, not the shrunken one.
    if (it == cellLooks.end())
        it = cellLooks
                 .emplace(&memo, CellLook{memo.text, memo.expressionsEnabled, memo.style, memo.font,
                                          memo.textColor, memo.fill, memo.frame})
                 .first;
    CellLook look = it->second;
    // A named style overrides the memo's own font, colours and frame, so the text is measured with
    // what the style would print.
    if (const engine::Style* st = o.report_.definition().findStyle(memo.style)) {
        look.font = st->font;
        look.textColor = st->textColor;
        look.fill = st->fill;
        look.frame = st->frame;
    }
    QString text = shownText(o.report_, memo);
    // Empty text, or text that already fits, leaves the memo as it is.
    if (text.isEmpty() || textFitsKept(look.font, text, memo.width, memo.height, wrap)) return;
    if (wrap) {
        const QString broken = breakLongWords(look.font, text, memo.width);
        if (broken != text) {
            text = broken;
            memo.text = broken;
            // The memo now holds the broken text literally, so it would no longer resolve as a
            // variable tag.
            memo.expressionsEnabled = false;  // the value as shown, not the tag
            if (textFitsKept(look.font, text, memo.width, memo.height, wrap)) return;
        }
    }
    engine::FontSpec font = look.font;
    // Steps down half a point at a time, never below 5: a 9-point cell that first fits at 7.5
    // tries 8.5, 8 and 7.5. If nothing fits, 5 points is used anyway.
    while (font.size > kMinCellPoints) {
        font.size = std::max(kMinCellPoints, font.size - 0.5);
        if (textFitsKept(font, text, memo.width, memo.height, wrap)) break;
    }
    // The style would put the size back: the cell carries its look itself.
    memo.style.clear();
    memo.font = font;
    memo.textColor = look.textColor;
    memo.fill = look.fill;
    memo.frame = look.frame;
}

// Only picture objects are loaded; anything else is ignored.
void ChromReportContent::Impl::loadStrip(engine::Object& obj) {
    engine::Picture* pic = obj.asPicture();
    if (!pic) return;
    // The strip number is the current record of the strips dataset when it is registered,
    // otherwise the stripIndex field.
    const int index = strips ? strips->recNo() : stripIndex;
    const int h = picture ? picture->height() : 0;
    // The rows depend on the first strip's height, which AfterPrint records from the
    // SplitPictureHeader band, and on the page height.
    const StripRows rows = StripRowsOf(index, h, o.firstStripHeight_, o.job_.pageHeight);
    // Cleared first, so a strip never keeps the image of an earlier instance.
    pic->clear();
    // With no rows for this strip, or no picture, the object is hidden at zero height instead of
    // printing an empty frame.
    if (rows.count < 1 || !picture) {
        pic->source = QRectF();
        pic->height = 0;
        pic->visible = false;
        return;
    }
    pic->visible = true;
    // Strips share the picture's pixels: each shows its own rows.
    pic->source = QRectF(0, rows.first, picture->width(), rows.count);
    pic->setImage(picture);
    pic->width = picture->width();
    pic->height = rows.count;
}

void ChromReportContent::BeforePrint(engine::Object& obj) {
    // In design mode the definition is shown as authored, with no object changed.
    if (job_.designMode) return;
    Impl& d = *d_;
    const TYPE_METHOD& m = chrom_.method;
    // Each memo first gets its recorded look back, so a shrink made for an earlier instance does
    // not carry over to this one.
    if (engine::Memo* memo = obj.asMemo()) d.restoreCell(*memo);
    // In matrix mode each object is made black on white before the steps below, which are keyed by
    // its name.
    if (job_.matrixMode) SimplePrintObject(obj, &report_.definition());
    const QString& name = obj.name;
    if (name == QStringLiteral("SplitPicture")) {
        // When only the method is printed, the strip picture is not loaded.
        if (!job_.methodPrint) d.loadStrip(obj);
    } else if (name == QStringLiteral("SplitPictureHeader") ||
               name == QStringLiteral("SolidPictureHeader")) {
        engine::Band* band = obj.asBand();
        if (!band && obj.parent()) band = obj.parent()->asBand();
        // The band is the object itself or, failing that, its parent; the method's new-page flag
        // decides whether the picture starts a new page.
        if (band) band->startNewPage = m.bPrint_NewList != 0;
    } else if (name == QStringLiteral("AddCalcRichView")) {
        // The text is RTF or, as a print job hands it over, a plain TAB table: both show.
        if (m.bPrint_AddCalc) {
            const std::int32_t len = chrom_.Chrom.iLong_Calc;
            // A text is present only when the stored length is at least 1 and the buffer is not
            // empty; otherwise the object is emptied.
            const bool has = len >= 1 && !chrom_.CalcInfo.empty();
            if (engine::RichText* rt = obj.asRichText()) {
                if (has)
                    rt->loadFromData(
                        QByteArray(chrom_.CalcInfo.data(), qsizetype(chrom_.CalcInfo.size())));
                else
                    rt->clear();
            } else {
                // A memo in place of rich text shows the buffer converted from ANSI, as plain
                // text.
                setMemoText(obj, has ? QString::fromStdString(records::fromAnsi(chrom_.CalcInfo))
                                     : QString());
            }
        }
    } else if (name == QStringLiteral("UserFormulaMemo")) {
        setMemoText(obj, FieldText(m.szUser_Formula));
    } else if (name == QStringLiteral("ProbaVolumeHeaderMemo")) {
        // The sample volume is stored in the method's volume unit, not always in millilitres.
        static const char* units[4] = {"мкл\r\nmcl", "мл\r\nml", "г\r\ng", "л\r\nl"};
        // Unit indexes 0 to 3 select a caption; any other value leaves the heading without a unit.
        const int unit = m.bSize_Volume;
        setMemoText(obj, d.L("Объем пробы, \r\nSample volume, ") +
                             (unit >= 0 && unit < 4 ? d.L(units[unit]) : QString()));
    }
    bool isColumn = false;
    const int w = d.currentColumnWidth(name, &isColumn);
    if (isColumn) {
        // A width of 0 (no such column for the current record) hides the object, so fitting is
        // then skipped by fitCell's visibility check.
        ApplyColumnWidth(obj, w);
        // Headers break at blanks; numbers and names stay on their line. Both shrink to fit.
        if (engine::Memo* memo = obj.asMemo())
            d.fitCell(*memo, name.endsWith(QStringLiteral("HeaderMemo")));
    }
    if (name == QStringLiteral("AddCalcTableVerticalMasterData") ||
        name == QStringLiteral("AddCalcTableValueMemo")) {
        // The current record of each dataset picks the cell; an unregistered dataset counts as 0.
        const int col = d.addCalcCols ? d.addCalcCols->recNo() : 0;
        const int row = d.addCalcRows ? d.addCalcRows->recNo() : 0;
        ApplyColumnWidth(obj,
                         AddCalcCellWidth(addCalc_, addCalcWidths_, col, row, job_.limitPageWidth));
    }
    static const QStringList detectorBands = {
        QStringLiteral("IntegrationDetailData"),
        QStringLiteral("ProcRiderDetailData"),
        QStringLiteral("FiltrationDetailData1"),
        QStringLiteral("FiltrationDetailData2"),
        QStringLiteral("FiltrationDetailData3"),
        QStringLiteral("FiltrationDetailData4"),
        QStringLiteral("ProcessingFiltrationHeaderDetailData")};
    // The detector's processing bands print only when the current detector is in use.
    if (detectorBands.contains(name)) obj.visible = d.methodTables->CurrentDetectorInUse();
    if (name == QStringLiteral("IntegrEventsTableValueMasterData") ||
        name == QStringLiteral("IntegrEventsTableHeader"))
        obj.visible =
            d.methodTables->CurrentDetectorInUse() && d.methodTables->CurrentEventCount() >= 1;
    const bool plateNew = m.bFlag_PlateNew != 0;
    const int dev = m.bType_Device;
    const std::uint32_t sampler = m.iFlag_Sampler;
    if (name == QStringLiteral("Detector1HeaderMemo")) {
        if (plateNew && (m.bNumDet_PlateNew == 1 || m.bNumDet_PlateNew == 2))
            setMemoText(obj, d.L("Температура детектора 1, °С\r\nTemperature detector 1, С"));
    } else if (name == QStringLiteral("Injector1HeaderMemo")) {
        if (plateNew && (m.bNumInj_PlateNew == 1 || m.bNumInj_PlateNew == 2))
            setMemoText(obj, d.L("Температура испарителя 1, °С\r\nTemperature injector 1, С"));
        // Tested after the injector caption, so with sampler flag bit 16 set the methanator
        // caption wins.
        if (sampler & (1u << 16))
            setMemoText(obj, d.L("Температура метанатора, °С\r\nTemperature methanator, С"));
    } else if (name == QStringLiteral("InjectorProg1HeaderMemo")) {
        // The injector number alone would leave the heading unreadable: it follows the caption.
        if (dev == 11)
            setMemoText(obj, d.L("Программируемый испаритель \r\nProgrammable injector ") +
                                 QString::number(int(m.bInjVesk_Num) + 1));
        else if (plateNew && (m.bNumInj_PlateNew == 1 || m.bNumInj_PlateNew == 2))
            setMemoText(obj, d.L("Программируемый испаритель 1\r\nProgrammable injector 1"));
    } else if (name == QStringLiteral("CompConcPointHeaderMemo2") ||
               name == QStringLiteral("CompConcPointValueMemo2") ||
               name == QStringLiteral("GroupConcPointHeaderMemo2") ||
               name == QStringLiteral("GroupConcPointValueMemo2")) {
        const int add = m.bType_CalculAdd;
        // With calculation type 2 and added type 5, 6 or 9, the second concentration point column
        // of both tables is hidden.
        if (m.bType_Calcul == 2 && (add == 5 || add == 6 || add == 9)) obj.visible = false;
    } else if (name == QStringLiteral("CompConcPointHeaderMemo1_0") ||
               name == QStringLiteral("GroupConcPointHeaderMemo1_0")) {
        if (m.bType_Calcul == 2 && m.bType_CalculAdd == 5) setMemoText(obj, d.L("Масса\r\nMass"));
    } else if (name == QStringLiteral("CompConcPointHeaderMemo1_1") ||
               name == QStringLiteral("GroupConcPointHeaderMemo1_1")) {
        if (m.bType_Calcul == 2 && m.bType_CalculAdd == 5) setMemoText(obj, d.L("нг\r\nng"));
    } else if (m.bType_MultiDet == 13) {
        static const QStringList gasRows = {
            QStringLiteral("EconomiaDetailDataGas2"), QStringLiteral("EconomiaDetailDataGas3"),
            QStringLiteral("EconomiaDetailDataGas4"), QStringLiteral("BlowDetailDataGas2"),
            QStringLiteral("BlowDetailDataGas3"),     QStringLiteral("BlowDetailDataGas4"),
            QStringLiteral("SplitDetailDataGas2"),    QStringLiteral("SplitDetailDataGas3"),
            QStringLiteral("SplitDetailDataGas4")};
        if (gasRows.contains(name)) obj.visible = false;
    }
    if (job_.exportMode) {
        if (engine::Band* band = obj.asBand()) {
            // The spreadsheets (types 1, 2) take the data alone. The HTML document (3) is laid
            // out page by page as printed, so its pages keep their headers, footers and numbers.
            const bool dataOnly = job_.exportType >= 1 && job_.exportType <= 2;
            if (band->bandKind == engine::BandKind::Header && dataOnly)
                band->reprintOnNewPage = false;
            if (band->bandKind == engine::BandKind::PageHeader && dataOnly) band->visible = false;
            // Page footers show only for export type 3 and above; outside export mode bands keep
            // their own setting.
            if (band->bandKind == engine::BandKind::PageFooter)
                band->visible = job_.exportType >= 3;
        }
    }
}

void ChromReportContent::AfterPrint(engine::Object& obj, const engine::PrintPlace& place) {
    // The recorded height feeds loadStrip, so this header must print before the strips that depend
    // on it.
    if (obj.name == QStringLiteral("SplitPictureHeader"))
        firstStripHeight_ = FirstStripHeight(job_.pageHeight, place.top, place.height);
}

void ApplyColumnWidth(engine::Object& obj, int width) {
    // A width of 0 or less hides the object, and a memo is also made non-printable; a later
    // positive width makes it visible and printable again.
    if (width <= 0) {
        obj.visible = false;
        if (obj.asMemo()) obj.printable = false;
        return;
    }
    obj.visible = true;
    obj.printable = true;
    obj.width = width;
}

void SimplePrintObject(engine::Object& obj, const engine::Definition* definition) {
    engine::Memo* memo = obj.asMemo();
    if (!memo) return;
    // With a definition, the memo keeps its style's font and frame lines; without one, it is
    // framed on all four sides.
    if (definition) {
        // Black on white: the memo keeps the font and frame lines its style gave it, and gains
        // no frame where it had none.
        if (const engine::Style* st = definition->findStyle(memo->style)) {
            memo->font = st->font;
            memo->frame = st->frame;
        }
        memo->textColor = engine::kBlack;
    } else {
        memo->frame.lines = engine::Frame::All;
    }
    memo->fill = engine::kWhite;
    memo->frame.color = engine::kBlack;
    memo->style.clear();
    // Any conditional highlight is cleared, so nothing brings colour back.
    memo->highlight = engine::Highlight{};
}

// Checks the width only (height 0, no wrap). The result is at least 5 points, unless the font
// already starts below 5, in which case its size comes back unchanged.
double FittingFontSize(const engine::FontSpec& font, const QString& text, double width) {
    engine::FontSpec f = font;
    while (f.size > kMinCellPoints && !textFitsKept(f, text, width, 0, false))
        f.size = std::max(kMinCellPoints, f.size - 0.5);
    return f.size;
}

}  // namespace tiberlan::reports
