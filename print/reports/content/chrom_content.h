// The content of the chromatogram report: the header variables, the table datasets, the picture
// strips and the before/after-print actions of CommonReport. Everything here works on the loaded
// chromatogram (TChromModule), the job's print settings and an engine report passed in, so each
// piece can be driven by a small chromatogram built in code.
//
// Order of use in one chromatogram or method job (ShowChromReport):
//   ChromReportContent content(chrom, printInfo, report, job);
//   content.ComputeTableWidths();          // before the variables
//   content.PreparePicture(bitmap);        // chromatogram job with m.bPrint_Chrom
//   content.CollectLists();                // coefficients, non-detected components, averages
//   content.RegisterDatasets();            // table, list and strip datasets with their handlers
//   content.SetCommonReportVariables();    // header variables and the four direct memos
//   report.onBeforePrint = [&](Object& o) { content.BeforePrint(o); };
//   report.onAfterPrint  = [&](Object& o, const PrintPlace& p) { content.AfterPrint(o, p); };
//   ... switches (IdentAddOn(), AddCalcCoefsCount() ...) ... report.prepare();
#pragma once

#include <QDateTime>
#include <algorithm>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "records/chrom.h"
#include "records/method.h"
#include "records/print.h"

class TChromModule;

namespace tiberlan::engine {
class Report;
class Object;
struct FontSpec;
class Chart;
class Definition;
struct PrintPlace;
}  // namespace tiberlan::engine

