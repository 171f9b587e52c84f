#pragma once
// The noise and metrology report (NoiseReport, report kind 8): the detector noise, drift and
// detection limit the workstation measured (INFORM_NOISE_SLOPE in TDataModule1::Noise), with
// the component table of a process chromatograph. The program computes none of the values; it
// chooses the sections through the switches of TNoiseReportVisiblesModule and formats the
// numbers.
#include <QString>

#include "records/print.h"

struct TComStrEncode;
class TDataModule1;

namespace tiberlan::reports {

class SwitchModule;
struct FormatSettings;

// Kinds of measurement (bNum_Page).
inline constexpr int kNoiseAnalysis = 0;
inline constexpr int kNoiseVerification = 1;
inline constexpr int kNoiseDetectionLimit = 2;
inline constexpr int kNoiseProcessChromatograph = 3;  // detection limit with a component table

inline constexpr int kMaxNoiseComponents = 25;
inline constexpr const char* kNoisePGHCompDataSet = "Шум-ПГХ-Компоненты_NoisePGHCompDataSet";

// A thermal-conductivity detector: the name, its Latin letters upper-cased, holds "ДТП"/"TCD" or
// "ТХД"/"CCD" of language `lang`.
bool IsThermalConductivityDetector(const QString& name, int lang);
// A flame-photometric detector: the name, wholly upper-cased, holds "ПФД"/"FPD" of `lang`.
bool IsFlamePhotometricDetector(const QString& name, int lang);

// The small-value form of detection limits far below 1: the decimals of an 18-decimal text up
// to the first non-zero digit and two more (cut, not rounded), trailing zeros dropped
// (0.000123456 -> "0.000123", 12.5 -> "12.5"). Values up to 1e-17 (zero and negatives too)
// print in the shortest general form; a value that is not finite prints "-".
QString SmallValueText(double x, const FormatSettings& fmt);
// The pattern "00.00": two decimals and at least two integer digits ("05.50"); "-" when the
// value is not finite.
QString TwoDigitText(double x, const FormatSettings& fmt);

// The switches of the noise report, by their names in TNoiseReportVisiblesModule.
struct NoiseSwitches {
    bool NoisePrintPage1 = false, NoisePrintPage2 = false, NoisePrintPage3 = false;
    bool NoisePrintN1 = false, NoisePrintN2 = false, NoisePrintN3 = false, NoisePrintN4 = false,
         NoisePrintN5 = false, NoisePrintN6 = false, NoisePrintN7 = false, NoisePrintN8 = false,
         NoisePrintN9 = false;
    bool NoisePrintPGH = false, EZDInput = false;
    int componentRows = 0;  // NoisePGHCompDataSet
};
NoiseSwitches NoiseSwitchesOf(const INFORM_NOISE_SLOPE& n, int lang);
// Sets the switches in the module (a switch the module lacks is left alone).
void ApplyNoiseSwitches(const NoiseSwitches& s, SwitchModule& module);

// ShowNoiseReport up to the output: page setup, switches, variables, component rows and the
// prepare of NoiseReport. False with `error` when the engine could not prepare the pages.
bool PrepareNoiseReport(TDataModule1& dm, SwitchModule& switches, const TComStrEncode& job,
                        QString* error = nullptr);

}  // namespace tiberlan::reports
