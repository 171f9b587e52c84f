// The demo method shared by the method and chromatogram jobs.
#include "jobs/demo_method.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "records/text.h"

namespace host::jobs {

namespace {

using tiberlan::records::setAnsiText;

struct GroupSpec {
    const char* name;
    double begin, end;  // window, min
    int detector;
};
constexpr std::array<GroupSpec, 5> kGroups{{{"Неуглеводородные газы", 0.5, 1.75, 1},
                                            {"Углеводороды C1-C2", 1.75, 3.2, 0},
                                            {"Углеводороды C3-C4", 3.2, 7.1, 0},
                                            {"Углеводороды C5-C6", 7.1, 12.0, 0},
                                            {"Углеводороды C6+", 12.0, 19.0, 0}}};

// One step of the packed column program beyond the fifth: temperature, hold time, rate.
void programStep(std::uint8_t* steps, int index, double temp, double time, double rate) {
    const double v[3] = {temp, time, rate};
    std::memcpy(steps + sizeof v * static_cast<std::size_t>(index), v, sizeof v);
}

// Concentration (% mol) per mV*min of peak area: a flame-ionisation detector answers a
// hydrocarbon about twice as strongly as the thermal-conductivity detector a permanent gas.
double responseSlope(Random& rnd, int detector) {
    return rnd.between(1.5, 3.0) * (detector == 1 ? 2 : 1);
}

// Calibration of one row on detector d: a line through zero measured at `points` levels (each
// level twice the last), its coefficients, scatter and correlation as the workstation's fit
// leaves them.
template <class Grad, class Point>
void calibrate(Grad& grad, std::vector<Point>& list, int d, double slope, int points, Random& rnd,
               int calcType) {
    grad.iNum_PointAll = points;
    grad.bGrad_Func = calcType == 2 ? 1 : 0;
    grad.bSize_Grad_Stand = 11;  // % mol.
    grad.bFlag_Grad[d] = 1;
    list.assign(static_cast<std::size_t>(points), {});
    for (int i = 0; i < points; ++i) {
        Point& p = list[static_cast<std::size_t>(i)];
        p.dGrad_Conc = 0.25 * std::pow(2.0, i);
        p.dGrad_RespS[d] = p.dGrad_Conc / slope * rnd.between(0.985, 1.015);
        p.dGrad_RespH[d] = p.dGrad_RespS[d] / 18;
        p.dGrad_Volume = 1;
        p.dGrad_Error[d] = rnd.between(0.2, 1.8);
        p.bFlag_Out = i == points - 1 && points > 3 && rnd.uniform() < 0.2 ? 1 : 0;
        setAnsiText(p.szName_Chrom, "CAL-" + std::to_string(i + 1) + ".chr");
        setAnsiText(p.szDate, "12.10.26");
        setAnsiText(p.szTime, "1" + std::to_string(i) + ":15:00");
    }
    grad.dGrad_K0[2 * d] = rnd.between(-2e-3, 2e-3);
    grad.dGrad_K1[2 * d] = slope;
    grad.dGrad_SKO[2 * d] = rnd.between(0.3, 1.6);
    grad.dGrad_KCor[2 * d] = rnd.between(0.9990, 0.99995);
}

// One picture: the calibration points of detector d (response against concentration) and the
// fitted line through them.
template <class Item>
Bytes calibrationPicture(const Item& item, int d) {
    std::vector<std::pair<double, double>> pts;
    // Packed records: values are copied out, never bound to references.
    for (const auto& p : item.GradPointList)
        pts.emplace_back(double(p.dGrad_RespS[d]), double(p.dGrad_Conc));
    if (pts.empty()) pts = {{0, 0}, {1, 1}};
    double maxX = 0;
    for (const auto& pt : pts) maxX = std::max(maxX, pt.first);
    const double k1 = item.GradInfo.dGrad_K1[2 * d], k0 = item.GradInfo.dGrad_K0[2 * d];
    const std::vector<std::pair<double, double>> line = {{0, k0}, {maxX, k0 + k1 * maxX}};
    return plotBitmap(360, 220, {line, pts});
}

}  // namespace

const std::vector<DemoComponent>& demoComponents() {
    static const std::vector<DemoComponent> comps{
        {"Водород", 0.62, 1, 1, 2.016, -252.9},
        {"Кислород", 0.78, 1, 1, 31.999, -183.0},
        {"Азот", 0.91, 1, 1, 28.013, -195.8},
        {"Оксид углерода", 1.12, 1, 1, 28.010, -191.5},
        {"Диоксид углерода", 1.64, 1, 1, 44.010, -78.5},
        {"Метан", 1.86, 0, 2, 16.043, -161.5},
        {"Этан", 2.41, 0, 2, 30.069, -88.6},
        {"Этилен", 2.73, 0, 2, 28.054, -103.7},
        {"Пропан", 3.58, 0, 3, 44.096, -42.1},
        {"Пропилен", 3.92, 0, 3, 42.080, -47.6},
        {"изо-Бутан", 4.85, 0, 3, 58.122, -11.7},
        {"н-Бутан", 5.31, 0, 3, 58.122, -0.5},
        {"Бутен-1", 5.74, 0, 3, 56.106, -6.3},
        {"изо-Бутилен", 5.92, 0, 3, 56.106, -6.9},
        {"транс-Бутен-2", 6.18, 0, 3, 56.106, 0.9},
        {"цис-Бутен-2", 6.47, 0, 3, 56.106, 3.7},
        {"Бутадиен-1,3", 6.89, 0, 3, 54.090, -4.4},
        {"нео-Пентан", 7.25, 0, 4, 72.149, 9.5},
        {"изо-Пентан", 8.12, 0, 4, 72.149, 27.8},
        {"н-Пентан", 8.64, 0, 4, 72.149, 36.1},
        {"Пентен-1", 9.08, 0, 4, 70.133, 30.0},
        {"2-Метилпентан", 10.21, 0, 4, 86.175, 60.3},
        {"3-Метилпентан", 10.66, 0, 4, 86.175, 63.3},
        {"н-Гексан", 11.35, 0, 4, 86.175, 68.7},
        {"Бензол", 12.48, 0, 5, 78.112, 80.1},
        {"н-Гептан", 13.62, 0, 5, 100.202, 98.4},
        {"Толуол", 14.87, 0, 5, 92.138, 110.6},
        {"н-Октан", 15.93, 0, 5, 114.229, 125.7},
        {"Этилбензол", 16.88, 0, 5, 106.165, 136.2},
        {"н-Нонан", 17.94, 0, 5, 128.255, 150.8},
    };
    return comps;
}

void applyDemoMethod(TChromModule& m, std::uint64_t seed) {
    Random rnd(seed);
    TYPE_METHOD& mt = m.method;
    setAnsiText(mt.szName, "Газ нефтепереработки. Компонентный состав");
    setAnsiText(mt.szComment, "Градуировка по поверочным газовым смесям; ведущий детектор ПИД");
    mt.bType_Calcul = 2;  // external standard
    mt.bType_CalculAdd = 0;
    mt.bIdent_Type = 0;
    // A chromatograph with FID and TCD, both working and printed.
    mt.bType_Device = 0;
    mt.bType_MultiDet = 2;
    for (int d = 0; d < 10; ++d) {
        mt.bWork_Dets[d] = d < 2 ? 1 : 0;
        mt.bPrint_Det[d] = d < 2 ? 1 : 0;
        mt.bMet_ModDet[d] = static_cast<std::uint8_t>(d);
    }
    for (int d = 0; d < 2; ++d) {
        mt.dPeak_Width[2 * d] = d == 0 ? 2.5 : 4;
        mt.dPeak_Width[2 * d + 1] = d == 0 ? 6 : 8;
        mt.dProc_ThresH[d] = d == 0 ? 0.05 : 0.2;
        mt.dProc_ThresS[d] = d == 0 ? 0.01 : 0.05;
        mt.bPeak_Up[d] = 1;
        mt.bBase_Dol[d] = d == 0 ? 1 : 0;
    }
    mt.bFlag_FiltrMed[1] = 1;
    mt.iFiltr_WidthMed[1] = 5;
    // Control: detector, injector and flows as a refinery-gas method runs them.
    mt.dContr_TempD = 250;
    mt.dContr_TempI = 200;
    mt.bSpr_IDTP1 = 100;  // TCD current, mA
    mt.dContr_Gaz[0] = 30;
    mt.dContr_Gaz[1] = 25;
    mt.dContr_Gaz[2] = 20;
    mt.dContr_Air = 300;
    mt.dContr_Hyd = 30;
    mt.bSize_Conc = 13;  // % mol.
    mt.dSplit_Time = 30;
    mt.dSplit_Gaz[0] = 50;
    mt.dSplit_Gaz[1] = 40;
    mt.dSplit_Gaz[2] = 40;
    mt.dEcon_Gaz[0] = 10;
    mt.dEcon_Gaz[1] = 10;
    mt.dEcon_Gaz[2] = 8;
    mt.dBlow_Time = 10;
    mt.dBlow_Temp = 220;
    mt.dBlow_Press1 = 1.5;
    mt.dBlow_Gaz[0] = 60;
    mt.dBlow_Gaz[1] = 50;
    mt.dBlow_Gaz[2] = 40;
    // A switching valve sends the permanent gases to the TCD column and back.
    mt.iFlag_Sampler |= 1 << 4;
    mt.bFlag_KranSwitch1 = 1;
    mt.dKran_Time1_1 = 0.4;
    mt.dKran_Time1_2 = 1.7;
    mt.bKran_TypeTime = 0;  // minutes
    setAnsiText(mt.szName_UserConc, "Сумма бутенов");
    setAnsiText(mt.szUser_Formula, "C13+C14+C15+C16");
    // Column program: 40 C for 3 min, then five ramps to 200 C.
    mt.bProg_TCol = 1;
    const double program[][3] = {{40, 3, 8}, {60, 2, 10}, {90, 1, 12}, {120, 0, 15}};
    for (int r = 0; r < 4; ++r) {
        mt.dContr_TempC[r] = program[r][0];
        mt.dContr_TempT[r] = program[r][1];
        mt.dContr_TempS[r] = program[r][2];
    }
    programStep(mt.stTCol6_20, 0, 160, 2, 20);
    programStep(mt.stTCol6_20, 1, 200, 5, 0);
    // Column 1 pressure: 1.2 atm for 4 min, then 0.1 atm/min to 2.0 atm.
    mt.bFlag_Press1 = 1;
    mt.dContr_PressC[0] = 1.2;
    mt.dContr_PressT[0] = 4;
    mt.dContr_PressS[0] = 0.1;
    mt.dContr_PressC[1] = 2.0;
    mt.dContr_PressT[1] = 6;
    // Integration events: on FID marking starts after the permanent gases; on TCD it ends
    // after carbon dioxide. None of them hides a component's peak.
    const struct {
        int d, code;
        double time, value;
    } events[] = {{0, 1, 0.0, 0}, {0, 2, 1.7, 0},    {0, 9, 1.7, 0}, {0, 17, 12.3, 0},
                  {1, 0, 0.5, 4}, {1, 10, 1.5, 0.2}, {1, 1, 1.8, 0}};
    int count[2] = {0, 0};
    for (const auto& e : events) {
        const int at = 10 * count[e.d] + e.d;
        mt.bProc_TypeEvent[at] = static_cast<std::uint8_t>(e.code);
        mt.dProc_TimeEvent[at] = e.time;
        mt.dProc_ValueEvent[at] = e.value;
        ++count[e.d];
    }
    mt.iProc_NumEvent[0] = count[0];
    mt.iProc_NumEvent[1] = count[1];
    mt.iProc_NumInvert[1] = 2;
    mt.bProc_TypeInvert[1] = 0;
    mt.dProc_TimeInvert[1] = 1.05;
    mt.bProc_TypeInvert[10 + 1] = 1;
    mt.dProc_TimeInvert[10 + 1] = 1.5;

    const auto& comps = demoComponents();
    const std::size_t nComps = std::min(comps.size(), m.methCOMPS.size());
    const std::size_t nGroups = std::min(kGroups.size(), m.methGROUPS.size());
    mt.iMax_Comp = static_cast<std::int32_t>(nComps);
    mt.iMax_Group = static_cast<std::int32_t>(nGroups);
    for (std::size_t i = 0; i < nComps; ++i) {
        const DemoComponent& s = comps[i];
        TChromComp& c = m.methCOMPS[i];
        c.CompInfo = {};
        c.GradInfo = {};
        setAnsiText(c.CompInfo.szComp_Name, s.name);
        c.CompInfo.dComp_Time = s.timeMin;
        c.CompInfo.dRTime_DTM = s.timeMin < 5 ? 0.05 : 0.08;
        c.CompInfo.bComp_Det[s.detector] = 1;
        c.CompInfo.bComp_MainD = static_cast<std::uint8_t>(s.detector);
        c.CompInfo.bComp_Main = 1;
        c.CompInfo.bComp_Reper = i == 5 || i == 11 ? 1 : 0;
        c.CompInfo.dComp_Molekula = s.molar;
        c.CompInfo.dComp_Tkip = s.boilingC;
        c.CompInfo.iGroup_Num[0] = s.group;
        calibrate(c.GradInfo, c.GradPointList, s.detector, responseSlope(rnd, s.detector),
                  3 + static_cast<int>(i % 3), rnd, mt.bType_Calcul);
        c.GradInfo.dComp_CoefAdd = rnd.between(0.95, 1.05);
    }
    for (std::size_t g = 0; g < nGroups; ++g) {
        const GroupSpec& s = kGroups[g];
        TChromGroup& gr = m.methGROUPS[g];
        gr.GroupInfo = {};
        gr.GradInfo = {};
        setAnsiText(gr.GroupInfo.szGroup_Name, s.name);
        gr.GroupInfo.dGroup_TimeBeg = s.begin;
        gr.GroupInfo.dGroup_TimeEnd = s.end;
        gr.GroupInfo.bGroup_Det[s.detector] = 1;
        gr.GroupInfo.bGroup_MainD = static_cast<std::uint8_t>(s.detector);
        calibrate(gr.GradInfo, gr.GradPointList, s.detector, responseSlope(rnd, s.detector), 3, rnd,
                  mt.bType_Calcul);
        gr.GradInfo.dGroup_CoefAdd = rnd.between(0.95, 1.05);
    }
}

Bytes calibrationPictures(const TChromModule& m, bool groups) {
    Bytes out;
    // Only the detectors a record can hold; an entry with another main detector draws detector 0.
    auto detector = [](int d) { return d < 10 ? d : 0; };
    if (groups) {
        const int n =
            std::clamp(int{m.method.iMax_Group}, 0, static_cast<int>(m.methGROUPS.size()));
        for (int i = 0; i < n; ++i) {
            const auto& g = m.methGROUPS[static_cast<std::size_t>(i)];
            append(out, calibrationPicture(g, detector(g.GroupInfo.bGroup_MainD)));
        }
    } else {
        const int n = std::clamp(int{m.method.iMax_Comp}, 0, static_cast<int>(m.methCOMPS.size()));
        for (int i = 0; i < n; ++i) {
            const auto& c = m.methCOMPS[static_cast<std::size_t>(i)];
            append(out, calibrationPicture(c, detector(c.CompInfo.bComp_MainD)));
        }
    }
    return out;
}

}  // namespace host::jobs