namespace tiberlan::reports {

// ---------------------------------------------------------------------------------------------
// Texts shared by all reports
// ---------------------------------------------------------------------------------------------

// The program's format settings: decimal separator, short date and long time (Qt patterns).
// The time pattern of the system locale is taken without its time-zone part.
struct FormatSettings {
    char decimalSep = '.';
    QString shortDate = QStringLiteral("dd.MM.yyyy");
    QString longTime = QStringLiteral("HH:mm:ss");
    // The settings of the system locale.
    static FormatSettings system();
    // The system's decimal separator with the date and time patterns of the report language
    // (1 Russian, 2 English): what every report and export uses.
    static FormatSettings forLanguage(int lang);
};

// The line of a bilingual text ("Да\r\nYes") for a language index (1 Russian, 2 English,
// 3 Spanish; others count as 1). A text without a line for the language gives its first line.
QString LangLine(std::string_view bilingualUtf8, int lang);
// "Да"/"Yes" or "Нет"/"No".
QString YesNoText(bool flag, int lang);

// General format with p significant digits and d exponent digits, program separator.
QString GeneralText(double x, int precision, int expDigits, const FormatSettings& fmt);
// N: general 8/5.
QString NumberText(double x, const FormatSettings& fmt);
// Shortest decimal form (general 15/0), as windows and group bounds show a value.
QString ShortestText(double x, const FormatSettings& fmt);
// Scientific notation with p significant digits, an exponent sign and at least two exponent
// digits ("4.560000E-08").
QString ScientificText(double x, int precision, const FormatSettings& fmt);
// Fixed notation with d decimals and at most 12 significant digits ("12.500"); a value with
// more than 12 integer digits prints in the general form.
QString FixedText12(double x, int decimals, const FormatSettings& fmt);
// P: pressure times the factor, "#0.###".
QString PressureText(double value, double factor, const FormatSettings& fmt);
// 14.696157 when the job prints psi and the device type is 0 or 10, else 1.
double PressureFactor(const INFORM_PRINT& pi, int deviceType);

// A Qt time pattern without its time-zone letters ("HH:mm:ss t" -> "HH:mm:ss").
QString TimePatternWithoutZone(const QString& pattern);

// Date-time values stored as day counts since 1899-12-30. A day count of 0 (a date never set),
// values that are not finite and values outside the years 1..9999 give an empty text / a null
// date-time.
QDateTime DateTimeValue(double dayCount);
QString DateText(double dayCount, const FormatSettings& fmt);  // short date
QString TimeText(double dayCount, const FormatSettings& fmt);  // long time

// T(n): an 8-bit ANSI field of n bytes up to its first NUL, decoded.
QString FieldText(const char* field, std::size_t n);
template <std::size_t N>
QString FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

// A value as the engine shows a report string literal: tabs become blanks, and a single-line
// text also loses CR and LF; a multi-line text keeps its line breaks.
QString LiteralShown(const QString& text);

// The lines of a multi-line text, broken at CR LF, a lone CR or a lone LF; a final break adds no
// empty line, and an empty text has none.
QStringList TextLines(const QString& text);

// Table cell number by format index (0..5 fixed with index+1 decimals, 6..10 exponent with
// index-3 significant digits); other indexes give "" (statistics: above 10 counts as 10); a
// value that cannot be formatted gives "0" (statistics: "").
QString TableCellNumber(double x, int formatIndex, const FormatSettings& fmt,
                        bool statistics = false);

// A table column object at width `width`: shown (a memo also printable) with that width when it
// is above 0, hidden otherwise.
void ApplyColumnWidth(engine::Object& obj, int width);
// The largest font size, from font.size down in half points to 5 points, at which every line of
// `text` fits a cell of `width` report units without wrapping.
double FittingFontSize(const engine::FontSpec& font, const QString& text, double width);
// Simple (dot-matrix) printing: a memo gets a white fill, a black frame colour, no style and no
// highlight; other objects are left alone. With the memo's definition its style's font and frame
// lines stay and no frame is added; without it every memo is framed all round.
void SimplePrintObject(engine::Object& obj, const engine::Definition* definition = nullptr);

// Six-character peak type code of the status bits (baseline letters, "-", "*", R/T mark).
QString PeakTypeCode(std::uint16_t wStype, int lang);

// ---------------------------------------------------------------------------------------------
// Column widths of the five tables
// ---------------------------------------------------------------------------------------------

struct TableWidths {
    std::array<int, 12> peak{};
    std::array<int, 11> ident{};
    std::array<int, 11> group{};
    std::array<int, 4> journal{};
    std::array<int, 14> stat{};
};
// Widths in report units. Column 1 is 33; others ceil(6.5 x setting) or 0 when switched off.
// Unless `noFitting` (export type 7), peaks/ident/groups are scaled so the table is exactly
// `limitPageWidth` wide (never wider), the journal is scaled to fit, statistics drop columns
// that would overflow. Non-finite or negative settings count as 0; huge ones are capped.
TableWidths ComputeTableWidths(const INFORM_PRINT& pi, int limitPageWidth, bool noFitting);
// The fitting rule of the peak/ident/group tables on one list of widths (index 0 = column 1).
void FitColumns(std::vector<int>& widths, int limitPageWidth);

// ---------------------------------------------------------------------------------------------
// Chromatogram picture
// ---------------------------------------------------------------------------------------------

// Rotated by 90 degrees clockwise when wider than limitPageWidth + 30, 24 bits, framed black.
// A picture larger than 16384 pixels a side or 64 M pixels gives a null image (nothing printed).
QImage PreparedPicture(const QImage& source, int limitPageWidth);
// Rows of the strip dataset: ceil(height / pageHeight) + 2.
int StripRowCount(int pictureHeight, int pageHeight);
// Rows [first, first + count) of strip `index`, from the index alone: strip 0 is
// `firstHeight` high, the others `pageHeight`; clipped to the picture, count 0 past its end.
struct StripRows {
    int first = 0;
    int count = 0;
};
StripRows StripRowsOf(int index, int pictureHeight, int firstHeight, int pageHeight);
// Room left for the first strip below its header: the usable page height minus the header's
// bottom, never negative.
int FirstStripHeight(int pageHeight, double headerTop, double headerHeight);

// ---------------------------------------------------------------------------------------------
// Helpers owned by other reports that this one prints now
// ---------------------------------------------------------------------------------------------

// The time (or index) window of method group `groupIndex` (0-based), as the method report and
// the group table show it; `valid` false when the group is not loaded.
struct GroupWindow {
    bool valid = false;
    double begin = 0, end = 0;
    QString text;  // "begin - end", a single value, or "-"
};
GroupWindow GroupTimeWindow(const TChromModule& chrom, int groupIndex, const FormatSettings& fmt);

// The internal-standard component: the last loaded method component marked as one (-1: none).
int InternalStandardIndex(const TChromModule& chrom);
// The calculation-type text of the chromatogram, naming the internal-standard component.
QString CalculationTypeText(const TChromModule& chrom);

// The additional-calculation text as a table: lines are rows, TAB separates cells.
struct AddCalcTable {
    std::vector<QStringList> rows;  // cells as stored (untrimmed)
    int rowCount() const { return int(rows.size()); }
    int columnsOf(int row) const;  // 1 when the row has fewer than 2 cells or does not exist
    int columnCount() const;       // largest, at least 1
    QString cell(int column, int row) const;  // 0-based; trimmed; "" when absent
};
AddCalcTable ParseAddCalcText(const QString& text);
// Column widths of the printed table: round(7.5 x longest cell) over rows with 2+ cells,
// scaled down to limitPageWidth when wider.
std::vector<int> AddCalcColumnWidths(const AddCalcTable& table, int limitPageWidth);
// Width of cell `column` in row `row`: its column width, or (one-cell rows) the whole page
// for column 0 and 0 for the others.
int AddCalcCellWidth(const AddCalcTable& table, const std::vector<int>& widths, int column, int row,
                     int limitPageWidth);

// The curve of an additional-calculation graph: both coordinate lists as the chart takes them
// ("0;" first when the curve starts at the origin, then each kept point's value followed by
// ";", in the shortest decimal form) and the points they give. A stored point is kept when the
// graph plots zero coordinates or both of its coordinates are non-zero; at most the points
// actually read are used, whatever the stored count says.
struct AddCalcCurve {
    QString xList, yList;
    std::vector<QPointF> points;
};
AddCalcCurve AddCalcGraphCurve(const TAB_GRAPH& graph, const std::vector<TAB_GRAPH_POINT>& points);
// Sets the chart "AddCalcChart" up for one graph: titles and their visibility, labels, grid,
// axis scales and label format, and the one curve (with circle markers when the graph asks).
// A format code other than 0, 1, 2 leaves the label format as it was.
void ConfigureAddCalcChart(tiberlan::engine::Chart& chart, const TAB_GRAPH& graph,
                           const std::vector<TAB_GRAPH_POINT>& points);

// Design-time row counts of the table datasets (what the template editor shows): 10 peaks in
// 3 detector blocks, 5 identification, group and statistics rows, 10 journal rows, and the
// full column sets. Registers the datasets that do not exist yet.
void RegisterDesignTimeDatasets(tiberlan::engine::Report& report);

// Rows of the first column's pressure program: up to the last step (of 10) whose pressure, time
// or rate is not 0, so a zero step between two set steps never hides the later one.
int PressureProgramRows(const TYPE_METHOD& m);

// Column temperature programs: temperature, time, rate per row.
struct ProgramRow {
    double temp = 0, time = 0, rate = 0;
};
// First column: six rows on device type 11; else the steps up to the first all-zero one (<= 34).
std::vector<ProgramRow> ColumnProgram1(const TYPE_METHOD& m);
// Second column: the steps up to the first all-zero one (<= 5).
std::vector<ProgramRow> ColumnProgram2(const TYPE_METHOD& m);
// Copies program rows into a fixed table (temperature, time, rate); returns the rows copied.
template <std::size_t N>
int CopyProgram(const std::vector<ProgramRow>& rows, std::array<std::array<double, 3>, N>& out) {
    const std::size_t n = std::min(rows.size(), N);
    out = {};
    for (std::size_t r = 0; r < n; ++r) out[r] = {rows[r].temp, rows[r].time, rows[r].rate};
    return int(n);
}
// Name of an integration event code (0..19), "" for others.
QString IntegrationEventName(int code, int lang);

// ---------------------------------------------------------------------------------------------
// The report content of one job
// ---------------------------------------------------------------------------------------------

struct ChromJob {
    int lang = 1;  // 1 Russian, 2 English
    FormatSettings fmt;
    bool methodPrint = false;  // method job; otherwise a chromatogram job
    bool designMode = false;
    bool exportMode = false;
    int exportType = 0;
    bool matrixMode = false;  // simple printing
    int limitPageWidth = 650;
    int pageHeight = 1000;
    QDateTime now;  // PrintTime; null = the current time
};

// The method parameter tables both the chromatogram and the method report print: column
// temperature and pressure programs, programmable injectors, detector processing parameters
// with their integration and inversion events, the Deans valve and the density/fugacity tables.
class MethodParamTables {
  public:
    MethodParamTables(const TChromModule& chrom, const INFORM_PRINT& pi,
                      tiberlan::engine::Report& report, const ChromJob& job);
    // Registers the datasets with their row counts and handlers; sets the initial valve state.
    void RegisterDatasets();
    // The current detector row: its method detector index (-1 when none) and whether it works.
    int CurrentMethodDetector() const;
    bool CurrentDetectorInUse() const;
    int CurrentEventCount() const;
    // Filter and rider switches of the current detector row; OnDetectorRow (when set) receives
    // them each time the detector dataset moves, to set the switch datasets.
    struct DetectorSwitches {
        bool out = false, median = false, mid = false, pol = false, riderAuto = false;
    };
    DetectorSwitches CurrentSwitches() const;
    std::function<void(const DetectorSwitches&)> OnDetectorRow;
    // The column temperature programs, built once per job by RegisterDatasets.
    const std::vector<ProgramRow>& Program1() const { return prog1_; }
    const std::vector<ProgramRow>& Program2() const { return prog2_; }
    // Density/fugacity rows read the current method group instead of the component when set.
    bool FugitivGroup = false;
    int CurrentComp = 0, CurrentGroup = 0;

