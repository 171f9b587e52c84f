#pragma once
// The chromatogram report: the whole job after loading (ShowChromReport), from the module's
// state through the section switches and the report content to print, preview or export.
#include <QByteArray>
#include <QString>
#include <memory>

struct TComStrEncode;
class TDataModule1;
class TChromModule;

namespace tiberlan::reports {
class ChromReportContent;
}

namespace tiberlan::reports {

// Largest title or closing block file read (the rich-text object's own limit).
inline constexpr qint64 kMaxRichTextFile = 4 * 1024 * 1024;

// Reads a title or closing block file: its bytes (RTF or plain text) without surrounding
// blanks, or empty. A file that cannot be read, or that is larger than the limit, gives the
// "cannot open" message (error icon) and an empty block. Not called in design mode.
QByteArray ReadRichTextBlock(const QString& fileName);

// Prepares CommonReport for the chromatogram job: steps 2 to 12 of the job (module state, page
// setup, blocks, widths, picture, lists, variables, switches) and the prepare itself. Returns
// false with `error` when the engine could not prepare the pages.
// `keepContent` (when given) receives the report content on success, for the exports that read
// its tables. Without `preparePages` everything but the prepare itself is done (the data
// exports of the workbook and the text report).
bool PrepareChromReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job,
                        QString* error = nullptr,
                        std::unique_ptr<ChromReportContent>* keepContent = nullptr,
                        bool preparePages = true);

// ShowChromReport: prepares the report and prints, previews or exports it as the job says.
void ShowChromReport(TDataModule1& dm, TChromModule& chrom, const TComStrEncode& job);

}  // namespace tiberlan::reports
