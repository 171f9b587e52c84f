#pragma once
// The calibration report (GRAD1Report, report kind 32): the certificate of a calibration mixture
// as the workstation hands it over (TYPE_GRAD and its TYPE_GRAD_ONE rows in TDataModule1::Grad
// and GradOne): document, kind of reference mixture, diluent gas, comment and the components
// with their certified concentrations and uncertainties.
#include <QString>
#include <optional>

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

// User names of the datasets the definition binds to.
inline constexpr const char* kGradDataSetGSO = "Градуировка прибора(ГСО)_GradDataSet";
inline constexpr const char* kGradSolventGas = "Градуировка-Тип газа разбавителя";
inline constexpr const char* kGradDataSet = "Градуировка прибора_GradDataSet";

// The concentration column caption: "Концентрация, " / "Concentration, " followed by the unit of
// `gradSize` (0..17), both in language `lang`; any other code gives the caption alone.
QString GradConcentrationCaption(int gradSize, int lang);
// The kind of reference mixture (0 none, 1, 2) and the diluent gas (0..3); other codes give no
// text, and the report leaves the variable unset.
std::optional<QString> GradTypeGCOText(int code, int lang);
std::optional<QString> GradTypeGasGCOText(int code, int lang);
// Units of a gas mixture, for which the diluent gas is printed.
bool GradPrintsSolventGas(int gradSize);

// ShowGradReport up to the output: page setup, variables, switches, rows and the prepare of
// GRAD1Report. False with `error` when the engine could not prepare the pages.
bool PrepareGradReport(TDataModule1& dm, const TComStrEncode& job, QString* error = nullptr);

}  // namespace tiberlan::reports