  private:
    void detectorRow(int row);
    void tempRow(int which, int row);
    void pressRow1(int row);
    void pressRow2(int row);
    void eventRow(int row);
    void invertRow(int row);
    void denseRow(int row);
    void densityRow(int row);
    void fugacityRow(int row);
    const TChromModule& chrom_;
    const INFORM_PRINT& pi_;
    tiberlan::engine::Report& report_;
    const ChromJob& job_;
    std::vector<ProgramRow> prog1_, prog2_;
    int detRow_ = 0;
};

struct AddCalcCoef {
    QString Header;
    double Value = 0;
};
struct NonDetectComp {
    QString Name;
    double Conc = 0, ConcU = 0;
};

// Exact user names of the datasets served here.
namespace ds {
inline constexpr const char* ChromPeakColumns = "Колонки таблицы пиков_ChromPeakColumns";
inline constexpr const char* PeakDataSet = "Таблица  пиков_PeakDataSet";
inline constexpr const char* PeakDetectorDataset =
    "Пики по детекторам хроматограммы_PeakDetectorDataset";
inline constexpr const char* ChromIdentColumn = "Колонки таблицы идентификации_ChromIdentColumn";
inline constexpr const char* IdentDataset = "Таблица идентиф. компонентов_IdentDataset";
inline constexpr const char* ChromGroupColumn = "Колонки таблицы групп_ChromGroupColumn";
inline constexpr const char* GroupDataset = "Таблица групп_GroupDataset";
inline constexpr const char* JournalColumn = "Колонки журнала событий_JournalColumn";
inline constexpr const char* JournalDataset = "Таблица журнала событий_JournalDataset";
inline constexpr const char* CompStatColumn = "Колонки статистики компонентов_CompStatColumn";
inline constexpr const char* IdentStatDataSet =
    "Таблица идентиф. компонентов-Статистика_IdentStatDataSet";
inline constexpr const char* AddCalcCoefsDataset =
    "Коэффициенты дополнительного расчета_AddCalcCoefsDataset";
inline constexpr const char* NotDetectCompsDataSet =
    "(ПГХ)недектир.компоненты_NotDetectCompsDataSet";
inline constexpr const char* AverageChromatogramsDataSet = "Хроматограммы усреднения-список";
inline constexpr const char* CompStatChrom = "Хроматограммы в статистике_CompStatChrom";
inline constexpr const char* BitmapPartDataSet = "Части картинки_BitmapPartDataSet";
inline constexpr const char* ChromPicturePrintSolid =
    "Печать картинки целиком_ChromPicturePrintSolid";
inline constexpr const char* AddCalcExcelRowDataSet =
    "Коэффициенты дополнительного расчета-строки_AddCalcExcelRowDataSet";
inline constexpr const char* AddCalcExcelColumnDataSet =
    "Коэффициенты дополнительного расчета-колонки_AddCalcExcelColumnDataSet";
inline constexpr const char* PressProgrColumn1DataSet =
    "Изобары давления колонки 1_PressProgrColumn1DataSet";
inline constexpr const char* AddCalcGraphsDataSet = "Графики доп.расчетов_AddCalcGraphsDataSet";
inline constexpr const char* MethDetectorDataset = "Детектора метода_MethDetectorDataset";
inline constexpr const char* IntegerEventDataset = "События интегрирования_IntegerEventDataset";
inline constexpr const char* InverseEventDataSet = "События инверсии_InverseEventDataSet";
}  // namespace ds

class ChromReportContent {
  public:
    // The chromatogram module, print settings and report must outlive this object.
    ChromReportContent(const TChromModule& chrom, const INFORM_PRINT& pi,
                       tiberlan::engine::Report& report, ChromJob job);
    ~ChromReportContent();
    ChromReportContent(const ChromReportContent&) = delete;
    ChromReportContent& operator=(const ChromReportContent&) = delete;

