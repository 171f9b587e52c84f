// The statistics report (StaticReport): the repeatability statistics of one component over a
// series of up to 15 chromatograms, as the workstation computed them. This program selects,
// formats and lays them out: a source table (one row per chromatogram, one column per printed
// parameter) and a result table (one row per statistic), or, in export mode, the statistics
// workbook.
//
// The cell texts and column widths are pure functions of the block, so they can be checked
// without a report; StatistReport binds them to the report's datasets and events.
#pragma once

#include <QString>
#include <array>
#include <map>

#include "records/print.h"
#include "reports/content/chrom_content.h"
#include "reports/switches.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
class Object;
class Memo;
}  // namespace tiberlan::engine

namespace tiberlan::reports::statist {

// Parameters p = 0..7: area, height, retention time, conc. 1, 2, 3, user conc., calculator.
inline constexpr int kParams = 8;
inline constexpr int kCalculator = 7;
inline constexpr int kUserConc = 6;
inline constexpr int kMaxRuns = 15;  // values per parameter the block holds
inline constexpr int kSourceColumns = 10;
inline constexpr int kResultColumns = 9;
inline constexpr int kResultRows = 9;

// Dataset user names of the built-in definition and of user templates.
inline constexpr const char* kStaticDataset = "Статистика_StaticDataset";
inline constexpr const char* kSourceColumnsDataset = "Колонки Исходников СКО_SKOColumn1";
inline constexpr const char* kResultRowsDataset = "Строки результата СКО_SKORow";
inline constexpr const char* kResultColumnsDataset = "Колонки Результатов СКО_SCOColumn2";

// Values the block holds for parameter p: bStat_Num, or bStat_NumCalc for the calculator, at most
// 15 whatever the block says.
int RunCount(const INFORM_STATIC_PRINT& s, int p);
// Rows of the source table: the larger of the two counts, at most 15.
int SourceRowCount(const INFORM_STATIC_PRINT& s);
// Value i of parameter p (NaN outside the block's arrays).
double Value(const INFORM_STATIC_PRINT& s, int p, int i);
// File name of chromatogram i (empty outside the block).
QString FileName(const INFORM_STATIC_PRINT& s, int i);
// Value i of parameter p was marked abnormal.
bool Abnormal(const INFORM_STATIC_PRINT& s, int p, int i);
bool AnyPrinted(const INFORM_STATIC_PRINT& s);

// Column widths in report units: source[1..10] and result[1..9] (index 0 unused).
struct ColumnWidths {
    std::array<int, kSourceColumns + 1> source{};
    std::array<int, kResultColumns + 1> result{};
};
ColumnWidths ComputeColumnWidths(const INFORM_STATIC_PRINT& s, int limitPageWidth);

// Captions by 1-based column or row, in language `lang`; empty outside the table.
QString SourceHeader(int column, int lang);
QString ResultHeader(int column, int lang);
QString ResultRowCaption(int row, int lang);

// Cell texts. `row` is 0-based (chromatogram), `column`/`resultRow` 1-based.
// `numbers` texts of one column right-aligned on their decimal separators: each gets figure
// spaces for the decimals it lacks (and a punctuation space for a missing separator), so that
// right-aligned they line up; a text that is not a number is left as it is.
QStringList AlignDecimals(const QStringList& numbers, QChar separator);
QString SourceCell(const INFORM_STATIC_PRINT& s, int row, int column, const FormatSettings& fmt);
QString AbnormalMark(const INFORM_STATIC_PRINT& s, int row, int column);
QString ResultCell(const INFORM_STATIC_PRINT& s, int resultRow, int column, int lang,
                   const FormatSettings& fmt);

// The section switches the statistics report sets.
struct Switches {
    bool notCalcPrint = false;  // "Статистика-печать не калькулятора": some parameter printed
    bool anormPrint = false;  // "Статистика-анормальные результаты включены"
};
Switches ComputeSwitches(const INFORM_STATIC_PRINT& s);

// Binds the statistics block to a report: header variables, the four datasets (rows fixed in
// code, whatever a template says) with their cursor handlers, and the before-print event. The
// report, the module and this object must outlive the prepare.
class StatistReport {
  public:
    StatistReport(TDataModule1& dm, engine::Report& report, int lang, FormatSettings fmt);
    ~StatistReport();
    StatistReport(const StatistReport&) = delete;
    StatistReport& operator=(const StatistReport&) = delete;

    // Steps 2 to 6 of the job: widths, rows, switches, header variables, handlers.
    void Bind();
    void BeforePrint(engine::Object& obj);
    const ColumnWidths& Widths() const { return widths_; }

  private:
    void updateCells();
    QString sourceValue(int row, int column);
    QString sourceText(int row, int column);
    QString resultText(int resultRow, int column);
    std::map<int, QStringList> alignedSource_, alignedResult_;
    // A value cell starts from its definition's look each time, and gets a smaller font when
    // its text would not fit the column on one line: numbers never run into their neighbours.
    void restoreLook(engine::Memo& memo);
    // One font size for a whole column: the largest at which every text of the column fits
    // its width on one line (the definition's size when they all fit).
    void shrinkToFit(engine::Memo& memo, int column, const QStringList& columnTexts);
    struct Look;
    std::map<const engine::Memo*, Look> looks_;
    std::map<std::pair<const engine::Memo*, int>, double> columnSizes_;
    TDataModule1& dm_;
    engine::Report& report_;
    int lang_;
    FormatSettings fmt_;
    ColumnWidths widths_;
    // The program's switch module; a report driven without the program gets its own.
    TNoiseReportVisiblesModule ownSwitches_;
};

// Prepares StaticReport for the job (page setup, switches, variables, pages). False with
// *error when the engine could not prepare it.
bool PrepareStatistReport(TDataModule1& dm, const TComStrEncode& job, QString* error = nullptr);

// Export mode: writes the statistics workbook to the block's file name. A failure shows the
// export-error warning (file name, blank, language line) and nothing is printed instead.
// True when the workbook was written.
bool ExportStatistWorkbook(TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::reports::statist
