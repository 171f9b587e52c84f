// The chromatogram as an XML document for a laboratory information management system: the
// sample and run header, the peaks of every detector, the identified components, the groups
// and the additional-calculation table. The vocabulary (lims.xsd beside this file) is fixed by
// the LIMS side, misspellings included; children appear in the order the writer creates them.
//
// Texts are decoded from the ANSI code page and lose the characters XML 1.0 does not allow;
// real numbers use the shortest general form (15 digits) with the decimal separator of `fmt`,
// the record date its short date and long time; a real that is not a finite number is written
// as an empty element.
#pragma once

#include <QByteArray>
#include <QString>

#include "reports/content/chrom_content.h"

class TChromModule;

namespace tiberlan::lims {

// Writes the document for the loaded chromatogram to `fileName` through a temporary file and a
// rename; false with *error when it cannot be written (the old file stays whole).
bool ExportLimsXml(const TChromModule& chrom, const INFORM_PRINT& pi,
                   const reports::FormatSettings& fmt, const QString& fileName, QString* error);

// The document as bytes (what ExportLimsXml writes).
QByteArray LimsXmlDocument(const TChromModule& chrom, const INFORM_PRINT& pi,
                           const reports::FormatSettings& fmt);

// `text` without the characters XML 1.0 does not allow (controls other than TAB, CR and LF,
// lone surrogates, U+FFFE and U+FFFF).
QString XmlAllowedText(const QString& text);

}  // namespace tiberlan::lims
