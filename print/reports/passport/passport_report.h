#pragma once
// The sample passport report (PasportProbeReport): the samples of a series with their sampling
// place, time and chromatogram.
#include <QDateTime>
#include <QString>

#include "records/print.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

// The texts of one sample. `dateTime` is null for a date that was never set or cannot be one.
struct PassportSample {
    QString iNumVial;
    QString iNumProba;  // the LIMS code as written when the series uses LIMS numbers
    QString szProbaPlace;
    QString comment;  // up to its first NUL, trimmed
    QDateTime dateTime;
    QString szChrom;
};
PassportSample PassportSampleOf(const TYPE_PASSPORT_ONE& s, bool lims);

// The passport comment: up to its first NUL, trimmed.
QString PassportComment(const TYPE_PASSPORT& p);

void SetupPasportProbeReport(TDataModule1& dm, const TComStrEncode& job);

// ShowPasportProbeReport: the passport has no printer settings of its own, so it goes to the
// system's default printer with that printer's settings.
void ShowPasportProbeReport(TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::reports
