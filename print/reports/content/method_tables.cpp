// Method parameter tables: programs, detector processing parameters, events, Deans valve,
// density and fugacity.
#include <optional>

#include "engine/Model.h"
#include "engine/Report.h"
#include "records/numfmt.h"
#include "records/shapes.h"
#include "reports/content/content_internal.h"

namespace tiberlan::reports {

using namespace detail;

namespace {

// Upper bounds on the stored counts. kMaxEvents clamps the event count and bounds eventRow.
// kMaxInverts does the same for inversion rows. kMaxSwitches caps the valve dataset and bounds
// denseRow, so the two limits cannot disagree.
constexpr int kMaxEvents = 50, kMaxInverts = 10, kMaxSwitches = 32;

// Copies a step field by field into a report row, in the order temperature, time, rate.
ProgramRow rowOf(const records::TempStep& s) {
    return {s.temp, s.time, s.rate};
}

// A row counts as empty only when all three values are zero. ColumnProgram2 treats the first empty
// row as the end of the program.
bool zero(const ProgramRow& r) {
    return r.temp == 0 && r.time == 0 && r.rate == 0;
}

}  // namespace

// For device type 11 the program always has six rows, with no trimming at zero rows. The first
// four rows come from the arrays. The fifth pairs dContr_TempC[4] with separate time and rate
// fields. The sixth holds only a final temperature, with zero time and rate.
std::vector<ProgramRow> ColumnProgram1(const TYPE_METHOD& m) {
    std::vector<ProgramRow> rows;
    if (m.bType_Device == 11) {
        for (int r = 0; r < 4; ++r)
            rows.push_back({double(m.dContr_TempC[r]), double(m.dContr_TempT[r]),
                            double(m.dContr_TempS[r])});
        rows.push_back(
            {double(m.dContr_TempC[4]), double(m.dContrVesk_TempT5), double(m.dContrVesk_TempS5)});
        rows.push_back({double(m.dContrVesk_TempC5), 0, 0});
        return rows;
    }
    // Other devices stop at the first missing or all-zero step. A zero step in the middle
    // therefore hides every later step.
    for (int r = 0; r < records::kColumnProgramRows; ++r) {
        const std::optional<records::TempStep> step = records::columnProgramRow(m, r);
        if (!step || step->isZero()) break;
        rows.push_back(rowOf(*step));
    }
    return rows;
}

// Gives at most five rows, and the fifth carries only a temperature. The first all-zero row ends
// the list: if row 2 is all zero, only rows 0 and 1 are returned. The fifth row stops the list
// whenever its temperature is zero.
std::vector<ProgramRow> ColumnProgram2(const TYPE_METHOD& m) {
    std::vector<ProgramRow> rows;
    for (int r = 0; r < 5; ++r) {
        const ProgramRow row =
            r < 4 ? ProgramRow{double(m.dContr_Temp2C[r]), double(m.dContr_Temp2T[r]),
                               double(m.dContr_Temp2S[r])}
                  : ProgramRow{double(m.dContr_Temp2C[4]), 0, 0};
        if (zero(row)) break;
        rows.push_back(row);
    }
    return rows;
}

// Maps an integration event code to one of 20 two-line names. LangLine picks the line for the
// language.
QString IntegrationEventName(int code, int lang) {
    static const char* names[20] = {
        "Ширина пика, сек\r\nPeak width, sec",
        "Запретить разметку пиков\r\nPeaks marking disable",
        "Разрешить разметку пиков\r\nPeaks marking enable",
        "Запретить убирать отрицат. пики\r\nNegative peaks remove disable",
        "Разрешить убирать отрицат. пики\r\nNegative peaks remove enable",
        "Запретить обработку отрицат. пиков\r\nProcessing of negative peaks disable",
        "Разрешить обработку отрицат. пиков\r\nProcessing of negative peaks enable",
        "Отключить базовую линию по долинам\r\nBaseline on valleys disable",
        "Включить базовую линию по долинам\r\nBaseline on valleys enable",
        "Задержка обработки, мин\r\nDelay of processing,min",
        "Наездник\r\nRider",
        "Минимальная высота,мВ\r\nMinimal height,mВ",
        "Минимальная площадь,мВ*Мин\r\nMinimal area,mv*min",
        "Порог обнаружения пика\r\nThreshold detection of peal",
        "Ширина плато базовой линии\r\nWidth of baseline plato",
        "Включить режим одного пика\r\nMode of the one peak enable",
        "Выключить режим одного пика\r\nMode of the one peak disable",
        "Установить базовую линию\r\nChange baseline",
        "Начало программирования Тк\r\nStart of programming Tk",
        "Конец программирования Тк\r\nEnd of programming Tk"};
    // Codes below 0 or from 20 upward give an empty string instead of indexing past the table.
    return code >= 0 && code < 20 ? LangLine(names[code], lang) : QString();
}

// Keeps the chromatogram module, print settings, report and job that every row callback reads.
MethodParamTables::MethodParamTables(const TChromModule& chrom, const INFORM_PRINT& pi,
                                     engine::Report& report, const ChromJob& job)
    : chrom_(chrom), pi_(pi), report_(report), job_(job) {}

// Turns detRow_, the detector table row last set by detectorRow, into the method's detector slot
// through Main. The result is -1 when the row lies outside the clamped detector count or Main lies
// outside 0..9. Callers use -1 to skip all per-detector arrays.
int MethodParamTables::CurrentMethodDetector() const {
    const int n = std::clamp(chrom_.DetectorsCount, 0, 10);
    if (detRow_ < 0 || detRow_ >= n) return -1;
    const int d = chrom_.Detectors[std::size_t(detRow_)].Main;
    return d >= 0 && d < 10 ? d : -1;
}

// Reads the Works flag of the current detector row. It is false when detRow_ is out of range.
bool MethodParamTables::CurrentDetectorInUse() const {
    const int n = std::clamp(chrom_.DetectorsCount, 0, 10);
    return detRow_ >= 0 && detRow_ < n && chrom_.Detectors[std::size_t(detRow_)].Works;
}

// The stored count is clamped to 0..50: a stored 73 shows 50 rows and -2 shows none. It is also 0
// when there is no valid detector.
int MethodParamTables::CurrentEventCount() const {
    const int d = CurrentMethodDetector();
    if (d < 0) return 0;
    const std::int32_t n = chrom_.method.iProc_NumEvent[d];
    return std::clamp<int>(n, 0, kMaxEvents);
}

// Returns default switches when there is no valid detector. Otherwise each filter flag and the
// automatic rider flag is true when its byte is nonzero.
MethodParamTables::DetectorSwitches MethodParamTables::CurrentSwitches() const {
    DetectorSwitches s;
    const int d = CurrentMethodDetector();
    if (d < 0) return s;
    const TYPE_METHOD& m = chrom_.method;
    s.out = m.bFlag_FiltrOut[d] != 0;
    s.median = m.bFlag_FiltrMed[d] != 0;
    s.mid = m.bFlag_FiltrMid[d] != 0;
    s.pol = m.bFlag_FiltrPol[d] != 0;
    s.riderAuto = m.bPeak_RiderAuto[d] != 0;
    return s;
}

// Must run before the report navigates. prog1_ and prog2_ are built first because their sizes set
// the temperature dataset row counts, and tempRow and pressRow2 read them later.
void MethodParamTables::RegisterDatasets() {
    const TYPE_METHOD& m = chrom_.method;
    prog1_ = ColumnProgram1(m);
    prog2_ = ColumnProgram2(m);
    // Registers one dataset and routes its navigation to a row callback, which receives the
    // current record number.
    auto reg = [&](const char* name, int rows, std::function<void(int)> row) {
        engine::UserDataset& ds = report_.registerDataset(QString::fromUtf8(name), rows);
        // First, next and prior share one handler. In design mode no values are filled in.
        ds.onFirst = ds.onNext = ds.onPrior = [this, row](engine::UserDataset& d) {
            if (!job_.designMode) row(d.recNo());
        };
        return &ds;
    };
    reg("Таблица программирования температуры 1_TempProgrDataSet1", int(prog1_.size()),
        [this](int r) { tempRow(1, r); });
    reg("Таблица программирования температуры 2_TempProgrDataSet2", int(prog2_.size()),
        [this](int r) { tempRow(2, r); });
    reg(ds::PressProgrColumn1DataSet, PressureProgramRows(m), [this](int r) { pressRow1(r); });
    // Always two rows: pressRow2 handles only rows 0 and 1.
    reg("Изобары давления колонки 2_PressProgrColumn2DataSet", 2, [this](int r) { pressRow2(r); });
    // Registered empty. detectorRow resizes this dataset and the inversion one to the current
    // detector's counts.
    reg("События интегрирования_IntegerEventDataset", 0, [this](int r) { eventRow(r); });
    reg("События инверсии_InverseEventDataSet", 0, [this](int r) { invertRow(r); });
    reg("Детектора метода_MethDetectorDataset", std::clamp(chrom_.DetectorsCount, 0, 10),
        [this](int r) { detectorRow(r); });
    // Capped at kMaxSwitches so the row count matches the bound checked in denseRow.
    const int switches = std::min<int>(m.bNumPos_DenseSwitch, kMaxSwitches);
    reg("Клапан Динса-Переключения", switches, [this](int r) { denseRow(r); });
    reg("Метод-плотность для сжиженного газа_MethodCompGroupPlotnist", 21,
        [this](int r) { densityRow(r); });
    reg("Метод-фугитивность для сжиженного газа_MethodCompGroupFugitiv", 8,
        [this](int r) { fugacityRow(r); });
    // The initial valve position shows also when there are no switchings.
    report_.setText(QStringLiteral("SourceDenseClapanState"),
                    LangLine("Положение \r\nState", job_.lang) +
                        (m.bPos_DenseSwitch % 2 ? QStringLiteral("2") : QStringLiteral("1")));
}

// A `which` of 1 selects prog1_; any other value selects prog2_. An out-of-range row returns
// early, so the fields keep the previous row's values.
void MethodParamTables::tempRow(int which, int row) {
    const std::vector<ProgramRow>& p = which == 1 ? prog1_ : prog2_;
    if (row < 0 || row >= int(p.size())) return;
    const ProgramRow& r = p[std::size_t(row)];
    report_.setText(QStringLiteral("PrgrColumnTemp"), NumberText(r.temp, job_.fmt));
    report_.setText(QStringLiteral("PrgrColumnTime"), NumberText(r.time, job_.fmt));
    report_.setText(QStringLiteral("PrgrColumnSpeed"), NumberText(r.rate, job_.fmt));
}

// Pressure and rate are scaled by the factor PressureFactor gives for the device type. Time is
// printed unscaled.
void MethodParamTables::pressRow1(int row) {
    if (row < 0 || row >= 10) return;
    const TYPE_METHOD& m = chrom_.method;
    const double f = PressureFactor(pi_, m.bType_Device);
    report_.setText(QStringLiteral("PrgrPressPressure1"),
                    PressureText(m.dContr_PressC[row], f, job_.fmt));
    report_.setText(QStringLiteral("PrgrPressTime1"), NumberText(m.dContr_PressT[row], job_.fmt));
    report_.setText(QStringLiteral("PrgrPressSpeed1"),
                    PressureText(m.dContr_PressS[row], f, job_.fmt));
}

void MethodParamTables::pressRow2(int row) {
    // This table shows column-1 program rows too.
    if (row < 0 || row > 1) return;
    const TYPE_METHOD& m = chrom_.method;
    const FormatSettings& fmt = job_.fmt;
    const QString dash = QStringLiteral("-");
    auto set = [&](const char* name, const QString& v) {
        report_.setText(QString::fromUtf8(name), v);
    };
    auto n = [&](double v) { return NumberText(v, fmt); };
    // Rows past the end of program 1 print zeros in the column fields.
    if (row < int(prog1_.size())) {
        set("PrgrColumnTemp", n(prog1_[std::size_t(row)].temp));
        set("PrgrColumnTime", n(prog1_[std::size_t(row)].time));
        set("PrgrColumnSpeed", n(prog1_[std::size_t(row)].rate));
    } else {
        set("PrgrColumnTemp", n(0));
        set("PrgrColumnTime", n(0));
        set("PrgrColumnSpeed", n(0));
    }
    set("PrgrIspTemp", n(row == 0 ? double(m.dContr_TempI1_1) : double(m.dContr_TempI1_2)));
    // Device type 11 has one injector. Its time reads "0" on row 0 and dContr_TimeI1 on row 1. The
    // second-injector fields are not set for this device.
    if (m.bType_Device == 11) {
        set("PrgrIspTime", row == 0 ? QStringLiteral("0") : n(m.dContr_TimeI1));
        set("PrgrIspSpeed", row == 0 ? n(m.dContr_SpeedI1) : dash);
    } else {
        set("PrgrIspTime", row == 0 ? n(m.dContr_TimeI1) : dash);
        set("PrgrIspSpeed", row == 0 ? n(m.dContr_SpeedI1) : dash);
        set("PrgrIspTemp2", n(row == 0 ? double(m.dContr_TempI2_1) : double(m.dContr_TempI2_2)));
        set("PrgrIspTime2", row == 0 ? n(m.dContr_TimeI2) : dash);
        set("PrgrIspSpeed2", row == 0 ? n(m.dContr_SpeedI2) : dash);
    }
    // Column 2 pressure and rate use the same device-dependent scaling as pressRow1.
    const double f = PressureFactor(pi_, m.bType_Device);
    set("PrgrPressPressure2",
        PressureText(row == 0 ? double(m.dContr_PressC2_1) : double(m.dContr_PressC2_2), f, fmt));
    set("PrgrPressTime2", row == 0 ? n(m.dContr_PressT2) : dash);
    // Row 1's rate is set as the integer 0, while its time shows a dash.
    if (row == 0)
        set("PrgrPressSpeed2", PressureText(m.dContr_PressS2, f, fmt));
    else
        report_.setInteger(QStringLiteral("PrgrPressSpeed2"), 0);
}

// detRow_ is set first because CurrentMethodDetector, CurrentEventCount, CurrentSwitches, eventRow
// and invertRow all read it. The event and inversion datasets are then resized to this detector's
// counts and rewound, so their rows follow the detector row.
void MethodParamTables::detectorRow(int row) {
    detRow_ = row;
    const int d = CurrentMethodDetector();
    const TYPE_METHOD& m = chrom_.method;
    // Event rows of this detector, bounded by what the method holds.
    const int events = CurrentEventCount();
    // A row without a method detector has no inversions, and the stored count is clamped to 0..10.
    const std::int32_t storedInverts = d < 0 ? 0 : std::int32_t(m.iProc_NumInvert[d]);
    const int inverts = std::clamp<int>(storedInverts, 0, kMaxInverts);
    if (auto* e = report_.dataset(QStringLiteral("События интегрирования_IntegerEventDataset"))) {
        e->setRangeEndCount(events);
        e->first();
    }
    if (auto* e = report_.dataset(QStringLiteral("События инверсии_InverseEventDataSet"))) {
        e->setRangeEndCount(inverts);
        e->first();
    }
    // The optional hook gets this detector's filter and rider switches, or defaults when there is
    // no detector.
    if (OnDetectorRow) OnDetectorRow(CurrentSwitches());
    const int n = std::clamp(chrom_.DetectorsCount, 0, 10);
    report_.setText(
        QStringLiteral("DetectorName"),
        row >= 0 && row < n
            ? LiteralShown(QString::fromStdString(chrom_.Detectors[std::size_t(row)].Name))
            : QString());
    // The detector name is set before this check. Without a method detector the numeric fields
    // below keep the previous detector's values.
    if (d < 0) return;
    const FormatSettings& fmt = job_.fmt;
    auto num = [&](const char* name, double v) {
        report_.setText(QString::fromUtf8(name), NumberText(v, fmt));
    };
    auto yes = [&](const char* name, bool v) {
        report_.setText(QString::fromUtf8(name), YesNoText(v, job_.lang));
    };
    // Peak widths are stored in pairs per detector: detector 3 reads start at index 6 and end at
    // index 7.
    num("dPeak_WidthStart", m.dPeak_Width[2 * d]);
    num("dPeak_WidthEnd", m.dPeak_Width[2 * d + 1]);
    num("dProc_ThresH", m.dProc_ThresH[d]);
    num("dProc_ThresS", m.dProc_ThresS[d]);
    num("dProc_Rider", m.dProc_Rider[d]);
    num("dProc_TimeNoProc", m.dProc_TimeNoProc[d]);
    yes("bPeak_Minus", m.bPeak_Minus[d]);
    yes("bPeak_CorrectGas", m.bPeak_CorrectGas[d]);
    yes("bFlag_NoSpike", m.bFlag_NoSpike[d]);
    yes("bPeak_MinusChrom", m.bPeak_MinusChrom[d]);
    yes("bPeak_Up", m.bPeak_Up[d]);
    yes("bBase_Dol", m.bBase_Dol[d]);
    report_.setInteger(QStringLiteral("iFiltr_WidthOut"), m.iFiltr_WidthOut[d]);
    report_.setInteger(QStringLiteral("iFiltr_WidthMed"), m.iFiltr_WidthMed[d]);
    report_.setInteger(QStringLiteral("iFiltr_WidthMid"), m.iFiltr_WidthMid[d]);
    report_.setInteger(QStringLiteral("iFiltr_WidthPol"), m.iFiltr_WidthPol[d]);
}

// Events of all detectors share arrays interleaved by detector, at index 10 * row + d. Row 2 of
// detector 3 reads index 23. The printed event number is 1-based.
void MethodParamTables::eventRow(int row) {
    const int d = CurrentMethodDetector();
    if (d < 0 || row < 0 || row >= kMaxEvents) return;
    const TYPE_METHOD& m = chrom_.method;
    const int at = 10 * row + d;
    report_.setInteger(QStringLiteral("IntEventNumber"), row + 1);
    report_.setText(QStringLiteral("bProc_TypeEvent"),
                    IntegrationEventName(m.bProc_TypeEvent[at], job_.lang));
    report_.setText(QStringLiteral("dProc_TimeEvent"), NumberText(m.dProc_TimeEvent[at], job_.fmt));
    report_.setText(QStringLiteral("dProc_ValueEvent"),
                    NumberText(m.dProc_ValueEvent[at], job_.fmt));
}

// Uses the same interleaved layout as eventRow. Type 0 prints an inversion start, type 1 an
// inversion end, and any other code prints nothing.
void MethodParamTables::invertRow(int row) {
    const int d = CurrentMethodDetector();
    if (d < 0 || row < 0 || row >= kMaxInverts) return;
    const TYPE_METHOD& m = chrom_.method;
    const int at = 10 * row + d;
    const int code = m.bProc_TypeInvert[at];
    report_.setInteger(QStringLiteral("InverseEventNumber"), row + 1);
    report_.setText(QStringLiteral("bProc_TypeInvert"),
                    code == 0 ? LangLine("Начало инвертирования\r\nInverse start", job_.lang)
                    : code == 1 ? LangLine("Конец инвертирования\r\nInverse end", job_.lang)
                                : QString());
    report_.setText(QStringLiteral("dProc_TimeInvert"),
                    NumberText(m.dProc_TimeInvert[at], job_.fmt));
}

// Time is formatted with formatFixed using 2 and 2 and the job's decimal separator.
void MethodParamTables::denseRow(int row) {
    if (row < 0 || row >= kMaxSwitches) return;
    const TYPE_METHOD& m = chrom_.method;
    report_.setText(QStringLiteral("DenseClapanTime"),
                    QString::fromStdString(
                        records::formatFixed(m.dTime_DenseSwitch[row], 2, 2, job_.fmt.decimalSep)));
    // The shown position alternates between switchings: odd parity prints "1" and even prints "2".
    // For example, with 3 switchings and initial position 0, row 0 gives parity 3 and prints "1",
    // and row 1 gives 4 and prints "2".
    const int parity = int(m.bNumPos_DenseSwitch) + int(m.bPos_DenseSwitch) + row;
    report_.setText(QStringLiteral("DenseClapanState"),
                    LangLine("Положение \r\nState", job_.lang) +
                        (parity % 2 ? QStringLiteral("1") : QStringLiteral("2")));
    report_.setText(QStringLiteral("szDenseComment"),
                    LiteralShown(slotText(m.szDenseComment, row, 51)));
}

// FugitivGroup chooses the current group's density table over the current component's. An invalid
// group or component index returns without setting either field.
void MethodParamTables::densityRow(int row) {
    if (row < 0 || row >= 21) return;
    double v = 0;
    if (FugitivGroup) {
        if (!validGroup(chrom_, CurrentGroup)) return;
        v = chrom_.methGROUPS[std::size_t(CurrentGroup)].GroupInfo.dDensity_Gaz[row];
    } else {
        if (!validComp(chrom_, CurrentComp)) return;
        v = chrom_.methCOMPS[std::size_t(CurrentComp)].CompInfo.dDensity_Gaz[row];
    }
    report_.setNumber(QStringLiteral("Plotnost1"), v);
    // The temperature of the row: -50 .. 50 degrees in steps of 5.
    report_.setInteger(QStringLiteral("PlotnostTemp"), row * 5 - 50);
}

void MethodParamTables::fugacityRow(int row) {
    // Each dataset sets only its own variables, from its own row.
    static constexpr double grid[8] = {0.05, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
    if (row < 0 || row >= 8) return;
    double f[4];
    if (FugitivGroup) {
        if (!validGroup(chrom_, CurrentGroup)) return;
        const TYPE_GROUP& g = chrom_.methGROUPS[std::size_t(CurrentGroup)].GroupInfo;
        // dFug_Gaz holds four blocks of 8 values, one block per printed column, at index 8 * k +
        // row. Row 3 of the third block reads index 19.
        for (int k = 0; k < 4; ++k) f[k] = g.dFug_Gaz[8 * k + row];
    } else {
        if (!validComp(chrom_, CurrentComp)) return;
        const TYPE_COMP& c = chrom_.methCOMPS[std::size_t(CurrentComp)].CompInfo;
        for (int k = 0; k < 4; ++k) f[k] = c.dFug_Gaz[8 * k + row];
    }
    // The grid value and the four block values fill five fixed fields. Fugitiv45 through
    // Fugitiv-40 take blocks 0 to 3 in that order.
    report_.setNumber(QStringLiteral("Fugitiv1"), grid[row]);
    report_.setNumber(QStringLiteral("Fugitiv45"), f[0]);
    report_.setNumber(QStringLiteral("Fugitiv-20"), f[1]);
    report_.setNumber(QStringLiteral("Fugitiv-35"), f[2]);
    report_.setNumber(QStringLiteral("Fugitiv-40"), f[3]);
}

}  // namespace tiberlan::reports
