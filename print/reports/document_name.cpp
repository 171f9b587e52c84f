/*
 * Builds the name a job's report goes out under from the job's print flags and the print data the
 * block loaders filled. `kindOf` takes the first set flag in a fixed order and pairs its bilingual
 * caption with the field naming what the report is of. `JobDocumentName` translates the caption,
 * keeps the source's last path part and forms the title, the saved-file name and the subject from
 * them.
 */
#include "reports/document_name.h"

#include <algorithm>

#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "records/text.h"
#include "reports/data_module1.h"

namespace tiberlan::reports {

namespace {

template <std::size_t N>
QString fieldText(const char (&field)[N]) {
    return QString::fromStdString(records::ansiText(field)).trimmed();
}

// The last part of a path from the workstation, Windows ("C:\Data\a.chr") or Unix.
QString lastPart(const QString& path) {
    // Whichever separator comes last wins; with neither, -1 + 1 gives 0 and the whole string is
    // kept, so "C:\Data\a.chr" gives "a.chr".
    return path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
}

struct Kind {
    const char* name;  // bilingual
    QString source;    // what the report is of, as the job gives it
};

Kind kindOf(const TDataModule1& dm, const TComStrEncode& job) {
    const QString printFile = fieldText(dm.PrintInfo.szNameFile);
    // The order of these tests decides the kind: a job with both chromatogram and method flags set
    // is named as a chromatogram.
    if (job.CS_CHROM) return {"Хроматограмма\r\nChromatogram", printFile};
    if (job.CS_METHOD) return {"Метод\r\nMethod", printFile};
    if (job.CS_GRAD)
        return {"Градуировка\r\nCalibration",
                printFile.isEmpty() ? fieldText(dm.Grad.szName) : printFile};
    if (job.CS_NOISE) return {"Шумы и метрология\r\nNoise and metrology", fieldText(dm.Noise.szNameFile)};
    if (job.CS_STATIST)
        return {"Статистика\r\nStatistics", fieldText(dm.Statist.szComp_Name)};
    if (job.CS_RTL) return {"Блокировка времен удерживания\r\nRetention time lock",
                            fieldText(dm.RTL.szName_Met)};
    if (job.CS_PROTOCOL) return {"Протокол анализа бензина\r\nGasoline protocol", printFile};
    if (job.CS_PACKET) return {"Пакет\r\nPacket", printFile};
    if (job.CS_SHOD) return {"Сходимость\r\nConvergence", fieldText(dm.SHOD.szChrom_Name[0])};
    if (job.CS_PEAK) return {"Свойства пика\r\nPeak properties", fieldText(dm.PeakProperty.szNameFile)};
    if (job.CS_PASPORT_PROBE) return {"Паспорт проб\r\nSample passport", QString()};
    return {"Отчет\r\nReport", QString()};
}

}  // namespace

DocumentName JobDocumentName(const TDataModule1& dm, const TComStrEncode& job) {
    const Kind k = kindOf(dm, job);
    const QString kind = LangText(k.name);
    const QString shortName = lastPart(k.source);
    DocumentName d;
    d.title = shortName.isEmpty() ? kind : kind + QStringLiteral(" - ") + shortName;
    const qsizetype dot = shortName.lastIndexOf(u'.');
    // `dot > 0` keeps a name that only starts with a dot whole, while "sample1.chr" gives
    // "sample1".
    const QString stem = dot > 0 ? shortName.left(dot) : shortName;
    d.fileName = stem.isEmpty() ? kind : kind + QStringLiteral(" - ") + stem;
    d.subject = QStringLiteral("Tiberlan v2.1: ") + kind;
    // The subject carries the full source as the job gave it, not the shortened name.
    if (!k.source.isEmpty()) d.subject += QStringLiteral(", ") + k.source;
    return d;
}

}  // namespace tiberlan::reports
