/*
 * Decides what the method report shows, using the loaded method and its print settings. It covers
 * the printed row ranges, per-row feature flags, the switches for the whole report and for each
 * row, the calibration function, coefficient and unit texts, detector names, and which calibration
 * picture belongs to a row. MethodReportVisibles sets a report switch when some printed row has
 * the feature, ORing the per-row features over that range. CompRowVisibles and GroupRowVisibles
 * build per-row switches and share their calibration part through gradRowVisibles. Component and
 * group counts are clamped to the loaded vectors, so every index stays inside them. Bilingual
 * texts are line pairs split by "\r\n" and passed to LangLine with the language index.
 */
#include "reports/method/method_rules.h"

#include <algorithm>
#include <cmath>

#include "chrom_module.h"
#include "records/numfmt.h"
#include "records/shapes.h"
#include "records/text.h"

namespace tiberlan::reports {

namespace {

// Both the calculation type and its add-on must match. For example, calcIs(m, 1, 3) holds only for
// bType_Calcul 1 with bType_CalculAdd 3.
bool calcIs(const TYPE_METHOD& m, int type, int add) {
    return m.bType_Calcul == type && m.bType_CalculAdd == add;
}
// c of the function rules: 1 for the internal calculations (types 1 and 3).
int internalCalc(const TYPE_METHOD& m) {
    return m.bType_Calcul == 1 || m.bType_Calcul == 3 ? 1 : 0;
}
int compCount(const TChromModule& c) {
    const int n = c.method.iMax_Comp;
    // Example: iMax_Comp 50 with only 40 components loaded gives 40, and a negative count gives 0.
    return std::clamp(n, 0, int(c.methCOMPS.size()));
}
int groupCount(const TChromModule& c) {
    const int n = c.method.iMax_Group;
    return std::clamp(n, 0, int(c.methGROUPS.size()));
}
QString groupName(const TChromModule& chrom, long long number) {
    // Group numbers are 1-based. Zero, a negative number or a number past the loaded groups gives
    // an empty name.
    if (number < 1 || number > groupCount(chrom)) return {};
    return FieldText(chrom.methGROUPS[std::size_t(number - 1)].GroupInfo.szGroup_Name);
}

}  // namespace

// Returns a 0-based first row and a count. The stored range is 1-based and inclusive, its start is
// raised to at least 1, and its end is capped at the loaded count. Example: 20 loaded with range
// 5..30 gives {4, 16}. Range 25..30 gives {20, 0}: the first row never passes the loaded count
// when the range is empty.
RowRange MethodRowRange(const TMethCompPrint& print, int loaded) {
    // A negative loaded count is treated as zero.
    const long long n = std::max(loaded, 0);
    if (!print.Diapason) return {0, int(n)};
    // 64-bit arithmetic: the stored bounds may be any int32.
    const long long s = std::max<long long>(print.DiapasonStart, 1);
    const long long e = print.DiapasonEnd;
    const long long count = std::min(e, n) - s + 1;
    if (count < 1) return {int(std::min(s - 1, n)), 0};
    return {int(s - 1), int(count)};
}

// Component gasoline form needs calculation 1/3 and printed properties, with passport, calibration
// and group printing all off.
bool CompGasolineForm(const TYPE_METHOD& m, const TMethodPrint& mp) {
    const TMethCompPrint& c = mp.Components;
    return calcIs(m, 1, 3) && c.Properties && !c.Pasport && !c.Grad && !c.Group;
}

// Groups use the same test as components, except that the group printing switch plays no part.
bool GroupGasolineForm(const TYPE_METHOD& m, const TMethodPrint& mp) {
    const TMethCompPrint& g = mp.Groups;
    return calcIs(m, 1, 3) && g.Properties && !g.Pasport && !g.Grad;
}

// Feature slots 0–5 cover molecular mass, mass coefficient, vapour pressure, density,
// concentration limit and boiling temperature. Slot 6 is any of those, 7 is the passport window, 8
// is group membership, 9 is the component type and 11 is the calorific coefficient. Slot 10 is
// never set, so it stays false.
PrintFeatures CompPrintFeatures(const TYPE_METHOD& m, const TYPE_COMP& c, const TMethodPrint& mp,
                                bool gasolineForm) {
    PrintFeatures f{};
    f[0] = c.dComp_Molekula != 0;
    f[1] = c.dComp_MassCoef != 0;
    // The vapour pressure value is not shown under calculation 1/6, the only case where the
    // calorific coefficient of slot 11 can be shown.
    f[2] = c.dComp_PressPar != 0 && !calcIs(m, 1, 6);
    f[3] = c.dComp_Density != 0;
    f[4] = c.dMax_Concen != 0;
    // In gasoline form slot 5 follows the boiling temperature. Otherwise it is on only for
    // identification type 2 with base index 1, whatever the row holds.
    f[5] = gasolineForm ? c.dComp_Tkip != 0 : m.bIdent_Type == 2 && m.bBase_Index == 1;
    f[6] = f[0] || f[1] || f[2] || f[3] || f[4] || f[5];
    f[7] = mp.Components.Pasport &&
           (m.bIdent_Type == 1 || m.bIdent_Type == 2 ? c.bComp_Reper != 0 : true);
    for (int i = 0; i < 5; ++i) {
        const std::int32_t a = c.iGroup_Num[i], b = c.iGroup2_Num[i];
        // Any positive number among the five entries of either group list marks the component as
        // belonging to a group.
        f[8] = f[8] || a > 0 || b > 0;
    }
    f[9] = c.bComp_IntSt || c.bComp_Reper || c.bComp_Main;
    f[11] = c.dComp_CalorCoef != 0 && calcIs(m, 1, 6);
    return f;
}

// Only slots 0–6 are filled for groups; the others stay false.
PrintFeatures GroupPrintFeatures(const TYPE_METHOD& m, const TYPE_GROUP& g, bool gasolineForm) {
    PrintFeatures f{};
    f[0] = g.dGroup_Molekula != 0;
    f[1] = g.dGroup_MassCoef != 0;
    f[2] = g.dGroup_PressPar != 0;
    f[3] = g.dGroup_Density != 0;
    f[4] = g.dMax_Concen != 0;
    f[5] = gasolineForm ? g.dGroup_Tkip != 0 : m.bIdent_Type == 2 && m.bBase_Index == 1;
    f[6] = f[0] || f[1] || f[2] || f[3] || f[4] || f[5];
    return f;
}

// The relative coefficient field is chosen by calculation type, and only a positive value counts.
// Types other than 1–3 never have one.
bool CompHasRelativeCoef(const TYPE_METHOD& m, const TYPE_COMP_GRAD& g) {
    switch (m.bType_Calcul) {
        case 1: return g.dComp_CoefRelNor > 0;
        case 2: return g.dComp_CoefAdd > 0;
        case 3: return g.dComp_CoefRelInt > 0;
        default: return false;
    }
}

bool GroupHasRelativeCoef(const TYPE_METHOD& m, const TYPE_GROUP_GRAD& g) {
    switch (m.bType_Calcul) {
        case 1: return g.dGroup_CoefRelNor > 0;
        case 2: return g.dGroup_CoefAdd > 0;
        case 3: return g.dGroup_CoefRelInt > 0;
        default: return false;
    }
}

// Function 8 is unusable only under the internal calculations, types 1 and 3.
bool FunctionUsable(const TYPE_METHOD& m, int f) {
    return !(internalCalc(m) == 1 && f == 8);
}

// With c of 1, functions 9–11 have no coefficients; with c of 0, functions 8–10 have none. The
// GOST case of calculation 2/6 keeps coefficients for every function.
bool FunctionHasCoefficients(const TYPE_METHOD& m, int f) {
    if (calcIs(m, 2, 6) && m.bType_GasGost == 4) return true;
    const int c = internalCalc(m);
    if (f == c + 8 || f == c + 9 || f == c + 10) return false;
    if (calcIs(m, 2, 7) && f == 2) return false;
    return true;
}

// Later assignments override earlier ones. The base formulas come first, then calculation 2/7's
// power table for functions 0–2, then functions c+8 to c+10, then calculation 2/5, which replaces
// any text. Example: type 3 with f 8 gives the relative coefficient line, and f 9 gives "y=
// f2(x)". An unknown f gives an empty string.
QString GradFunctionText(const TYPE_METHOD& m, int f, int lang) {
    const int c = internalCalc(m);
    QString t;
    static const char* const kBase[8] = {"y=k1*x",
                                         "y=k1*x + k0",
                                         "y=k2*x^2 + k1*x",
                                         "y=k2*x^2 + k1*x + k0",
                                         "y=k3*x^3+k2*x^2 + k1*x",
                                         "y=k3*x^3+k2*x^2 + k1*x + k0",
                                         "y=k0*x^k1",
                                         "y=f(x)"};
    if (f >= 0 && f < 8)
        t = QString::fromUtf8(kBase[f]);
    else if (f == 8 && c == 1)
        t = LangLine("Отн.коэффициент\r\nRel.coef", lang);
    if (calcIs(m, 2, 7)) {
        static const char* const kPower[3] = {"y=k1*x", "x=k0*y^k1", "y=sqrt(x)"};
        if (f >= 0 && f < 3) t = QString::fromUtf8(kPower[f]);
    }
    if (f == c + 8) t = QStringLiteral("y= f2(x)");
    if (f == c + 9) t = QStringLiteral("y= point(x)");
    if (f == c + 10) t = QStringLiteral("y= sqrt(x)");
    if (calcIs(m, 2, 5)) t = QStringLiteral("lg(y)=k1*lg(x)+k0");
    // Under GOST calculation 2/6 the eleven texts replace everything set above for functions 0–10.
    if (calcIs(m, 2, 6) && m.bType_GasGost == 4) {
        // The stored text of function 9 ends with a Cyrillic "к".
        static const char* const kGost[11] = {"x=k1*y",
                                              "x=k1*y + k0",
                                              "x=k2*y^2 + k1*y",
                                              "x=k2*y^2 + k1*y + k0",
                                              "x=k3*y^3+k2*y^2 + k1*y",
                                              "x=k3*y^3+k2*y^2 + k1*y + k0",
                                              "x=k0*y^k1",
                                              "x=f(y)",
                                              "x=f2(y)",
                                              "x=k1*y, x=k3*y+к2",
                                              "x=sqrt(y)"};
        if (f >= 0 && f < 11) t = QString::fromUtf8(kGost[f]);
    }
    return t;
}

// Picks which of k0..k3 to print for the function, skipping non-finite values, and joins them with
// " ; ". Example: f 1 prints "k0=…" and "k1=…". Functions 7 and 8, and function 2 under
// calculation 2/7, print nothing. Function 9 prints only in the GOST case.
QString CoefficientsText(const TYPE_METHOD& m, int f, const std::array<double, 4>& k,
                         const FormatSettings& fmt) {
    std::vector<int> which;
    switch (f) {
        case 0: which = {1}; break;
        case 1: which = {0, 1}; break;
        case 2:
            if (!calcIs(m, 2, 7)) which = {1, 2};
            break;
        case 3: which = {0, 1, 2}; break;
        case 4: which = {1, 2, 3}; break;
        case 5: which = {0, 1, 2, 3}; break;
        case 6: which = {0, 1}; break;
        case 9:
            if (calcIs(m, 2, 6) && m.bType_GasGost == 4) which = {1, 2, 3};
            break;
        default: break;
    }
    QStringList parts;
    for (int i : which) {
        const double v = k[std::size_t(i)];
        if (!std::isfinite(v)) continue;
        parts << QStringLiteral("k%1=").arg(i) + GeneralText(v, 7, 3, fmt);
    }
    return parts.join(QStringLiteral(" ; "));
}

// The unit table is chosen by calculation type: types 0 and 1 use sizeNorm, with a separate table
// for groups; type 2 uses sizeStand; type 3 uses sizeStandInt. An out-of-range index or any other
// type gives an empty string.
QString GradUnitText(const TYPE_METHOD& m, int sizeNorm, int sizeStand, int sizeStandInt,
                     bool group, int lang) {
    static const char* const kNorm[5] = {
        "г\r\ng", "мл\r\nml", "обьемная доля %\r\nvolume part %",
        "массовая доля %\r\nmass part%", "мольная доля %\r\nmole part %"};
    static const char* const kNormGroup[5] = {
        "г\r\ng", "мл\r\nml", "объемная доля %\r\nvolume part %",
        "массовая доля %\r\nmass part%", "мольная доля %\r\nmole part %"};
    static const char* const kStand[14] = {
        " мкг/мл\r\nmcg/ml",  " мг/мл\r\nmg/ml",          " мг/л\r\nmg/l",
        " мг/м3\r\nmg/m3",    " мг/кг\r\nmg/kg",          " г/100м3\r\ng/100m3",
        "обьемные %\r\nvolume %", "массовые %\r\nmass %", " ppm обьем.\r\n ppp volum.",
        " ppm мас.\r\nppm mas.",  "мкг/л\r\nmkg/l",       "%мол.\r\n%mol.",
        "ppm мол.\r\nppm mol.",   "мкг/мкл\r\nmkg/mkl"};
    static const char* const kStandInt[5] = {
        "Количество,г \r\nAmount,g", "Количество,мл\r\nAmount,ml",
        "Обьемная доля,%\r\nVolume part %", "Массовая доля,%\r\nMass part %",
        "Обьемная доля,‰\r\nVolume part ‰"};
    switch (m.bType_Calcul) {
        case 0:
        case 1:
            if (sizeNorm >= 0 && sizeNorm < 5)
                return LangLine(group ? kNormGroup[sizeNorm] : kNorm[sizeNorm], lang);
            return {};
        case 2:
            return sizeStand >= 0 && sizeStand < 14 ? LangLine(kStand[sizeStand], lang)
                                                     : QString();
        case 3:
            return sizeStandInt >= 0 && sizeStandInt < 5 ? LangLine(kStandInt[sizeStandInt], lang)
                                                          : QString();
        default:
            return {};
    }
}

// Type 0 and most type 2 add-ons give the volume word. Add-on 5 gives g/mole. Add-ons 6 and 9, and
// every other type, give "-".
QString VolumeNameText(const TYPE_METHOD& m, int lang) {
    const QString volume = LangLine("Объем\r\nVolume", lang);
    if (m.bType_Calcul == 0) return volume;
    if (m.bType_Calcul != 2) return QStringLiteral("-");
    if (m.bType_CalculAdd == 5) return LangLine("г/моль\r\ng/mole", lang);
    if (m.bType_CalculAdd == 6 || m.bType_CalculAdd == 9) return QStringLiteral("-");
    return volume;
}

// True exactly where VolumeNameText does not give "-", including add-on 5's g/mole label.
bool VolumeShown(const TYPE_METHOD& m) {
    if (m.bType_Calcul == 0) return true;
    return m.bType_Calcul == 2 && m.bType_CalculAdd != 6 && m.bType_CalculAdd != 9;
}

QString BaseText(const TYPE_METHOD& m, int base, int lang) {
    // Under calculation 2/4 the base selects mass or volume concentration. Otherwise base 0 is
    // area and any other value is height.
    if (calcIs(m, 2, 4))
        return LangLine(base == 0 ? "Концентрация, % мас\r\nConcentration, % mass"
                                  : "Концентрация, % об\r\nConcentration, % vol",
                        lang);
    return LangLine(base == 0 ? "Площадь\r\nArea" : "Высота\r\nHeight", lang);
}

// Only indices 0–9 have names. In channel mode the index must be a listed module line, or below
// detectorsInModule when channelsBeyondLines is set. Channels 0–2 use the stored channel names,
// channel 3 depends on multiDet's character, and higher channels have no name.
QString DetectorNaming::name(int i, bool channelsBeyondLines) const {
    if (i < 0 || i >= 10) return {};
    const bool listed = i < int(moduleLines.size());
    if (byChannel) {
        if (!listed && !(channelsBeyondLines && i < detectorsInModule)) return {};
        if (i < 3) return channelNames[std::size_t(i)];
        if (i == 3) {
            switch (multiDet) {
                case '%': return LangLine("ДТП-3\r\nTCD-3", lang);
                case '&': return LangLine("ДТП-2\r\nTCD-2", lang);
                case '\'': return LangLine("ЭЗД\r\nECD", lang);
                case '+': return LangLine("ДТП\r\nTCD", lang);
                default: return {};
            }
        }
        return {};
    }
    return listed ? moduleLines[std::size_t(i)] : QString();
}

// Joins the names of the set flags with commas, looking at the first ten only and skipping empty
// names. Example: flags {1,0,1} give "name0,name2".
QString DetectorNaming::list(std::span<const std::uint8_t> flags, bool channelsBeyondLines) const {
    QString out;
    for (std::size_t i = 0; i < flags.size() && i < 10; ++i) {
        if (!flags[i]) continue;
        const QString n = name(int(i), channelsBeyondLines);
        if (n.isEmpty()) continue;
        if (!out.isEmpty()) out += u',';
        out += n;
    }
    return out;
}

DetectorNaming DetectorNamingOf(const TChromModule& chrom, int lang) {
    DetectorNaming n;
    for (const std::string& line : chrom.ModuleString())
        n.moduleLines.push_back(QString::fromStdString(line).trimmed());
    n.detectorsInModule = chrom.DetectorsInModule();
    n.byChannel = chrom.method.bFlag_NumCans != 0;
    for (int i = 0; i < 3; ++i) {
        const auto slot = records::moduleDetOrbix(chrom.method, i);
        // Each of the three channel slots is converted from ANSI and trimmed. A missing slot
        // leaves an empty name.
        n.channelNames[std::size_t(i)] =
            slot ? QString::fromStdString(records::fromAnsi(std::string(*slot))).trimmed()
                 : QString();
    }
    n.multiDet = chrom.method.bType_MultiDet;
    n.lang = lang;
    return n;
}

// Only identification by time (type 0) or by index (type 2) is searched. Bounds are strict, so a
// value on a group's edge matches no group. Example: a group spanning 10–20 does not take time 20.
// The result is the first matching 0-based group index, or -1.
int FindCompGroup(const TChromModule& chrom, const TYPE_COMP& c) {
    const TYPE_METHOD& m = chrom.method;
    if (m.bIdent_Type != 0 && m.bIdent_Type != 2) return -1;
    const bool byIndex = m.bIdent_Type == 2;
    const double x = byIndex ? double(c.dComp_Index) : double(c.dComp_Time);
    for (int g = 0; g < groupCount(chrom); ++g) {
        const TYPE_GROUP& gr = chrom.methGROUPS[std::size_t(g)].GroupInfo;
        const double lo = byIndex ? double(gr.dGroup_IndexBeg) : double(gr.dGroup_TimeBeg);
        const double hi = byIndex ? double(gr.dGroup_IndexEnd) : double(gr.dGroup_TimeEnd);
        if (lo < x && x < hi) return g;
    }
    return -1;
}

QString BenzinGroupText(const TChromModule& chrom, const TYPE_COMP& c) {
    const QString first = groupName(chrom, c.iGroup_Num[0]);
    const QString third = groupName(chrom, c.iGroup_Num[2]);
    // Builds a space, the first letter of group iGroup_Num[0], a dash and up to five letters of
    // group iGroup_Num[2]. Missing groups leave their parts empty, giving " -".
    return QStringLiteral(" ") + first.left(1) + QStringLiteral("-") + third.left(5);
}

int BenzinOctaneGroup(const TChromModule& chrom, const TYPE_COMP& c) {
    const std::int32_t second = c.iGroup_Num[1], first = c.iGroup_Num[0];
    // A second group number of 1 or more decides alone: a valid number becomes a 0-based index,
    // and one past the loaded groups gives -1 with no fallback search.
    if (second >= 1) return second <= groupCount(chrom) ? second - 1 : -1;
    // Only when the second number is unset and the first is positive is the group found by time or
    // index range.
    if (first > 0) return FindCompGroup(chrom, c);
    return -1;
}

std::vector<SwitchValue> MethodReportVisibles(const TChromModule& chrom, const TMethodPrint& mp,
                                              RowRange comps, RowRange groups) {
    const TYPE_METHOD& m = chrom.method;
    const TMethCompPrint& c = mp.Components;
    const TMethCompPrint& g = mp.Groups;
    // Heat columns belong to calculation 2/2.
    const bool heat = calcIs(m, 2, 2);
    const int ident = m.bIdent_Type;
    std::vector<SwitchValue> v = {
        {"MethodCompPasport", c.Pasport},
        {"MethodCompPoperties", c.Properties},
        {"MethodCompHeat", heat && c.Properties},
        {"MethodFugPrint", calcIs(m, 1, 2) && c.Properties},
        {"MethodCompGrad", c.Grad},
        // The coefficients print only when the print settings ask for them.
        {"MethodGradCoef", mp.Grad.Visible && mp.Grad.GradCoef},
        {"MethodGradPoint", mp.Grad.GradPoint},
        {"MethodGradGraph", mp.Grad.GradGraf},
        {"MethodCompTimeWindow", ident == 0 && c.Pasport},
        {"MethodCompVolumeWindow", ident == 1 && c.Pasport},
        {"MethodCompIndexWindow", ident == 2 && c.Pasport && m.bBase_Index == 0},
        {"MethodGroupPasport", g.Pasport},
        {"MethodGroupProperies", g.Properties},
        {"MethodGroupGrad", g.Grad},
        {"MethodGroupHeat", heat && g.Properties},
    };
    // Gasoline columns: on when some printed row has the value.
    const bool compForm = CompGasolineForm(m, mp);
    PrintFeatures any{};
    bool compCoef = false;
    const int nc = compCount(chrom);
    // Rows are read from the printed range, and the loop also stops at the loaded count.
    for (int i = comps.first; i < comps.first + comps.count && i < nc; ++i) {
        const TChromComp& k = chrom.methCOMPS[std::size_t(i)];
        const PrintFeatures f = CompPrintFeatures(m, k.CompInfo, mp, compForm);
        for (std::size_t j = 0; j < f.size(); ++j) any[j] = any[j] || f[j];
        compCoef = compCoef || CompHasRelativeCoef(m, k.GradInfo);
    }
    v.push_back({"MethodCompReportPrintBenzinMolMassa", any[0]});
    v.push_back({"MethodCompReportPrintBenzinMassCoef", any[1]});
    v.push_back({"MethodCompReportPrintBenzinDavlNasPara", any[2]});
    v.push_back({"MethodCompReportPrintBenzinPlotnost", any[3]});
    v.push_back({"MethodCompReportPrintBenzinTKip", any[5]});
    v.push_back({"MethodCompReportPrintBenzinCoefRel", compCoef});
    const bool groupForm = GroupGasolineForm(m, mp);
    PrintFeatures anyG{};
    bool groupCoef = false;
    const int ng = groupCount(chrom);
    for (int i = groups.first; i < groups.first + groups.count && i < ng; ++i) {
        const TChromGroup& k = chrom.methGROUPS[std::size_t(i)];
        const PrintFeatures f = GroupPrintFeatures(m, k.GroupInfo, groupForm);
        for (std::size_t j = 0; j < f.size(); ++j) anyG[j] = anyG[j] || f[j];
        groupCoef = groupCoef || GroupHasRelativeCoef(m, k.GradInfo);
    }
    v.push_back({"MethodGroupReportPrintBenzinMolMassa", anyG[0]});
    v.push_back({"MethodGroupReportPrintBenzinMassCoef", anyG[1]});
    v.push_back({"MethodGroupReportPrintBenzinDavlNasPara", anyG[2]});
    v.push_back({"MethodGroupReportPrintBenzinPlotnost", anyG[3]});
    v.push_back({"MethodGroupReportPrintBenzinTKip", anyG[5]});
    v.push_back({"MethodGroupReportPrintBenzinCoefRel", groupCoef});
    return v;
}

namespace {

// The calibration switches of a row, common to components and groups.
template <class Grad, class Point>
void gradRowVisibles(const TYPE_METHOD& m, const TMethodPrint& mp, const Grad& grad,
                     const std::vector<Point>& points, int d, int b,
                     std::vector<SwitchValue>& v) {
    // A row counts as calibrated only when CalibrationIndexValid accepts its d and b values and it
    // has at least one point. The function line then also needs the calibration section on and a
    // usable function.
    const int f = grad.bGrad_Func;
    const bool usable = FunctionUsable(m, f);
    const bool calibrated = CalibrationIndexValid(d, b) && !points.empty();
    const bool funcSco = mp.Grad.Visible && calibrated && usable;
    v.push_back({"MethodGradFunc_SCO", funcSco});
    v.push_back({"MethodGradCoef",
                 funcSco && mp.Grad.GradCoef && f != 7 && FunctionHasCoefficients(m, f)});
    v.push_back({"MethodGradPCoef",
                 m.bType_Calcul == 1 || m.bType_Calcul == 2 || m.bType_Calcul == 3});
    v.push_back({"MethodOtnCoef", internalCalc(m) == 1 && f == 8});
    // A row without points prints no point table and no heading over it.
    v.push_back({"MethodGradPoint", mp.Grad.GradPoint && !points.empty()});
}

}  // namespace

std::vector<SwitchValue> CompRowVisibles(const TYPE_METHOD& m, const TMethodPrint& mp,
                                         const TChromComp& c) {
    // The properties switch needs both a value in the row and properties printing in the settings.
    // The passport window comes from feature slot 7.
    const PrintFeatures f = CompPrintFeatures(m, c.CompInfo, mp, CompGasolineForm(m, mp));
    std::vector<SwitchValue> v = {
        {"MethodCompGroup", f[8]},
        {"MethodCompType", f[9]},
        {"MethodCompTimeWindow", f[7]},
        {"MethodCompPoperties", f[6] && mp.Components.Properties},
        {"MethodMolMassa", f[0]},
        {"MethodMassCoef", f[1]},
        {"MethodDavlNasPara", f[2]},
        {"MethodPlotnost", f[3]},
        {"MethodPredelConc", f[4]},
        {"MethodTKip", f[5]},
        {"MethodCalorCoef", f[11]},
        {"MethodCompGrad", mp.Grad.Visible},
    };
    gradRowVisibles(m, mp, c.GradInfo, c.GradPointList, c.CompInfo.bComp_MainD,
                    c.CompInfo.bComp_Base, v);
    return v;
}

std::vector<SwitchValue> GroupRowVisibles(const TYPE_METHOD& m, const TMethodPrint& mp,
                                          const TChromGroup& g) {
    const PrintFeatures f = GroupPrintFeatures(m, g.GroupInfo, GroupGasolineForm(m, mp));
    std::vector<SwitchValue> v = {
        {"MethodGroupProperies", f[6] && mp.Groups.Properties},
        {"MethodMolMassa", f[0]},
        {"MethodMassCoef", f[1]},
        {"MethodDavlNasPara", f[2]},
        {"MethodPlotnost", f[3]},
        {"MethodPredelConc", f[4]},
        {"MethodTKip", f[5]},
        {"MethodGroupGrad", mp.Grad.Visible},
    };
    gradRowVisibles(m, mp, g.GradInfo, g.GradPointList, g.GroupInfo.bGroup_MainD,
                    g.GroupInfo.bGroup_Base, v);
    return v;
}

// Returns the row's index into the picture list, or -1 at the first failing check. Example: with a
// list of 3, row 3 gives -1; row 1 with every flag set gives 1.
int GradPictureIndex(const GradPictureInput& in) {
    if (!in.pictureObject || !in.graphsWanted || in.listSize <= 0) return -1;
    if (!in.detectorCalibrated || !in.somePointInUse) return -1;
    if (in.row < 0 || in.row >= in.listSize || !in.pictureDecoded) return -1;
    return in.functionUsable ? in.row : -1;
}

}  // namespace tiberlan::reports
