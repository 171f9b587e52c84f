// libxlsxwriter behind the Workbook/Sheet layer.
#include "reports/workbook/xlsx.h"

#include <locale.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>

namespace tiberlan::reports::xlsx {

namespace {

// Control characters below 0x20 and the characters refused in sheet names; SheetName turns each
// into '_'.
bool forbiddenInSheetName(QChar c) {
    return c.unicode() < 0x20 || c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' ||
           c == u'/' || c == u'\\';
}

// The first n UTF-16 units of s, one less when that would split a surrogate pair.
QString leftWhole(const QString& s, qsizetype n) {
    // With n = 31 and a high surrogate at index 30, only 30 units are kept, so no half pair ends
    // the text.
    if (s.size() <= n) return s;
    if (n > 0 && s[n - 1].isHighSurrogate()) --n;
    return s.left(n);
}

bool nameTaken(const QString& name, const QStringList& taken) {
    // The spreadsheet keeps "History" for itself.
    if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0) return true;
    return std::any_of(taken.begin(), taken.end(),
                       [&](const QString& t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

double finiteOr(double x, double fallback) {
    return std::isfinite(x) ? x : fallback;
}

// Text as the library writes it into an attribute.
QString xmlAttribute(const QString& text) {
    QString s = text;
    s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
    return s;
}

// Gives the pictures listed in `names` (found by their alternative text) those names in the
// drawings of the finished workbook at `xlsxPath`; empty, or what failed.
QString namePictures(const QString& xlsxPath, const QStringList& names) {
    // Only drawing parts holding a matching picture are rewritten; on any failure the archive is
    // discarded, and the file stays as the library wrote it.
    int err = 0;
    zip_t* zip = zip_open(QFile::encodeName(xlsxPath).constData(), 0, &err);
    if (!zip) return QStringLiteral("cannot reopen the workbook to name its pictures");
    const QRegularExpression picture(
        QStringLiteral("(<xdr:cNvPr id=\"\\d+\" name=\")Picture \\d+(\" descr=\"([^\"]*)\")"));
    QString failure;
    // Growing the vector moves the QByteArray objects but not their data, so the buffers handed to
    // zip keep their address.
    std::vector<QByteArray> kept;  // the library reads replaced parts when the archive closes
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries && failure.isEmpty(); ++i) {
        const QString entry = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        if (!entry.startsWith(QStringLiteral("xl/drawings/drawing")) ||
            !entry.endsWith(QStringLiteral(".xml")))
            continue;
        zip_stat_t st;
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        // The stat and the open must both succeed; a file opened despite a failed stat is closed
        // first.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !f) {
            if (f) zip_fclose(f);
            failure = QStringLiteral("cannot read the drawing %1").arg(entry);
            break;
        }
        QByteArray bytes(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        // A short read also fails, so no part is rewritten from partial bytes.
        if (got != zip_int64_t(st.size)) {
            failure = QStringLiteral("cannot read the drawing %1").arg(entry);
            break;
        }
        QString xml = QString::fromUtf8(bytes);
        bool changed = false;
        QString out;
        qsizetype last = 0;
        // The text between replaced matches is copied unchanged; last marks the end of the
        // previous replaced match.
        for (auto it = picture.globalMatch(xml); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const bool ours = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return xmlAttribute(n) == m.captured(3);
            });
            // A picture with another descr stays as it is and is copied with the next gap.
            if (!ours) continue;
            out += xml.mid(last, m.capturedStart(0) - last) + m.captured(1) + m.captured(3) +
                   m.captured(2);
            last = m.capturedEnd(0);
            changed = true;
        }
        if (!changed) continue;
        out += xml.mid(last);
        kept.push_back(out.toUtf8());
        zip_source_t* src =
            zip_source_buffer(zip, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        if (!src || zip_file_replace(zip, zip_uint64_t(i), src, ZIP_FL_ENC_UTF_8) != 0) {
            // A failed replace leaves the source with the caller, so it is freed here.
            if (src) zip_source_free(src);
            failure = QStringLiteral("cannot rewrite the drawing %1").arg(entry);
        }
    }
    if (!failure.isEmpty()) {
        zip_discard(zip);
        return failure;
    }
    // zip_close is where the replaced parts are written; when it fails the archive is discarded as
    // well.
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        return QStringLiteral("cannot write the named pictures: ") + why;
    }
    return {};
}

}  // namespace

