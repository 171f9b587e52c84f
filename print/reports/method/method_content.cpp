/*
 * Fills the method report with the method's components, groups and their calibration points. The
 * constructor fixes which component and group rows are printed. RegisterDatasets binds four
 * datasets whose navigation callbacks call compRow, groupRow, compPoint and groupPoint. Those
 * calls move the shared TCounter and set the report variables through SetMethCompVariables and
 * SetMethGroupVariables. BeforePrint, called per header band, sets the row switches and the
 * calibration picture. RegisterDatasets must run before any row is shown, since it sets the point
 * datasets that compRow and groupRow resize.
 */
#include "reports/method/method_content.h"

#include <algorithm>
#include <functional>

#include "chrom_module.h"
#include "engine/Model.h"
#include "engine/Report.h"
#include "records/numfmt.h"

namespace tiberlan::reports {

namespace {

// Clamps the announced count to the rows loaded: a method announcing 30 components with 25 loaded
// gives 25, and a negative count gives 0.
int loadedComps(const TChromModule& c) {
    const int n = c.method.iMax_Comp;
    return std::clamp(n, 0, int(c.methCOMPS.size()));
}
int loadedGroups(const TChromModule& c) {
    const int n = c.method.iMax_Group;
    return std::clamp(n, 0, int(c.methGROUPS.size()));
}

}  // namespace

// `tables` may be null. The detector naming is built once, from the module and the job's language.
MethodReportContent::MethodReportContent(const TChromModule& chrom, const TMethodPrint& print,
                                         engine::Report& report, ReportSwitches switches,
                                         TCounter& counter, MethodPictures pictures,
                                         const ChromJob& job, MethodParamTables* tables)
    : chrom_(chrom),
      print_(print),
      report_(report),
      switches_(switches),
      counter_(counter),
      pictures_(pictures),
      job_(job),
      tables_(tables),
      naming_(DetectorNamingOf(chrom, job.lang)) {
    // comps_ and groups_ hold the first printed index and the row count; compRow and groupRow add
    // `first` to the record number.
    comps_ = MethodRowRange(print_.Components, loadedComps(chrom_));
    groups_ = MethodRowRange(print_.Groups, loadedGroups(chrom_));
}

// In design mode, or when the job does not print the method, the row callbacks and the variable
// setters do nothing.
bool MethodReportContent::active() const {
    return !job_.designMode && job_.methodPrint;
}

QString MethodReportContent::lang(const char* bilingual) const {
    return LangLine(bilingual, job_.lang);
}

// Every text passes through LiteralShown. setNumber formats with the job's settings and stores
// text, so these numbers reach the report as text, not numeric values.
void MethodReportContent::setText(const char* name, const QString& text) {
    report_.setText(QString::fromUtf8(name), LiteralShown(text));
}
void MethodReportContent::setNumber(const char* name, double value) {
    report_.setText(QString::fromUtf8(name), NumberText(value, job_.fmt));
}
void MethodReportContent::setInteger(const char* name, long long value) {
    report_.setInteger(QString::fromUtf8(name), value);
}

// The switch is always recorded in switches_. A dataset with one row (on) or none (off) is
// registered only when the switch has a definition with a user name.
void MethodReportContent::setSwitch(const char* name, bool on) {
    switches_.set(name, on);
    if (const SwitchDef* def = switches_.find(name))
        report_.registerDataset(QString::fromUtf8(def->userName), on ? 1 : 0);
}

void MethodReportContent::RegisterDatasets() {
    // All three navigation callbacks of a dataset call the same member with the dataset's current
    // record number, so moving forward or back reloads exactly that record.
    auto reg = [this](const char* name, int rows, void (MethodReportContent::*row)(int)) {
        engine::UserDataset& d = report_.registerDataset(QString::fromUtf8(name), rows);
        d.onFirst = d.onNext = d.onPrior = [this, row](engine::UserDataset& ds) {
            if (active()) (this->*row)(ds.recNo());
        };
        return &d;
    };
    reg(ds::MethCompDataSet, comps_.count, &MethodReportContent::compRow);
    reg(ds::MethGroupDataset, groups_.count, &MethodReportContent::groupRow);
    // The point datasets start empty; compRow and groupRow set their row counts for each component
    // or group.
    compPoints_ = reg(ds::GradCompPointDataset, 0, &MethodReportContent::compPoint);
    groupPoints_ = reg(ds::GradGroupPointDataset, 0, &MethodReportContent::groupPoint);
    // The counters point at the first printed rows before any dataset moves, so variables read
    // before navigation use those rows.
    counter_.MethCompNumber = comps_.first;
    counter_.MethGroupNumber = groups_.first;
}

void MethodReportContent::SetMethodReportVisibles() {
    // Only design mode stops this; unlike the row setters, it does not check whether method
    // printing is on.
    if (job_.designMode) return;
    for (const SwitchValue& v : MethodReportVisibles(chrom_, print_, comps_, groups_))
        setSwitch(v.name, v.on);
}

void MethodReportContent::SetMethodTitleVariables() {
    if (!active()) return;
    QStringList names;
    // The count is clamped to the detectors loaded. Two detectors named "A" and "B " give "A / B".
    const int n = std::clamp(chrom_.DetectorsCount, 0, int(chrom_.Detectors.size()));
    for (int i = 0; i < n; ++i)
        names << QString::fromStdString(chrom_.Detectors[std::size_t(i)].Name).trimmed();
    setText("bWork_Dets", names.join(QStringLiteral(" / ")));
}

// ---------------------------------------------------------------------------------------------
// Rows and points
// ---------------------------------------------------------------------------------------------

void MethodReportContent::compRow(int recNo) {
    // recNo counts within the printed range: with first 5, record 2 is component 7. An index past
    // the loaded components is ignored.
    if (recNo < 0 || recNo >= comps_.count) return;
    const int index = comps_.first + recNo;
    if (index >= loadedComps(chrom_)) return;
    // The counter is set before the point dataset moves, so any point callback that move triggers
    // reads this component and not the previous one.
    counter_.MethCompNumber = index;
    const TChromComp& c = chrom_.methCOMPS[std::size_t(index)];
    // The point dataset is resized to this component's points and put back at its first point.
    if (compPoints_) {
        compPoints_->setRangeEndCount(int(c.GradPointList.size()));
        compPoints_->first();
    }
    SetMethCompVariables(Kind::Row);
    // FugitivGroup false marks the current table row as a component; groupRow sets it to true.
    if (tables_) {
        tables_->FugitivGroup = false;
        tables_->CurrentComp = index;
    }
}

void MethodReportContent::groupRow(int recNo) {
    if (recNo < 0 || recNo >= groups_.count) return;
    const int index = groups_.first + recNo;
    if (index >= loadedGroups(chrom_)) return;
    counter_.MethGroupNumber = index;
    const TChromGroup& g = chrom_.methGROUPS[std::size_t(index)];
    if (groupPoints_) {
        groupPoints_->setRangeEndCount(int(g.GradPointList.size()));
        groupPoints_->first();
    }
    SetMethGroupVariables(Kind::Row);
    if (tables_) {
        tables_->FugitivGroup = true;
        tables_->CurrentGroup = index;
    }
}

// Component and group points share GradCompPoint; recNo is the index in the current row's point
// list.
void MethodReportContent::compPoint(int recNo) {
    counter_.GradCompPoint = recNo;
    SetMethCompVariables(Kind::Point);
}

void MethodReportContent::groupPoint(int recNo) {
    counter_.GradCompPoint = recNo;
    SetMethGroupVariables(Kind::Point);
}

// ---------------------------------------------------------------------------------------------
// Variables
// ---------------------------------------------------------------------------------------------

namespace {

// The names of the calibration variables of component rows and of group rows.
struct GradNames {
    // One name per calibration variable; the component and group sets differ only in their prefix.
    const char *pointCount, *func, *unit, *sko, *kcor, *number, *conc, *volume, *out, *chrom,
        *date, *time, *base;
};
constexpr GradNames kCompGrad = {
    "Comp_PointCount", "Comp_bGrad_Func",    "Comp_bSize_Grad", "Comp_dGrad_SKO",
    "Comp_dGrad_KCor", "Comp_NumberGradPoint", "Comp_dGrad_Conc", "Comp_dGrad_Volume",
    "Comp_bFlag_Out",  "Comp_szName_Chrom",  "Comp_szDate",     "Comp_szTime",
    "Comp_Base"};
constexpr GradNames kGroupGrad = {
    "Group_PointCount", "Group_bGrad_Func",    "Group_bSize_Grad", "Group_dGrad_SKO",
    "Group_dGrad_KCor", "Group_NumberGradPoint", "Group_dGrad_Conc", "Group_dGrad_Volume",
    "Group_bFlag_Out",  "Group_szName_Chrom",  "Group_szDate",     "Group_szTime",
    "Group_Base"};

// Calibration variables shared by component and group rows. A row without points, or with a
// detector or base outside the arrays, gets empty texts rather than those of the row before.
template <class Grad, class Point>
void gradVariables(const TYPE_METHOD& m, const Grad& grad, const std::vector<Point>& points,
                   int pointIndex, int d, int b, bool group, const ChromJob& job,
                   const std::function<void(const char*, const QString&)>& text,
                   const std::function<void(const char*, long long)>& integer) {
    const GradNames& n = group ? kGroupGrad : kCompGrad;
    const FormatSettings& fmt = job.fmt;
    // An empty list or an index outside it clears every variable, including the shared
    // "VolumeName", "kAll" and "dGrad_Error", so no value from the row before is left on the page.
    const bool has = !points.empty() && pointIndex >= 0 && pointIndex < int(points.size());
    const bool cal = has && CalibrationIndexValid(d, b);
    // The slot joins detector and base: detector 3 with base 1 gives 2*3+1 = 7. The slot is used
    // only when cal holds.
    const int k = cal ? 2 * d + b : 0;
    if (!has) {
        for (const char* name : {n.pointCount, n.func, n.unit, n.sko, n.kcor, n.number, n.conc,
                                 n.volume, n.out, n.chrom, n.date, n.time, n.base, "VolumeName",
                                 "kAll", "dGrad_Error"})
            text(name, QString());
        return;
    }
    const Point& pt = points[std::size_t(pointIndex)];
    const int f = grad.bGrad_Func;
    integer(n.pointCount, (long long)points.size());
    text(n.func, GradFunctionText(m, f, job.lang));
    text(n.unit, GradUnitText(m, grad.bSize_Grad_Norm, grad.bSize_Grad_Stand,
                              grad.bSize_Grad_StandInt, group, job.lang));
    // SKO and correction coefficient are shown only when the detector and base give a valid slot;
    // otherwise they are empty.
    text(n.sko, cal ? QString::fromStdString(
                          records::formatFixed(grad.dGrad_SKO[k], 2, 2, fmt.decimalSep))
                    : QString());
    text(n.kcor, cal ? QString::fromStdString(
                           records::formatFixed(grad.dGrad_KCor[k], 4, 4, fmt.decimalSep))
                     : QString());
    integer(n.number, pointIndex + 1);
    text(n.conc, NumberText(pt.dGrad_Conc, fmt));
    // The volume prints as "-" unless the method shows volumes.
    text(n.volume, VolumeShown(m) ? NumberText(pt.dGrad_Volume, fmt) : QStringLiteral("-"));
    text("VolumeName", VolumeNameText(m, job.lang));
    text(n.out, YesNoText(pt.bFlag_Out != 0, job.lang));
    text(n.chrom, FieldText(pt.szName_Chrom));
    text("kAll", cal ? CoefficientsText(m, f,
                                        {double(grad.dGrad_K0[k]), double(grad.dGrad_K1[k]),
                                         double(grad.dGrad_K2[k]), double(grad.dGrad_K3[k])},
                                        fmt)
                     : QString());
    text(n.date, FieldText(pt.szDate));
    text(n.time, FieldText(pt.szTime));
    // Only detectors 0..9 index the per-point arrays; others give empty texts.
    const bool det = d >= 0 && d < 10;
    text("dGrad_Error", det ? NumberText(pt.dGrad_Error[d], fmt) : QString());
    // Base 0 takes the response by dGrad_RespS, any other base dGrad_RespH; a base outside 0..1 is
    // blanked on the next line.
    const double resp = det ? (b == 0 ? double(pt.dGrad_RespS[d]) : double(pt.dGrad_RespH[d])) : 0;
    text(n.base, det && b >= 0 && b < 2 ? GeneralText(resp, 15, 10, fmt) : QString());
}

}  // namespace

// Kind::Row sets the component's own fields. Both kinds set the calibration variables, so a move
// to another point refreshes the point values and coefficients without touching the row fields.
void MethodReportContent::SetMethCompVariables(Kind kind) {
    if (!active()) return;
    const int index = counter_.MethCompNumber;
    if (index < 0 || index >= loadedComps(chrom_)) return;
    const TYPE_METHOD& m = chrom_.method;
    const TChromComp& cc = chrom_.methCOMPS[std::size_t(index)];
    const TYPE_COMP& c = cc.CompInfo;
    const TYPE_COMP_GRAD& g = cc.GradInfo;
    if (kind == Kind::Row) {
        setInteger("CompNumber", index + 1);
        setText("szComp_Name", FieldText(c.szComp_Name));
        // The retention time is printed only for identification type 0 or a reference component;
        // otherwise it is "-".
        if (m.bIdent_Type == 0 || c.bComp_Reper)
            setNumber("dComp_Time", c.dComp_Time);
        else
            setText("dComp_Time", QStringLiteral("-"));
        setNumber("dComp_RelatV", c.dComp_RelatV);
        setNumber("dComp_Index", c.dComp_Index);
        setNumber("dComp_Tkip", c.dComp_Tkip);
        setNumber("dRTime_DTM", c.dRTime_DTM);
        setNumber("dVRelat_DTM", c.dVRelat_DTM);
        setNumber("dIndex_DTM", c.dIndex_DTM);
        setNumber("dComp_CalorCoef", c.dComp_CalorCoef);
        setText("Comp_BenzinGroup", BenzinGroupText(chrom_, c));
        // A negative result means no octane group, and both octane texts print "0".
        const int octane = BenzinOctaneGroup(chrom_, c);
        if (octane >= 0) {
            const TYPE_GROUP& og = chrom_.methGROUPS[std::size_t(octane)].GroupInfo;
            setNumber("Comp_BenzinOctan", og.dGroup_Oktan);
            setNumber("Comp_BenzinOctanMot", og.dGroup_OktanM);
        } else {
            setText("Comp_BenzinOctan", QStringLiteral("0"));
            setText("Comp_BenzinOctanMot", QStringLiteral("0"));
        }
        setText("bComp_Base", BaseText(m, c.bComp_Base, job_.lang));
        // The identification type selects the extra column: type 1 the relative volume, type 2 the
        // index or the boiling point by bBase_Index, type 0 a "-" header, and any other type
        // blanks.
        switch (m.bIdent_Type) {
            case 0:
                setText("CompAddGraphHeader", QStringLiteral("-"));
                setText("CompAddGraphValue", QString());
                break;
            case 1:
                setText("CompAddGraphHeader", lang("Отн.объем\r\nRel.volume"));
                setNumber("CompAddGraphValue", c.dComp_RelatV);
                break;
            case 2:
                setText("CompAddGraphHeader", lang(m.bBase_Index == 0 ? "Индекс\r\nIndex"
                                                                       : "Т.кипения\r\nT.boiling"));
                setNumber("CompAddGraphValue", m.bBase_Index == 0 ? double(c.dComp_Index)
                                                                  : double(c.dComp_Tkip));
                break;
            default:
                setText("CompAddGraphHeader", QString());
                setText("CompAddGraphValue", QString());
        }
        QString type;
        // Each flag adds its word followed by " ; ", the trailing separator included; a component
        // without flags gets an empty text.
        if (c.bComp_IntSt) type += lang("Внутр.стандарт\r\nInt.Standart") + QStringLiteral(" ; ");
        if (c.bComp_Reper) type += lang("Реперный\r\nReper") + QStringLiteral(" ; ");
        if (c.bComp_Main) type += lang("Основной\r\nMain") + QStringLiteral(" ; ");
        setText("CompType", type);
        std::uint8_t dets[10];
        for (int i = 0; i < 10; ++i) dets[i] = c.bComp_Det[i];
        setText("bComp_Det", naming_.list(dets, true));
        const int main = c.bComp_MainD;
        // A main detector number outside the module's detectors prints empty.
        setText("bComp_MainD",
                main < naming_.detectorsInModule ? naming_.name(main, true) : QString());
        setNumber("dComp_Molekula", c.dComp_Molekula);
        setNumber("dComp_Density", c.dComp_Density);
        setText("bSize_Density", lang(c.bSize_Density == 0 ? " г/см3\r\n g/sm3" : "кг/м3\r\nkg/m3"));
        setNumber("dComp_MassCoef", c.dComp_MassCoef);
        setNumber("dComp_PressPar", c.dComp_PressPar);
        setNumber("dMin_Concen", c.dMin_Concen);
        setNumber("dMax_Concen", c.dMax_Concen);
        // The density point is clamped to 0..20. Point 0 is shown as temperature -50 and number 1;
        // point 20 as temperature 50 and number 21.
        const int dp = std::clamp(counter_.DensityGasPoint, 0, 20);
        setNumber("dDensity_Gaz", c.dDensity_Gaz[dp]);
        setInteger("Density_GazTemp", dp * 5 - 50);
        setInteger("Density_GazNumber", dp + 1);
        setNumber("dComp_RelDensity20", c.dComp_RelDensity[0]);
        setNumber("dComp_RelDensity0", c.dComp_RelDensity[1]);
        setNumber("dDjoul_T20max", c.dDjoul_T20[0]);
        setNumber("dDjoul_T20maxcalor", c.dDjoul_T20[1]);
        setNumber("dDjoul_T20min", c.dDjoul_T20[2]);
        setNumber("dDjoul_T20mincalor", c.dDjoul_T20[3]);
        setNumber("dDjoul_T0max", c.dDjoul_T0[0]);
        setNumber("dDjoul_T0maxcalor", c.dDjoul_T0[1]);
        setNumber("dDjoul_T0min", c.dDjoul_T0[2]);
        setNumber("dDjoul_T0mincalor", c.dDjoul_T0[3]);
        setNumber("dSqrtB20", c.dSqrtB[0]);
        setNumber("dSqrtB0", c.dSqrtB[1]);
        QString groups;
        // The first five group references come from iGroup_Num, the next five from iGroup2_Num.
        // They are 1-based: zero and negatives are skipped, and a number past the loaded groups
        // adds an empty name, separator included.
        for (int i = 0; i < 10; ++i) {
            const std::int32_t n = i < 5 ? c.iGroup_Num[i] : c.iGroup2_Num[i - 5];
            if (n <= 0) continue;
            const QString name =
                n <= loadedGroups(chrom_)
                    ? FieldText(chrom_.methGROUPS[std::size_t(n - 1)].GroupInfo.szGroup_Name)
                    : QString();
            groups += name + QStringLiteral(" ; ");
        }
        setText("iGroup_Num", groups);
    }
    // Calibration.
    switch (m.bType_Calcul) {
        // Calculation types 1, 2 and 3 select dComp_CoefRelNor, dComp_CoefAdd and
        // dComp_CoefRelInt; any other type leaves the variable empty.
        case 1: setNumber("Comp_dComp_CoefAdd", g.dComp_CoefRelNor); break;
        case 2: setNumber("Comp_dComp_CoefAdd", g.dComp_CoefAdd); break;
        case 3: setNumber("Comp_dComp_CoefAdd", g.dComp_CoefRelInt); break;
        default: setText("Comp_dComp_CoefAdd", QString());
    }
    // Only types 1 and 3 have a constant coefficient; any other type sets a single space, where
    // the group version sets an empty text.
    if (m.bType_Calcul == 1)
        setNumber("ConstCoef", g.dComp_CoefConstNor);
    else if (m.bType_Calcul == 3)
        setNumber("ConstCoef", g.dComp_CoefConstInt);
    else
        setText("ConstCoef", QStringLiteral(" "));
    // The main detector and the base select the calibration slot; the component is passed as a
    // non-group row, so the "Comp_" names are used.
    gradVariables(
        m, g, cc.GradPointList, counter_.GradCompPoint, c.bComp_MainD, c.bComp_Base, false, job_,
        [this](const char* n, const QString& v) { setText(n, v); },
        [this](const char* n, long long v) { setInteger(n, v); });
}

void MethodReportContent::SetMethGroupVariables(Kind kind) {
    if (!active()) return;
    const int index = counter_.MethGroupNumber;
    if (index < 0 || index >= loadedGroups(chrom_)) return;
    const TYPE_METHOD& m = chrom_.method;
    const TChromGroup& cg = chrom_.methGROUPS[std::size_t(index)];
    const TYPE_GROUP& g = cg.GroupInfo;
    const TYPE_GROUP_GRAD& gg = cg.GradInfo;
    if (kind == Kind::Row) {
        setInteger("GroupNumber", index + 1);
        setText("szGroup_Name", FieldText(g.szGroup_Name));
        const GroupWindow w = GroupTimeWindow(chrom_, index, job_.fmt);
        setText("GroupTimeBeginEnd", w.text);
        setNumber("dGroup_TimeBeg", w.begin);
        setNumber("dGroup_TimeEnd", w.end);
        setNumber("dGroup_Tkip", g.dGroup_Tkip);
        setText("bGroup_Base", BaseText(m, g.bGroup_Base, job_.lang));
        std::uint8_t dets[10];
        for (int i = 0; i < 10; ++i) dets[i] = g.bGroup_Det[i];
        setText("bGroup_Det", naming_.list(dets, false));
        setNumber("dGroup_Molekula", g.dGroup_Molekula);
        setNumber("dGroup_Density", g.dGroup_Density);
        setText("bSize_Density", lang(g.bSize_Density == 0 ? " г/см3\r\n g/sm3" : "кг/м3\r\nkg/m3"));
        setNumber("dGroup_MassCoef", g.dGroup_MassCoef);
        setNumber("dGroup_PressPar", g.dGroup_PressPar);
        setNumber("dMin_Concen", g.dMin_Concen);
        setNumber("dMax_Concen", g.dMax_Concen);
        const int dp = std::clamp(counter_.DensityGasPoint, 0, 20);
        setNumber("dDensity_Gaz", g.dDensity_Gaz[dp]);
        setInteger("Density_GazTemp", dp * 5 - 50);
        setInteger("Density_GazNumber", dp + 1);
        setNumber("dGroup_RelDensity20", g.dGroup_RelDensity[0]);
        setNumber("dGroup_RelDensity0", g.dGroup_RelDensity[1]);
        setNumber("dDjoul_T20max", g.dDjoul_T20[0]);
        setNumber("dDjoul_T20maxcalor", g.dDjoul_T20[1]);
        setNumber("dDjoul_T20min", g.dDjoul_T20[2]);
        setNumber("dDjoul_T20mincalor", g.dDjoul_T20[3]);
        setNumber("dDjoul_T0max", g.dDjoul_T0[0]);
        setNumber("dDjoul_T0maxcalor", g.dDjoul_T0[1]);
        setNumber("dDjoul_T0min", g.dDjoul_T0[2]);
        setNumber("dDjoul_T0mincalor", g.dDjoul_T0[3]);
        setNumber("dSqrtB20", g.dSqrtB[0]);
        setNumber("dSqrtB0", g.dSqrtB[1]);
        setNumber("Comp_BenzinOctan", g.dGroup_Oktan);
        setNumber("Comp_BenzinOctanMot", g.dGroup_OktanM);
        setNumber("Comp_BenzinCetan", g.dGroup_Cetan);
    }
    double coef = 0;
    bool hasCoef = true;
    switch (m.bType_Calcul) {
        case 1: coef = gg.dGroup_CoefRelNor; break;
        case 2: coef = gg.dGroup_CoefAdd; break;
        case 3: coef = gg.dGroup_CoefRelInt; break;
        default: hasCoef = false;
    }
    // Group rows also write the coefficient to Comp_dComp_CoefAdd, so both names hold the group's
    // value.
    for (const char* n : {"Group_dGroup_CoefAdd", "Comp_dComp_CoefAdd"}) {
        if (hasCoef)
            setNumber(n, coef);
        else
            setText(n, QString());
    }
    if (m.bType_Calcul == 1)
        setNumber("ConstCoef", gg.dGroup_CoefConstNor);
    else if (m.bType_Calcul == 3)
        setNumber("ConstCoef", gg.dGroup_CoefConstInt);
    else
        setText("ConstCoef", QString());
    // The group's main detector and base select the slot; passing true selects the "Group_" names.
    gradVariables(
        m, gg, cg.GradPointList, counter_.GradCompPoint, g.bGroup_MainD, g.bGroup_Base, true,
        job_, [this](const char* n, const QString& v) { setText(n, v); },
        [this](const char* n, long long v) { setInteger(n, v); });
}

// ---------------------------------------------------------------------------------------------
// Row hooks
// ---------------------------------------------------------------------------------------------

void MethodReportContent::BeforePrint(engine::Object& o) {
    // Only these two header bands trigger anything; the row switches are set before the picture,
    // and every other object is ignored.
    if (o.name == u"MethodCompHeaderMasterData") {
        SetMethCompRowVisibles();
        SetCompGradPicture();
    } else if (o.name == u"MethodGroupHeaderMasterData") {
        SetMethGroupRowVisibles();
        SetGroupGradPicture();
    }
}

void MethodReportContent::SetMethCompRowVisibles() {
    if (!active()) return;
    const int index = counter_.MethCompNumber;
    if (index < 0 || index >= loadedComps(chrom_)) return;
    for (const SwitchValue& v :
         CompRowVisibles(chrom_.method, print_, chrom_.methCOMPS[std::size_t(index)]))
        setSwitch(v.name, v.on);
}

void MethodReportContent::SetMethGroupRowVisibles() {
    if (!active()) return;
    const int index = counter_.MethGroupNumber;
    if (index < 0 || index >= loadedGroups(chrom_)) return;
    for (const SwitchValue& v :
         GroupRowVisibles(chrom_.method, print_, chrom_.methGROUPS[std::size_t(index)]))
        setSwitch(v.name, v.on);
}

namespace {

// Gathers what GradPictureIndex needs to pick a picture for a row. A null list counts as size 0,
// so no picture is decoded.
template <class Row>
GradPictureInput pictureInput(const TYPE_METHOD& m, const Row& row, int d, int index,
                              const std::vector<QImage>* list, bool object, bool wanted) {
    GradPictureInput in;
    in.pictureObject = object;
    in.graphsWanted = wanted;
    in.row = index;
    in.listSize = list ? int(list->size()) : 0;
    in.pictureDecoded = index >= 0 && index < in.listSize && !(*list)[std::size_t(index)].isNull();
    in.detectorCalibrated = d >= 0 && d < 10 && row.GradInfo.bFlag_Grad[d] != 0;
    // True when any point has bFlag_Out zero; a row without points stays false.
    for (const auto& p : row.GradPointList) in.somePointInUse = in.somePointInUse || !p.bFlag_Out;
    in.functionUsable = FunctionUsable(m, row.GradInfo.bGrad_Func);
    return in;
}

}  // namespace

void MethodReportContent::SetCompGradPicture() {
    if (!active()) return;
    // The switch is cleared first, so a row that gets no picture does not keep the previous row's
    // graph.
    setSwitch("MethodGradGraph", false);
    const int index = counter_.MethCompNumber;
    if (index < 0 || index >= loadedComps(chrom_)) return;
    engine::Object* o = report_.findObject(QStringLiteral("CompGradPicture"));
    engine::Picture* pic = o ? o->asPicture() : nullptr;
    const TChromComp& c = chrom_.methCOMPS[std::size_t(index)];
    const int k = GradPictureIndex(pictureInput(chrom_.method, c, c.CompInfo.bComp_MainD, index,
                                                pictures_.comps, pic != nullptr,
                                                print_.Grad.GradGraf));
    // A negative index means no picture for this row, and the switch stays off.
    if (k < 0) return;
    // shown_ holds a copy of the list's image for the picture object; assigning it releases the
    // previous row's image.
    shown_ = std::make_shared<const QImage>((*pictures_.comps)[std::size_t(k)]);
    pic->setImage(shown_);
    setSwitch("MethodGradGraph", true);
}

void MethodReportContent::SetGroupGradPicture() {
    if (!active()) return;
    // Same order as for components: clear the switch, pick the picture, set it, then turn the
    // switch on.
    setSwitch("MethodGradGraph", false);
    const int index = counter_.MethGroupNumber;
    if (index < 0 || index >= loadedGroups(chrom_)) return;
    engine::Object* o = report_.findObject(QStringLiteral("GroupGradPicture"));
    engine::Picture* pic = o ? o->asPicture() : nullptr;
    const TChromGroup& g = chrom_.methGROUPS[std::size_t(index)];
    const int k = GradPictureIndex(pictureInput(chrom_.method, g, g.GroupInfo.bGroup_MainD, index,
                                                pictures_.groups, pic != nullptr,
                                                print_.Grad.GradGraf));
    if (k < 0) return;
    shown_ = std::make_shared<const QImage>((*pictures_.groups)[std::size_t(k)]);
    pic->setImage(shown_);
    setSwitch("MethodGradGraph", true);
}

}  // namespace tiberlan::reports