    // Column widths of the five tables (export type 7 leaves them unfitted).
    void ComputeTableWidths();
    const TableWidths& Widths() const { return widths_; }

    // Takes the loaded picture (rotated and framed into `bitmap`), and sets the switch
    // "Печать картинки целиком_ChromPicturePrintSolid" and the strip dataset's rows; puts the
    // picture into "SolidPicture" when printed whole. Does nothing in a method job or design mode.
    void PreparePicture(QImage& bitmap);
    bool PictureInStrips() const { return strips_; }

    // Coefficients of the additional calculation, non-detected components, the additional
    // calculation table and its widths.
    void CollectLists();
    int AddCalcCoefsCount() const { return int(addCalcCoefs_.size()); }
    const std::vector<AddCalcCoef>& AddCalcCoefs() const { return addCalcCoefs_; }
    const std::vector<NonDetectComp>& NonDetectedComps() const { return nonDetected_; }
    const AddCalcTable& AddCalc() const { return addCalc_; }

    // Registers every dataset above (row counts and First/Next/Prior handlers). Datasets that
    // already exist keep their object; their counts and handlers are replaced.
    void RegisterDatasets();

    // Writes the header variables and the direct memo texts. Does nothing in design mode.
    void SetCommonReportVariables();
    // Identification add-on line (also decides the switch ChromIdentAddOnPrint).
    const QString& IdentAddOn() const { return identAddOn_; }
    const QString& ChromPeakAddOn() const { return chromPeakAddOn_; }
    // Index of the internal-standard component, -1 when none.
    int IntStandartNumber() const { return intStandart_; }