// "A/B" becomes "A_B"; a taken name such as "Peaks" becomes "Peaks (2)", then "Peaks (3)", each
// shortened so the suffix fits within kMaxSheetName.
QString SheetName(const QString& wanted, const QStringList& taken) {
    QString s = wanted;
    for (QChar& c : s)
        if (forbiddenInSheetName(c)) c = u'_';
    s = leftWhole(s, kMaxSheetName);
    if (s.startsWith(u'\'')) s[0] = u'_';
    if (s.endsWith(u'\'')) s[s.size() - 1] = u'_';
    // A name emptied by its input becomes "Sheet", which may still take a suffix below.
    if (s.isEmpty()) s = QStringLiteral("Sheet");
    if (!nameTaken(s, taken)) return s;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        QString candidate = leftWhole(s, kMaxSheetName - suffix.size()) + suffix;
        if (candidate.startsWith(u'\'')) candidate[0] = u'_';
        if (!nameTaken(candidate, taken)) return candidate;
    }
}

// The result never exceeds kMaxTextLength UTF-16 units and never ends in half a surrogate pair.
QString CellText(const QString& text) {
    QString s = text;
    s.remove(QChar(0));  // a NUL would end the text early in the library
    return leftWhole(s, kMaxTextLength);
}

// ---- Workbook ----

struct Workbook::NumericLocale {
    // c stays null when the locale could not be built; then nothing was switched and the
    // destructor restores nothing.
    locale_t c = nullptr;
    locale_t previous = nullptr;
    NumericLocale() {
        // The calling thread's locale with only the numeric part replaced by "C".
        locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (!base) return;
        c = newlocale(LC_NUMERIC_MASK, "C", base);
        // A failed newlocale leaves base untouched, so it is freed here; on success base belongs
        // to c.
        if (!c) {
            freelocale(base);
            return;
        }
        // Only the calling thread is switched, and only for as long as this object lives.
        previous = uselocale(c);
    }
    ~NumericLocale() {
        if (!c) return;
        // The previous locale is restored before c is freed, so the thread never uses a freed
        // locale.
        uselocale(previous);
        freelocale(c);
    }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
};

struct Workbook::Scratch {
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/tiberlan-workbook-XXXXXX.xlsx")};
};

// The locale comes first; without it no scratch file or workbook is created, and save reports the
// failure.
Workbook::Workbook() : locale_(std::make_unique<NumericLocale>()) {
    if (!locale_->c) {
        fail(QStringLiteral("the C numeric locale is not available"));
        return;
    }
    scratch_ = std::make_unique<Scratch>();
    if (!scratch_->file.open()) {
        fail(QStringLiteral("cannot create a temporary file: ") + scratch_->file.errorString());
        return;
    }
    // QTemporaryFile keeps the name reserved and removes the file when scratch_ is reset.
    scratch_->file.close();  // the library writes it by name when the workbook is closed
    const QByteArray name = QFile::encodeName(scratch_->file.fileName());
    book_ = workbook_new(name.constData());
    if (!book_) fail(QStringLiteral("cannot start the workbook"));
}

// A workbook never saved is freed without being written; the temporary file goes last, after the
// sheets.
Workbook::~Workbook() {
    if (book_) lxw_workbook_free(book_);
    sheets_.clear();
    scratch_.reset();
}

// Only the first failure is kept; save returns it.
void Workbook::fail(const QString& what) {
    if (error_.isEmpty()) error_ = what;
}

