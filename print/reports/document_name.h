#pragma once
// The name a report goes out under: the print job's name in the queue, the PDF's title and
// subject, the preview window's title. It carries the report kind and the chromatogram or method
// file (or what else tells the job's reports apart), so that a list of jobs or files is readable.
#include <QString>

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

struct DocumentName {
    QString title;    // "<kind> - <file name>", or the kind alone when the job names no file
    QString subject;  // the program and version, the kind and the name as the job gives it
    // The name offered for a file saved from the preview: the title with the file's extension
    // left out ("<kind> - sample1"), the saved type's extension is added to it.
    QString fileName;
};

// The name of the job's report from its loaded blocks, in the current language.
DocumentName JobDocumentName(const TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::reports
