// The rules of the method report that need no report engine: which rows of the component and
// group tables print, which parts of a row show, and the texts of the calibration. Each works on
// the loaded (validated) method and the method print options, so it can be checked alone.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/method.h"
#include "reports/content/chrom_content.h"
#include "reports/report_types.h"

class TChromModule;
struct TChromComp;
struct TChromGroup;

namespace tiberlan::reports {

// Rows of one method table: the first component (or group) and how many print.
struct RowRange {
    int first = 0;
    int count = 0;
    bool operator==(const RowRange&) const = default;
};
// `loaded` is the number of entries the table holds; a range selects 1-based numbers
// DiapasonStart..DiapasonEnd of them (a start below 1 counts as 1). Never past the table.
RowRange MethodRowRange(const TMethCompPrint& print, int loaded);

// The gasoline form of the component and group tables (properties only, gasoline calculation).
bool CompGasolineForm(const TYPE_METHOD& m, const TMethodPrint& mp);
bool GroupGasolineForm(const TYPE_METHOD& m, const TMethodPrint& mp);

// What a component row has to show, numbered as the workstation stores them: 0 molar mass,
// 1 mass coefficient, 2 vapour pressure, 3 density, 4 concentration limits, 5 boiling
// temperature, 6 any of 0..5, 7 time window, 8 member of groups, 9 role, 11 calorific coefficient.
using PrintFeatures = std::array<bool, 12>;
PrintFeatures CompPrintFeatures(const TYPE_METHOD& m, const TYPE_COMP& c, const TMethodPrint& mp,
                                bool gasolineForm);
PrintFeatures GroupPrintFeatures(const TYPE_METHOD& m, const TYPE_GROUP& g, bool gasolineForm);

// The relative coefficient of a row is set (gasoline column "Коэф.чувст.").
bool CompHasRelativeCoef(const TYPE_METHOD& m, const TYPE_COMP_GRAD& g);
bool GroupHasRelativeCoef(const TYPE_METHOD& m, const TYPE_GROUP_GRAD& g);

// Calibration function f of a row: usable (not the relative-coefficient form of internal
// calculations) and whether it has coefficients to print.
bool FunctionUsable(const TYPE_METHOD& m, int f);
bool FunctionHasCoefficients(const TYPE_METHOD& m, int f);
// The calibration-function text ("y=k1*x + k0", ...), in the report language.
QString GradFunctionText(const TYPE_METHOD& m, int f, int lang);
// The coefficient text "k0=..; k1=.." for function f (numbers general 7/3); a coefficient that
// is not a finite number is left out.
QString CoefficientsText(const TYPE_METHOD& m, int f, const std::array<double, 4>& k,
                         const FormatSettings& fmt);
// The concentration unit of a calibration: by calculation type from the three size codes.
QString GradUnitText(const TYPE_METHOD& m, int sizeNorm, int sizeStand, int sizeStandInt,
                     bool group, int lang);
// The volume column heading and a point's volume text ("-" where the type has none).
QString VolumeNameText(const TYPE_METHOD& m, int lang);
bool VolumeShown(const TYPE_METHOD& m);
// "Площадь"/"Высота" or, for mass/volume concentrations, their concentration names.
QString BaseText(const TYPE_METHOD& m, int base, int lang);

// The calibration arrays of detector d and base b exist (d 0..9, b 0..1).
inline bool CalibrationIndexValid(int d, int b) {
    return d >= 0 && d < 10 && b >= 0 && b < 2;
}

// Detector names as the method tables show them. `moduleLines` are the module's detector
// names, `detectorsInModule` its detector count; `channelsBeyondLines` names channels past the
// lines by channel (component lists) instead of leaving them out (group lists).
struct DetectorNaming {
    std::vector<QString> moduleLines;
    int detectorsInModule = 0;
    bool byChannel = false;  // bFlag_NumCans
    std::array<QString, 3> channelNames;
    std::uint8_t multiDet = 0;  // names channel 3
    int lang = 1;
    QString name(int detector, bool channelsBeyondLines) const;
    // The names of the flagged detectors joined by ",".
    QString list(std::span<const std::uint8_t> flags, bool channelsBeyondLines) const;
};
DetectorNaming DetectorNamingOf(const TChromModule& chrom, int lang);

// The first group whose window strictly holds the component's time (or index when identified
// by index); -1 when none or when the method identifies by relative volume.
int FindCompGroup(const TChromModule& chrom, const TYPE_COMP& c);

// The gasoline group code " L-Paraf" of a component: first letter of group iGroup_Num[0], "-",
// the first five letters of group iGroup_Num[2] (missing groups give nothing).
QString BenzinGroupText(const TChromModule& chrom, const TYPE_COMP& c);
// The group whose octane numbers a component shows: group iGroup_Num[1], else the group whose
// window holds it (when it belongs to some group); -1 when none.
int BenzinOctaneGroup(const TChromModule& chrom, const TYPE_COMP& c);

// One switch decision: switch name and whether it shows.
struct SwitchValue {
    const char* name;
    bool on;
};

// The switches set once before the report is prepared, including the gasoline columns computed
// over the printed rows only.
std::vector<SwitchValue> MethodReportVisibles(const TChromModule& chrom, const TMethodPrint& mp,
                                              RowRange comps, RowRange groups);
// The switches of one component or group row, set just before its header prints.
std::vector<SwitchValue> CompRowVisibles(const TYPE_METHOD& m, const TMethodPrint& mp,
                                         const TChromComp& c);
std::vector<SwitchValue> GroupRowVisibles(const TYPE_METHOD& m, const TMethodPrint& mp,
                                          const TChromGroup& g);

// The calibration picture a row may show: the index into the picture list when every condition
// holds (graphs asked for, a picture for this row that decoded, the main detector calibrated,
// some point in use, a usable function); -1 otherwise.
struct GradPictureInput {
    bool pictureObject = false;  // the template has the picture object
    bool graphsWanted = false;   // Grad.GradGraf
    int row = 0;                 // component or group index = picture index
    int listSize = 0;
    bool pictureDecoded = false;  // the list entry for `row` is a picture
    bool detectorCalibrated = false;
    bool somePointInUse = false;
    bool functionUsable = false;
};
int GradPictureIndex(const GradPictureInput& in);

}  // namespace tiberlan::reports