// Null when no workbook was started; AddStandardFormats and layout check for that.
lxw_format* Workbook::addFormat() {
    return book_ ? workbook_add_format(book_) : nullptr;
}

// A Sheet is returned even when the library refused one: its null handle makes every write a
// no-op, and the name is still recorded so a repeat request gets a suffix.
Sheet* Workbook::addSheet(const QString& wanted) {
    const QString name = SheetName(wanted, names_);
    lxw_worksheet* ws = nullptr;
    if (book_) {
        ws = workbook_add_worksheet(book_, name.toUtf8().constData());
        if (!ws) fail(QStringLiteral("the sheet \"%1\" was refused").arg(name));
    }
    names_ << name;
    sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(this, ws, name)));
    return sheets_.back().get();
}

bool Workbook::save(const QString& fileName, QString* error) {
    auto failWith = [&](const QString& what) {
        fail(what);
        if (error) *error = error_;
        return false;
    };
    if (!book_) return failWith(QStringLiteral("the workbook was not started"));
    // workbook_close writes the temporary file and frees the workbook, so book_ is cleared at once
    // and the destructor does not free it again.
    const lxw_error rc = workbook_close(book_);  // also frees it
    book_ = nullptr;
    // A failure recorded while the sheets were built wins over the close result, and nothing
    // reaches the target.
    if (failed()) return failWith(error_);
    if (rc != LXW_NO_ERROR)
        return failWith(QStringLiteral("the workbook could not be written: ") +
                        QString::fromUtf8(lxw_strerror(rc)));

    // The pictures are renamed in the temporary file before it is copied.
    if (!pictureNames_.isEmpty()) {
        const QString why = namePictures(scratch_->file.fileName(), pictureNames_);
        if (!why.isEmpty()) return failWith(why);
    }
    QFile in(scratch_->file.fileName());
    if (!in.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("cannot read the temporary workbook: ") + in.errorString());
    // QSaveFile writes beside the target and renames on commit; cancelWriting leaves an existing
    // file whole.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return failWith(QStringLiteral("cannot create %1: %2").arg(fileName, out.errorString()));
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray part = in.read(kChunk);
        // An empty read without an error only means the end was reached.
        if (part.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return failWith(QStringLiteral("cannot read the temporary workbook: ") +
                            in.errorString());
        }
        if (out.write(part) != part.size()) {
            const QString why = out.errorString();
            out.cancelWriting();
            return failWith(QStringLiteral("cannot write %1: %2").arg(fileName, why));
        }
    }
    if (!out.commit())
        return failWith(QStringLiteral("cannot write %1: %2").arg(fileName, out.errorString()));
    return true;
}

// ---- Sheet ----

namespace {
// Records "what: library message" as a workbook failure; success records nothing.
void check(Workbook* book, lxw_error rc, const char* what) {
    if (rc != LXW_NO_ERROR)
        book->fail(QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                QString::fromUtf8(lxw_strerror(rc))));
}
}  // namespace

// False for a sheet the library refused and for cells outside the sheet limits; every writer then
// returns without recording a failure.
bool Sheet::inside(int row, int col) const {
    return sheet_ && row >= 0 && row < kMaxRows && col >= 0 && col < kMaxColumns;
}

void Sheet::setColumn(int col, double width, bool hidden) {
    if (!inside(0, col)) return;
    // A NaN or infinite width becomes 0, and every width is held within 0..kMaxColumnWidth.
    const double w = std::clamp(finiteOr(width, 0), 0.0, kMaxColumnWidth);
    lxw_row_col_options options{};
    options.hidden = hidden ? 1 : 0;
    check(book_,
          worksheet_set_column_opt(sheet_, lxw_col_t(col), lxw_col_t(col), w, nullptr, &options),
          "column width");
}

void Sheet::setRowHeight(int row, double points) {
    if (!inside(row, 0)) return;
    const double h = std::clamp(finiteOr(points, 0), 0.0, kMaxRowHeight);
    check(book_, worksheet_set_row(sheet_, lxw_row_t(row), h, nullptr), "row height");
}

