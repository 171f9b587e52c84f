// A thin layer over libxlsxwriter for the workbooks the program writes: sheet names made valid
// and unique, numbers that are always finite, texts within the cell limit, rows and columns
// within the sheet, and the finished workbook moved into place through a temporary file.
//
// libxlsxwriter formats numbers, widths and heights with the C library's printf, which follows
// LC_NUMERIC: under a locale with a decimal comma it writes "0,7421" and the file is broken. A
// Workbook therefore switches the calling thread (never the process) to the C numeric locale for
// its whole life; cells are formatted when the workbook is saved.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tiberlan::reports::xlsx {

// Limits of a sheet.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxTextLength = 32767;  // characters in one cell
inline constexpr int kMaxSheetName = 31;
inline constexpr double kMaxColumnWidth = 255;  // characters
inline constexpr double kMaxRowHeight = 409;    // points
// Size of a cell whose column width and row height were left alone, in pixels.
inline constexpr int kDefaultColumnPixels = 64;
inline constexpr int kDefaultRowPixels = 20;

// A valid sheet name close to `wanted` that none of `taken` already has (case-insensitively, as
// the spreadsheet compares them): characters the format forbids ([ ] : * ? / \ and control
// characters) become "_", a leading or trailing apostrophe too; at most 31 characters; an empty
// name becomes "Sheet"; a name already taken gets " (2)", " (3)"... within the 31 characters.
QString SheetName(const QString& wanted, const QStringList& taken);

// A text cut to the cell limit, never inside a surrogate pair.
QString CellText(const QString& text);

// The name a workbook is written under. The content is an Office Open XML workbook (.xlsx); under
// an ".xls" name (any case) the spreadsheet would warn that the content does not match the
// extension, so that name gets ".xlsx". Any other name is kept as given.
QString WorkbookFileName(const QString& requested);
// What the user is told when the name was changed: "<requested> <this line> <written name>".
inline constexpr const char* kWorkbookRenamed =
    "- книга в формате xlsx, записана как\r\n- the workbook is in xlsx format, written as";

class Workbook;

// One sheet of a Workbook (valid while the workbook is). Rows and columns count from 0; cells
// outside the sheet are skipped. Failures are collected by the workbook.
class Sheet {
  public:
    // Width in characters (0..255); hidden hides the column.
    void setColumn(int col, double width, bool hidden = false);
    // Height in points (capped at 409).
    void setRowHeight(int row, double points);
    // A non-finite value is written as 0, never as NaN or infinity.
    void writeNumber(int row, int col, double value, lxw_format* format);
    // An empty text gives a blank cell with the format; a longer text is cut to the cell limit.
    void writeText(int row, int col, const QString& text, lxw_format* format);
    // Merges cells [firstCol, lastCol] of one row (nothing when that is a single cell); write
    // the value into firstCol afterwards.
    void mergeRow(int row, int firstCol, int lastCol, lxw_format* format);
    // A JPEG picture with its top left corner at (row, col), scaled by xScale/yScale, moved and
    // sized with its cells; `name` is the picture's name in the sheet and its alternative text.
    void insertJpeg(int row, int col, const QByteArray& jpeg, double xScale, double yScale,
                    const QString& name);
    QString name() const { return name_; }

  private:
    friend class Workbook;
    Sheet(Workbook* book, lxw_worksheet* sheet, QString name)
        : book_(book), sheet_(sheet), name_(std::move(name)) {}
    bool inside(int row, int col) const;
    Workbook* book_;
    lxw_worksheet* sheet_;
    QString name_;
};

class Workbook {
  public:
    // Starts an empty workbook in a scratch file of the system's temporary folder.
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // A new cell format owned by the workbook (null when the workbook failed to start).
    lxw_format* addFormat();
    // A new sheet named after `wanted` (made valid and unique, see SheetName). Null once the
    // workbook has failed.
    Sheet* addSheet(const QString& wanted);

    // Finishes the workbook and puts it at `fileName` through a temporary file in that folder:
    // on any failure the target is left as it was and *error says why. Call once.
    bool save(const QString& fileName, QString* error);

    // Records the first failure of a call (its text is what save() reports).
    void fail(const QString& what);
    bool failed() const { return !error_.isEmpty(); }

  private:
    friend class Sheet;
    struct NumericLocale;
    std::unique_ptr<NumericLocale> locale_;  // first: covers the workbook's whole life
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
    lxw_workbook* book_ = nullptr;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    QStringList names_;
    QStringList pictureNames_;  // written into the drawings when the workbook is saved
    QString error_;
};

// The cell formats every workbook of the program starts with: eleven number formats ("0.0" to
// "0.000000E+00"), then plain and caption (bold) cells, all top-aligned and wrapped.
struct StandardFormats {
    std::array<lxw_format*, 11> number{};
    lxw_format* plain = nullptr;
    lxw_format* caption = nullptr;
    // The number format of a column's format index; other indexes show the value as it is.
    lxw_format* numberFormat(int index) const {
        return index >= 0 && index < int(number.size()) ? number[std::size_t(index)] : plain;
    }
};
StandardFormats AddStandardFormats(Workbook& book);

}  // namespace tiberlan::reports::xlsx