    // Before-print and after-print actions by object name.
    void BeforePrint(tiberlan::engine::Object& object);
    void AfterPrint(tiberlan::engine::Object& object, const tiberlan::engine::PrintPlace& place);

    // The method parameter tables (programs, detector parameters, events, valve, density);
    // their datasets are registered by RegisterDatasets.
    MethodParamTables& MethodTables();

    // The texts of the peak, identification and group tables exactly as the report prints
    // them (columns from 1), for the data exports. Needs RegisterDatasets() first.
    // SelectPeakDetector makes `detector` (index into the detector list) current and returns
    // its printed peak rows (0 for a hidden detector).
    int SelectPeakDetector(int detector);
    QString PeakHeaderText(int col) const;
    QString PeakCellText(int row, int col) const;
    int IdentRowCount() const;
    QString IdentHeaderText(int col) const;
    QString IdentCellText(int row, int col) const;
    int GroupRowCount() const;
    // The values export writes the numbers of these cells in the shortest full-precision form
    // instead of the print settings' formats.
    void SetFullPrecisionNumbers(bool on) { fullPrecision_ = on; }
    QString GroupHeaderText(int col) const;
    QString GroupCellText(int row, int col) const;

    // Cursors, for tests and for the callers that share them.
    int PeakColumn() const { return peakCol_; }
    int CurrentDetector() const { return detector_; }
    int FirstBitmapPartHeight() const { return firstStripHeight_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    const TChromModule& chrom_;
    const INFORM_PRINT& pi_;
    tiberlan::engine::Report& report_;
    ChromJob job_;
    TableWidths widths_{};
    std::vector<AddCalcCoef> addCalcCoefs_;
    std::vector<NonDetectComp> nonDetected_;
    AddCalcTable addCalc_;
    std::vector<int> addCalcWidths_;
    QString identAddOn_, chromPeakAddOn_;
    int intStandart_ = -1;
    bool strips_ = false;
    bool fullPrecision_ = false;
    int peakCol_ = 1, detector_ = 0;
    int firstStripHeight_ = 0;
    friend struct ContentAccess;
};

}  // namespace tiberlan::reports