void Sheet::writeNumber(int row, int col, double value, lxw_format* format) {
    if (!inside(row, col)) return;
    check(
        book_,
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), finiteOr(value, 0), format),
        "number cell");
}

void Sheet::writeText(int row, int col, const QString& text, lxw_format* format) {
    if (!inside(row, col)) return;
    const QString t = CellText(text);
    // An empty text becomes a blank cell when it has a format, so the format still shows; without
    // one nothing is written.
    if (t.isEmpty()) {
        if (format)
            check(book_, worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), format),
                  "blank cell");
        return;
    }
    check(book_,
          worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), t.toUtf8().constData(),
                                 format),
          "text cell");
}

void Sheet::mergeRow(int row, int firstCol, int lastCol, lxw_format* format) {
    // The end is capped first; a range ending at or before firstCol is skipped.
    lastCol = std::min(lastCol, kMaxColumns - 1);
    // A range of one cell is refused by the library and would lose its text.
    if (!inside(row, firstCol) || lastCol <= firstCol) return;
    check(book_,
          worksheet_merge_range(sheet_, lxw_row_t(row), lxw_col_t(firstCol), lxw_row_t(row),
                                lxw_col_t(lastCol), "", format),
          "merged cells");
}

void Sheet::insertJpeg(int row, int col, const QByteArray& jpeg, double xScale, double yScale,
                       const QString& name) {
    if (!inside(row, col) || jpeg.isEmpty()) return;
    // The library names every picture "Picture N"; the name goes in as the alternative text,
    // by which the saved drawing finds the picture to rename.
    QByteArray descr = name.toUtf8();
    // Each name is listed once, however many pictures carry it.
    if (!name.isEmpty() && !book_->pictureNames_.contains(name)) book_->pictureNames_ << name;
    lxw_image_options options{};
    options.x_scale = finiteOr(xScale, 1);
    options.y_scale = finiteOr(yScale, 1);
    // The picture moves and resizes with the cells under it.
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    options.description = descr.data();
    check(
        book_,
        worksheet_insert_image_buffer_opt(sheet_, lxw_row_t(row), lxw_col_t(col),
                                          reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                          std::size_t(jpeg.size()), &options),
        "picture");
}

// ---- formats ----

namespace {
void layout(lxw_format* f) {
    if (!f) return;
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(f);
}
}  // namespace

// "a.xls" gives "a.xlsx" and "A.XLS" gives "A.XLSX", following the case of the last letter; any
// other name is returned as given.
QString WorkbookFileName(const QString& requested) {
    if (requested.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return requested + QLatin1Char(requested.back().isUpper() ? 'X' : 'x');
    return requested;
}

StandardFormats AddStandardFormats(Workbook& book) {
    // Fixed point with one to six decimals, then scientific with two to six.
    static constexpr const char* kNumberFormats[11] = {
        "0.0",      "0.00",      "0.000",      "0.0000",      "0.00000",     "0.000000",
        "0.00E+00", "0.000E+00", "0.0000E+00", "0.00000E+00", "0.000000E+00"};
    StandardFormats f;
    for (std::size_t i = 0; i < f.number.size(); ++i) {
        f.number[i] = book.addFormat();
        if (!f.number[i]) continue;
        format_set_num_format(f.number[i], kNumberFormats[i]);
        layout(f.number[i]);
        // The writer keeps only formats that cells use; these belong in every workbook, so
        // that they are there to choose from when the values are worked on.
        lxw_format_get_xf_index(f.number[i]);
    }
    // plain and caption get the same layout as the number formats, and caption is also bold; with
    // no started workbook they stay null.
    f.plain = book.addFormat();
    layout(f.plain);
    f.caption = book.addFormat();
    if (f.caption) format_set_bold(f.caption);
    layout(f.caption);
    return f;
}

}  // namespace tiberlan::reports::xlsx
