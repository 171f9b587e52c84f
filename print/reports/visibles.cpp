/*
 * Decides which sections of the chromatogram report are shown, and writes each decision as a named
 * switch into ReportSwitches. detectorTest turns the device type, the multi-detector code and the
 * text of working detectors into detector marks. CommonReportVisibles combines these marks with
 * the chromatogram, method and print records, the job kind and the method-print choices. Several
 * switches are set only in some branches; in the other cases they keep whatever sw already held. A
 * later set of the same name overrides an earlier one, as device 8 does with the detector
 * temperatures.
 */
#include "reports/visibles.h"

#include "records/text.h"

namespace tiberlan::reports {

namespace {

// This is a substring match, so a list holding "TCD-1" also matches the label "TCD". An empty
// label list gives false.
bool containsAny(const QString& text, std::initializer_list<const char*> labels) {
    for (const char* l : labels)
        if (text.contains(QString::fromUtf8(l))) return true;
    return false;
}

// A label followed by a digit, in either language.
bool labelWithDigit(const QString& text, const char* ru, const char* en, QChar digit) {
    // The digit must follow the hyphen directly. Because this is a substring test, "TCD-12" also
    // counts as "TCD-1".
    return text.contains(QString::fromUtf8(ru) + digit) ||
           text.contains(QString::fromUtf8(en) + digit);
}

// True when the fixed 8-bit field holds something other than blanks.
bool notBlank(const char* field, std::size_t n) {
    // Only space, tab, CR and LF count as blanks here; any other byte counts as content.
    for (char ch : records::fixedText(field, n))
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return true;
    return false;
}
template <std::size_t N>
bool notBlank(const char (&field)[N]) {
    return notBlank(field, N);
}
template <std::size_t N>
bool notEmpty(const char (&field)[N]) {
    // Only the first byte is looked at, so a field starting with a blank counts as not empty,
    // unlike with notBlank.
    return field[0] != 0;
}

}  // namespace

DetectorMarks detectorTest(int dev, int multi, const QString& list) {
    DetectorMarks k;
    // Only device 0 reads the working-detector text; the other devices go by the multi-detector
    // code alone.
    if (dev == 0) {
        k.ccd = containsAny(list, {"ТХД", "CCD"});
        // The polarity forms "TCD +" and "TCD -" also mark channels 1 and 2.
        k.tcd1 = labelWithDigit(list, "ДТП-", "TCD-", QLatin1Char('1')) ||
                 containsAny(list, {"ДТП +", "TCD +"});
        k.tcd2 = labelWithDigit(list, "ДТП-", "TCD-", QLatin1Char('2')) ||
                 containsAny(list, {"ДТП -", "TCD -"});
        k.tcd3 = labelWithDigit(list, "ДТП-", "TCD-", QLatin1Char('3'));
        // A TCD without a channel number falls back to channel 1: a list holding only "TCD" gives
        // tcd1.
        if (!k.tcd1 && !k.tcd2 && !k.tcd3 && containsAny(list, {"ДТП", "TCD"})) k.tcd1 = true;
        k.ecd1 = labelWithDigit(list, "ЭЗД-", "ECD-", QLatin1Char('1'));
        k.ecd2 = labelWithDigit(list, "ЭЗД-", "ECD-", QLatin1Char('2'));
        if (!k.ecd1 && !k.ecd2 && containsAny(list, {"ЭЗД", "ECD"})) k.ecd1 = true;
        static constexpr int kFgcSets[] = {1, 2, 14, 17, 23, 25, 26, 27, 29, 35, 36};
        bool fgcSet = false;
        // fgcSet becomes true when multi equals any code in kFgcSets.
        for (int s : kFgcSets) fgcSet |= multi == s;
        // With one of these detector sets, any TCD mark is turned into the fgc mark and all three
        // TCD marks are cleared.
        if (fgcSet && (k.tcd1 || k.tcd2 || k.tcd3)) {
            k.tcd1 = k.tcd2 = k.tcd3 = false;
            k.fgc = true;
        }
    } else if (dev == 2) {
        k.ecd1 = multi == 2 || multi == 7;
        k.tcd1 = multi == 4 || multi == 5;
    } else if (dev == 13) {
        // For device 13, multi 0 or 2 gives the fgc mark; any other code gives two TCD channels.
        if (multi != 0 && multi != 2)
            k.tcd1 = k.tcd2 = true;
        else
            k.fgc = true;
    } else if (dev == 1 || dev == 3 || dev == 4 || dev == 5 || dev == 12) {
        // On these devices, multi 0 marks ECD 1 and multi 5 marks TCD 1; other codes mark neither.
        k.ecd1 = multi == 0;
        k.tcd1 = multi == 5;
    }
    return k;
}

VisiblesResult CommonReportVisibles(const VisiblesInput& in, ReportSwitches& sw) {
    VisiblesResult res;
    // In design mode, or with any record missing, nothing is switched and applied stays at its
    // default.
    if (in.designMode || !in.chrom || !in.method || !in.printInfo) return res;
    res.applied = true;
    const INFORM_CHROM& c = *in.chrom;
    const TYPE_METHOD& m = *in.method;
    const INFORM_PRINT& pi = *in.printInfo;
    const TMethodPrint& mp = in.methodPrint;
    const bool mj = in.methodJob;
    const bool cj = in.chromJob;
    const int dev = m.bType_Device;
    const int multi = m.bType_MultiDet;
    const std::int32_t sampler = m.iFlag_Sampler;
    // S(n) tests bit n of the sampler flags. The cast to unsigned keeps the shift well defined for
    // a negative value; for example, sampler 0x14 gives S(2) and S(4) true.
    auto S = [sampler](int n) { return ((static_cast<std::uint32_t>(sampler) >> n) & 1u) != 0; };
    // D gates every external-device line: a method job whose print choices include devices.
    const bool D = mj && mp.Devices;
    const bool T = (cj && m.bPrint_Temp) || (mj && mp.Temperatures);
    // P2 means a programmed second injector with a sampler bit 2 and temperatures shown. It moves
    // the second injector channel from the plain temperature line to the programmed one.
    const bool P2 = S(2) && T && m.bFlag_ProgInj2 == 1;
    // The gasoline layouts G1 and G2 are used only when properties are the only part switched on
    // for components or groups respectively.
    const bool calcGasoline = m.bType_Calcul == 1 && m.bType_CalculAdd == 3;
    const bool G1 = calcGasoline && mp.Components.Properties && !mp.Components.Pasport &&
                    !mp.Components.Grad && !mp.Components.Group;
    const bool G2 = calcGasoline && mp.Groups.Properties && !mp.Groups.Pasport && !mp.Groups.Grad;
    // Devices 8, 10, 11 and 13 print no hydrogen, air or pressure-regulator lines.
    const bool notVeskDevice = dev != 8 && dev != 10 && dev != 11 && dev != 13;
    auto set = [&sw](const char* name, bool on) { sw.set(name, on); };

    // Detectors.
    const DetectorMarks marks = detectorTest(dev, multi, in.workingDetectors);
    // Detector lines appear only in a method job that prints temperatures or gases.
    const bool detRows = mj && (mp.Temperatures || mp.Gases);
    set("DTP1Print", detRows && marks.tcd1);
    set("DTP2Print", detRows && marks.tcd2);
    set("DTP3Print", detRows && marks.tcd3);
    set("DTPFGCPrint", detRows && marks.fgc);
    set("EZDPrint1", detRows && marks.ecd1);
    set("EZDPrint2", detRows && marks.ecd2);
    set("CCDpRINT", detRows && marks.ccd);

    // Job kind and control parameters.
    set("ChromPrint", cj && !mj);
    set("ControlPrint", (cj && m.bPrint_Contr) || (mj && mp.Visible &&
                                                   (mp.Temperatures || mp.Gases || mp.SplitMode ||
                                                    mp.BlowMode || mp.EconomMode)));

    // Columns.
    set("Column1Print", c.bNum_Col == 0 || c.bNum_Col == 2);
    set("Column2Print", c.bNum_Col == 1 || c.bNum_Col == 2);
    set("Column1PrintProducer", notBlank(c.szCol_Factory1));
    set("Column1PrintDetail", notEmpty(c.szCol_AddName1));
    set("Column2PrintProducer", notBlank(c.szCol_Factory2));
    set("Column2PrintDetail", notEmpty(c.szCol_AddName2));

    // The process gas chromatograph (device 13).
    const bool fgc = dev == 13;
    set("FGCPrint", fgc);
    set("GradFGCPrint", fgc);
    set("FGCCranCalibrate", fgc && m.bContrFGC_CalibrTap);
    set("FGCCranDisable", fgc && m.bContrFGC_ChromNoise);
    set("FGC_OutAnalysSelect", fgc && m.bContrFGC_OnAnalyzeSelect);
    // For device 13 with multi other than 0, 1 or 2, FGC_ProgGas is not set and keeps its previous
    // value.
    if (!fgc)
        set("FGC_ProgGas", false);
    else if (multi == 0)
        set("FGC_ProgGas", m.bFlagFGC_ProgGas[0] != 0);
    else if (multi == 1 || multi == 2)
        set("FGC_ProgGas", m.bFlag_Press1 != 0);
    set("FGCOneDetector", fgc && (multi == 0 || multi == 2));
    set("FGCTwoDetector", fgc && multi == 1);
    set("FGCCraneTemperature", fgc && multi == 0);
    set("FGCOtborProbe", fgc && multi == 0);
    set("Gas3Print", !fgc);
    // Gas2Print is only ever switched off here; in every other case it keeps its previous value.
    if (fgc && multi == 2) set("Gas2Print", false);
    // The caller receives this flag; no switch carries it.
    res.hideGasChargeHeaders = fgc;

    // Title, sample and column sections.
    set("ChromTitlePrint", m.bPrint_Title && cj);
    set("ChromPrintComment", m.bPrint_Title && m.bPrint_Comment);
    set("ChromPrintDevice", m.bPrint_Title && m.bPrint_ChromDev);
    set("ChromPrintMan", m.bPrint_Title && m.bPrint_Man);
    set("ReaperPrint", m.iComp_Reper >= 0);
    set("ProbaPrint", m.bPrint_Proba && !mj);
    set("ColumnPrint", m.bPrint_Column && !mj);
    set("ProbaPlacePrint", notBlank(c.szProbaPlace));
    set("MethodPrint", mj);

    // Device lines of devices 10 and 11 (and 8, which shares the line).
    set("Vesk", dev == 8 || dev == 11);
    set("MethodModulePrint", dev != 8 && dev != 10 && dev != 11);
    set("TempOrbix", dev != 8 && dev != 11);
    set("Gas5PrintVesk", dev == 11);
    // VeskCran needs device 11, at least one of its three valves, the devices part and sampler bit
    // 4.
    const bool vesk11 = dev == 11;
    const std::uint8_t valve1 = m.bValveVesk_In[0], valve2 = m.bValveVesk_In[1],
                       valve3 = m.bValveVesk_In[2];
    set("VeskCran", vesk11 && (valve1 || valve2 || valve3) && D && S(4));
    set("VeskCran1Heat", vesk11 && valve1);
    set("VeskCranN1", vesk11 && valve1);
    set("VeskCranN2", vesk11 && valve2);
    set("VeskCranN3", vesk11 && valve3);
    // For device 8 these three are switched off further down; for other devices they are left as
    // they were.
    if (dev == 10 || dev == 11) {
        set("VeskTempDet1", m.bFlagVesk_Det1 != 0);
        set("VeskTempDet2", m.bFlagVesk_Det2 != 0);
        set("VeskTempDet3", m.bFlagVesk_Det3 != 0);
    }
    // On device 11 with sampler bit 2, injector 1 is shown only when the injector number is 1, and
    // injector 2 only when it is 0. Devices outside 8, 10 and 11 leave both switches untouched.
    if (dev == 11 && S(2))
        set("VeskTempISP1", pi.bFlagVesk_Inj1 && m.bInjVesk_Num == 1);
    else if (dev == 11 || dev == 8)
        set("VeskTempISP1", pi.bFlagVesk_Inj1 != 0);
    else if (dev == 10)
        set("VeskTempISP1", pi.bFlagVesk_Inj1 && m.bInjVesk_Num != 0);
    if (dev == 11 && S(2))
        set("VeskTempISP2", pi.bFlagVesk_Inj2 && m.bInjVesk_Num == 0);
    else if (dev == 8 || dev == 10 || dev == 11)
        set("VeskTempISP2", pi.bFlagVesk_Inj2 != 0);

    // Averaging, identification, groups, journal.
    set("StatChromPrint", c.bFlag_MiddleChrom && c.bNum_Middle != 0);
    set("AverageDiapasonPrint", c.bFlag_MiddleTimeChrom && !c.bFlag_MiddleChrom && !mj);
    set("IndexPrint", m.bIdent_Type == 2);
    set("IdentParamSpecialMode", m.bFlag_IdentExpert ||
                                     (m.bProc_UseNoIdent == 1 && m.bType_Calcul < 2) ||
                                     (m.bIndex_LibraryRTReper && m.bIdent_Type == 2));
    set("JournalPrint", pi.bPrint_Journal && !mj);

    // Manual ignition.
    const std::uint8_t flame1 = pi.bFlag_GasFlame[0], flame2 = pi.bFlag_GasFlame[1],
                       flame3 = pi.bFlag_GasFlame[2], flame4 = pi.bFlag_GasFlame[3];
    set("FlameManualPrint", pi.bFlag_Flame && dev == 0);
    set("FlameManualGas1", flame1 != 0);
    set("FlameManualGas2", flame2 != 0);
    set("FlameManualGas3", flame3 != 0);
    set("FlameManualGas4", flame4 != 0);
    set("FlameManualChargeHeader",
        flame1 || flame2 || flame3 || flame4 || !pi.bFlag_NoH2 || !pi.bFlag_NoAir);

    // Device 8.
    if (dev == 8) {
        set("PrismoPKVisible", true);
        set("VeskTempDet1", false);
        set("VeskTempDet2", false);
        set("VeskTempDet3", false);
    } else if (dev == 10 || dev == 11) {
        set("PrismoPKVisible", false);
    }

    // Gases and pressure regulators.
    set("Gas4Print", pi.bFlag_RegGaz4 || dev == 11);
    set("Gas5PrintOrbix", dev == 0 && pi.bFlag_RegGaz5);
    set("H2Print", notVeskDevice && !pi.bFlag_NoH2);
    set("AirPrint", notVeskDevice && !pi.bFlag_NoAir);
    set("RegPressH2Print", notVeskDevice && pi.bFlag_InPressH2);
    set("RegPressAirPrint", notVeskDevice && pi.bFlag_InPressAir);
    set("RegPressCarrierGasPrint", notVeskDevice && pi.bFlag_InPressGaz);
    // Gas lines appear in a method job that prints gases, or in a chromatogram job whose method
    // prints them.
    const bool gases = (mj && mp.Gases) || (cj && m.bPrint_Gaz);
    set("GasPrint", gases);
    set("ProgrGasesPrint", m.bFlag_ProgGas && gases);

    // Valves and external devices.
    set("DevicePrint", D);
    set("CranBlowPrint1", D && S(3) && m.bFlag_KranOP1);
    set("CranBlowPrint2", D && S(3) && m.bFlag_KranOP2);
    set("CranBlowPrint3", D && S(3) && m.bFlag_KranOP3);
    set("CranBlowPrint4", D && S(3) && m.bFlag_KranOP4);
    set("CranBlowPrint5", D && S(3) && m.bFlag_KranOP5);
    // Device 11 shows its valves through VeskCran instead, so the switching-valve lines are
    // excluded for it.
    const bool switching = D && S(4) && dev != 11;
    set("CranChangePrint1", switching && m.bFlag_KranSwitch1);
    set("CranChangePrint2", switching && m.bFlag_KranSwitch2);
    set("CranChangePrint3", switching && m.bFlag_KranSwitch3);
    set("CranChangePrint4", switching && m.bFlag_KranSwitch4);
    set("CranChangePrint5", switching && m.bFlag_KranSwitch5);
    set("DAJPrint", false);
    set("DAGPrint", D && S(1));
    set("DRPPrint", D && S(5));
    set("DenseClapanPrint", D && S(9));
    set("ThermodesorberPrint", D && S(10));
    set("ColumnThermostat2", D && S(18));
    set("HT300APrint", D && (S(0) || S(6) || S(11) || S(13) || S(17) || S(19)));
    set("HT300APreWash", m.bHT300_FlagPreWash != 0);
    set("HT300APostWash", m.bHT300_FlagPostWash != 0);
    set("HT300ASampleWash", m.bHT300_FlagSampleWash != 0);
    set("HT300AIntStandart", m.bHT300_FlagIntStandart != 0);
    set("HT300ATypeInj1", m.bHT300_TypeInjection == 0);
    set("HT300ATypeInj2", m.bHT300_TypeInjection == 1);
    set("HT2000HPrint", D && (S(12) || S(14) || S(20)));
    // An injection type other than 0 or 1 leaves both HT2000 switches as they were.
    if (m.bHT2000_TypeInjection == 0) {
        set("HT2000HPrint_Single", true);
        set("HT2000HPrint_Series", false);
    } else if (m.bHT2000_TypeInjection == 1) {
        set("HT2000HPrint_Single", false);
        set("HT2000HPrint_Series", true);
    }

    // Temperatures.
    set("TempPrint", T);
    set("ProgColumnPrint", T && m.bProg_TCol);
    // For device 13 with one or two channels of multi, the plain column temperature gives way to
    // the two-channel column band.
    bool tempColumn = T && !m.bProg_TCol;
    bool fgcColumns = false;
    if (tempColumn && fgc && (multi == 1 || multi == 2)) {
        tempColumn = false;
        fgcColumns = true;
    }
    set("TempColumnPrint", tempColumn);
    set("FGCTempColumns2channels", fgcColumns);
    // In a chromatogram job, detector temperatures also need the detector to be present, that is,
    // bNo_Detector to be clear.
    bool detectorTemp =
        (cj && m.bPrint_Temp && !c.stInformOrbixAdd.bNo_Detector) || (mj && mp.Temperatures);
    bool fgcDetectors = false;
    if (detectorTemp && fgc && multi == 1) {
        detectorTemp = false;
        fgcDetectors = true;
    }
    set("DetectorTempPrint", detectorTemp);
    set("FGCTempDetectors2channels", fgcDetectors);
    // The single-channel injector temperature, decided next, is shown only when this programmed
    // injector line is not.
    const bool injProg1 = S(2) && T && m.bFlag_ProgInj == 1;
    set("InjProgrPrint1", injProg1);
    // Device 13 is checked first, so it never shows the single-channel injector, whatever the job
    // kind.
    if (fgc)
        set("OrbixTempInjector1channels", false);
    else if (cj && m.bPrint_Temp && !c.stInformOrbixAdd.bNo_Injector)
        set("OrbixTempInjector1channels", !injProg1);
    else if (mj)
        set("OrbixTempInjector1channels", mp.Temperatures && !injProg1);
    else
        set("OrbixTempInjector1channels", false);
    // The plate counts are cumulative. For example, plateDet 2 switches on both the two-channel
    // and the three-channel detector bands, and plateDet 1 only the two-channel one.
    const bool plate = m.bFlag_PlateNew != 0;
    const int plateDet = m.bNumDet_PlateNew, plateInj = m.bNumInj_PlateNew,
              plateTubo = m.bNumTubo_PlateNew;
    set("OrbixTempDetectors2channels", plate && (plateDet == 1 || plateDet == 2));
    set("OrbixTempDetectors3channels", plate && plateDet == 2);
    set("OrbixTempInjector3channels", plate && plateInj == 2);
    set("OrbixTempInjector2channels", plate && (plateInj == 1 || plateInj == 2) && !P2);
    set("InjProgrPrint2", plate && (plateInj == 1 || plateInj == 2) && P2);
    set("OrbixTempPipeline1", plate && (plateTubo == 1 || plateTubo == 2));
    set("OrbixTempPipeline2", plate && plateTubo == 2);

    // Pressures.
    set("BlowPress1", pi.bFlag_RegPress1 != 0);
    set("BlowPress2", pi.bFlag_RegPress2 != 0);
    set("BlowPress3", pi.bFlag_RegPress3 != 0);
    set("Column1ProgPress", pi.bFlag_RegPress1 && m.bFlag_Press1);
    set("Column1Press", pi.bFlag_RegPress1 && !m.bFlag_Press1);
    set("Column2ProgPress", pi.bFlag_RegPress2 && m.bFlag_Press2);
    set("Column2Press", pi.bFlag_RegPress2 && !m.bFlag_Press2);
    set("Column3Press", pi.bFlag_RegPress3 && dev == 0);

    // Processing.
    set("IdentParams", (cj && m.bPrint_Proc) || (mj && mp.Visible && mp.IdentParams));
    set("CalcParams", (cj && m.bPrint_Proc) || (mj && mp.Visible && mp.CalcParams));
    set("IntegrEventsPrint", mj ? (mp.IntegrEvents && mp.Visible) : (cj && m.bPrint_Proc));

    // Modes.
    set("BlowPrint",
        (cj && m.bPrint_Contr && m.bFlag_Blow && m.bPrint_Blow) || (mj && mp.BlowMode));
    set("EconomiaPrint",
        (cj && m.bPrint_Contr && (m.bFlag_EconAnalyze || m.bFlag_EconReady || m.bFlag_EconPrepar) &&
         m.bPrint_Econ) ||
            (mj && mp.EconomMode));
    set("EconomiaPrint_Analys", m.bFlag_EconAnalyze != 0);
    set("EconomiaPrint_Ready", m.bFlag_EconReady != 0);
    set("SplitPrint",
        (cj && m.bPrint_Contr && m.bFlag_Split && m.bPrint_Split) || (mj && mp.SplitMode));

    // Method parts.
    set("MethodPasport", mp.Pasport);
    set("MethodComment", mp.Pasport && notBlank(m.szComment));
    const TMethCompPrint& mc = mp.Components;
    const TMethCompPrint& mg = mp.Groups;
    // Short component and group lists are printed when none of their parts is chosen.
    const bool compAny = mc.Pasport || mc.Properties || mc.Grad || mc.Group;
    const bool groupAny = mg.Pasport || mg.Properties || mg.Grad;
    set("MethodCompPrint", mj && mc.Visible && compAny && !G1);
    set("MethodCompPrintShort", mj && mc.Visible && !compAny && !G1);
    set("MethodCompReportPrintBenzin", mj && mc.Visible && G1);
    set("MethodGroupPrint", mj && mg.Visible && groupAny && !G2);
    set("MethodGroupPrintShort", mj && mg.Visible && !groupAny && !G2);
    set("MethodGroupReportPrintBenzin", mj && mg.Visible && G2);
    set("MethodUserFormula", mj && mp.UserFormula);

    // Tables.
    set("ChromPicturePrint", m.bPrint_Chrom && !mj);
    set("PeakPrint", m.bPrint_Peak && in.anyDetectorVisible && !mj);
    set("IdentPrint", m.bPrint_Ident && !mj);
    set("ChromGroupPrint", m.bPrint_Group && !mj);
    set("CompStatPrint", m.bPrint_Static && !mj);

    // Additional calculation.
    set("AddCalcPrint", m.bPrint_AddCalc && !mj);
    const std::int32_t calcLength = c.iLong_Calc;
    // In an export job, export types above 3 get the RTF switch and types below 4 the text switch.
    // So with any calculation length of at least 1, exactly one of them is on.
    if (in.exportJob) {
        set("AddCalcRTFPrint", calcLength >= 1 && in.exportType > 3);
        set("AddCalcTextPrint", calcLength >= 1 && in.exportType < 4);
    } else {
        set("AddCalcRTFPrint", calcLength > 0);
        set("AddCalcTextPrint", false);
    }
    set("AddCalcCoefPrint", c.bFlag_Coef && in.addCalcCoefsCount > 0);

    // The two add-on lines.
    const double unknown = c.dProc_NoKnow;
    set("ChromPeakAddOnPrint", m.bType_Calcul <= 1 && unknown > 0);
    set("ChromIdentAddOnPrint", !in.identAddOnEmpty);
    // res.hideGasChargeHeaders is true only for device 13.
    return res;
}

}  // namespace tiberlan::reports
