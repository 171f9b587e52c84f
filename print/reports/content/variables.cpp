// The header variables of the chromatogram report and its two add-on lines.
#include <QDateTime>
#include <cmath>

#include "reports/content/content_impl.h"

namespace tiberlan::reports {

using namespace detail;

namespace {

// Bilingual text of `code` in a list; a code outside the list gives "".
template <std::size_t N>
const char* pick(const char* const (&list)[N], int code) {
    // Both ends are checked, so a negative code or one equal to N gives the empty literal.
    // Example: with the three-entry column list, code 3 gives "", and the caller writes an empty
    // text rather than reading past the array.
    return code >= 0 && code < int(N) ? list[code] : "";
}

}  // namespace

// ---- setters ----

void ChromReportContent::Impl::setText(const char* name, const QString& value) {
    // The value goes through LiteralShown: tabs become blanks, and a single line that ends in
    // breaks has each CR and LF turned into a blank. Example: "Abc\r\n" is stored as "Abc"
    // followed by two blanks. A text with an inner break keeps all its breaks.
    o.report_.setText(QString::fromUtf8(name), LiteralShown(value));
}
void ChromReportContent::Impl::setLang(const char* name, const char* bilingual) {
    // The bilingual literal is handed to L, and the result then takes the same setText path, so
    // the LiteralShown rules apply to captions too.
    setText(name, L(bilingual));
}
void ChromReportContent::Impl::setN(const char* name, double v) {
    // Stored as text, not as a number, so the report prints exactly this string. It is the general
    // form with 8 significant digits and 5 exponent digits, using the job's decimal separator.
    o.report_.setText(QString::fromUtf8(name), NumberText(v, o.job_.fmt));
}
void ChromReportContent::Impl::setP(const char* name, double v) {
    // PressureText scales the value by pressureFactor() before formatting. Example: with a factor
    // of 14.696157, an input of 2 is formatted from 29.392314. With a factor of 1.0 it is
    // formatted as it stands.
    o.report_.setText(QString::fromUtf8(name), PressureText(v, pressureFactor(), o.job_.fmt));
}
void ChromReportContent::Impl::setI(const char* name, long long v) {
    // An integer variable, so the report does its own formatting; setN, by contrast, fixes the
    // text here.
    o.report_.setInteger(QString::fromUtf8(name), v);
}
void ChromReportContent::Impl::setR(const char* name, double v) {
    // The raw double is stored without any formatting from this file, unlike setN, which stores
    // finished text.
    o.report_.setNumber(QString::fromUtf8(name), v);
}
void ChromReportContent::Impl::memoText(const char* object, const QString& text) {
    // If the layout has no object of that name, or the object is not a memo, the report is left
    // unchanged. The text is written directly, not through LiteralShown, so its line breaks are
    // kept.
    if (engine::Object* obj = o.report_.findObject(QString::fromUtf8(object))) {
        if (engine::Memo* m = obj->asMemo()) {
            m->text = text;
            m->expressionsEnabled = false;  // user text: printed as it stands
        }
    }
}

// 14.696157 only when the print info's PSI flag is non-zero and the method's device type is 0 or
// 10; every other case gives 1.0. Example: PSI set with device type 8 gives 1.0, so pressures stay
// unscaled.
double ChromReportContent::Impl::pressureFactor() const {
    return PressureFactor(o.pi_, o.chrom_.method.bType_Device);
}

// #v turns the field name into the variable name, so each report variable is named exactly like
// its field. Each use needs a local TYPE_METHOD named m in scope.
#define MN(v) setN(#v, double(m.v))
// The cast to long long sends byte, word and int fields through the integer path of setI.
#define MI(v) setI(#v, (long long)(m.v))
// The double is stored unformatted, for fields the layout formats itself.
#define MR(v) setR(#v, double(m.v))
// The field is scaled by pressureFactor() and formatted as a pressure, the same way the program
// pressures below are.
#define MP(v) setP(#v, double(m.v))

// ---- groups of variables ----

void ChromReportContent::Impl::unitCaptions() {
    // Units are chosen from the factor, not from the flag alone, so captions follow the same
    // device-type rule as the values from setP. A PSI flag on device type 8 still gets atm
    // captions.
    const bool psi = pressureFactor() != 1.0;
    if (psi) {
        setLang("Atm_Or_Psi_Capillar_Pressure_1",
                "Давление на капиллярной колонке 1, psi\r\nPressure on capillary column 1, psi");
        setLang("Atm_Or_Psi_Capillar_Pressure_2",
                "Давление на капиллярной колонке 2, psi\r\nPressure on capillary column 2, psi");
        setLang("Atm_Or_Psi_Capillar_Pressure_3",
                "Давление на капиллярной колонке 3, psi\r\nPressure on capillary column 3, psi");
        setLang("Pressure_Atm_Or_Psi_Header", "Давление,psi\r\nPressure,psi");
        setLang("Speed_Atm_Or_Psi_Header", "Скорость, psi/мин\r\nSpeed, psi/min");
        setLang("Speed_Atm_Or_Psi_Hydrogen", "Водород, psi\r\nHydrogen, psi");
        setLang("Speed_Atm_Or_Psi_Air", "Воздух, psi\r\nAir, psi");
        setLang("Speed_Atm_Or_Psi_CarrierGas", "Газ-носитель, psi\r\nCarrier gas, psi");
    } else {
        setLang("Atm_Or_Psi_Capillar_Pressure_1",
                "Давление на капиллярной колонке 1, атм.\r\nPressure on capillary column 1, atm.");
        setLang("Atm_Or_Psi_Capillar_Pressure_2",
                "Давление на капиллярной колонке 2, атм.\r\nPressure on capillary column 2, atm.");
        setLang("Atm_Or_Psi_Capillar_Pressure_3",
                "Давление на капиллярной колонке 3, атм.\r\nPressure on capillary column 3, atm.");
        setLang("Pressure_Atm_Or_Psi_Header", "Давление,атм\r\nPressure,atm");
        setLang("Speed_Atm_Or_Psi_Header", "Скорость, атм/мин\r\nSpeed, atm/min");
        setLang("Speed_Atm_Or_Psi_Hydrogen", "Водород, атм\r\nHydrogen, atm");
        setLang("Speed_Atm_Or_Psi_Air", "Воздух, атм\r\nAir, atm");
        setLang("Speed_Atm_Or_Psi_CarrierGas", "Газ-носитель, атм\r\nCarrier gas, atm");
    }
}

void ChromReportContent::Impl::documentGroup() {
    const TChromModule& ch = o.chrom_;
    const TYPE_METHOD& m = ch.method;
    const INFORM_CHROM& c = ch.Chrom;
    const INFORM_PRINT& pi = o.pi_;
    // A job prints either a chromatogram or only its method. Fields that belong to a measured run
    // (method file, run number, names, sample comment) are written only when this is true.
    const bool chromJob = !o.job_.methodPrint;
    // Either averaging flag marks the run as an average. That switches the footer suffix and the
    // three main headers below.
    const bool middle = c.bFlag_MiddleChrom || c.bFlag_MiddleTimeChrom;
    // Inlet pressures come from the print info, not from the method, but they are scaled by the
    // same factor as the method's pressures.
    setP("dInPress_H2", pi.dInPress_H2);
    setP("dInPress_Air", pi.dInPress_Air);
    setP("dInPress_Gaz", pi.dInPress_Gaz);
    // szFileMethod comes from the chromatogram record, which is why it is skipped for method-only
    // prints.
    if (chromJob) setText("szFileMethod", FieldText(c.szFileMethod));
    // A job that carries its own time prints that time. Otherwise the machine clock is read here,
    // once per call.
    const QDateTime now = o.job_.now.isValid() ? o.job_.now : QDateTime::currentDateTime();
    // fmt.longTime is built by TimePatternWithoutZone, so the printed time carries no zone name.
    setText("PrintTime", L("Время: \r\nTime: ") + now.time().toString(o.job_.fmt.longTime));
    // The suffix is built once with a leading blank. It is appended to the footer and, under a
    // narrower condition, to szNameFile.
    const QString average = u' ' + L("-усреднение\r\n-average");
    const QString fileName = FieldText(pi.szNameFile);
    // A chromatogram job's footer is the file name plus the suffix when either averaging flag is
    // set; a method job's footer is the method name.
    if (chromJob)
        setText("FooterString", fileName + (middle ? average : QString()));
    else
        setText("FooterString", FieldText(m.szName));
    // Both bounds are whole day counts, so DateText prints only a date. A value of 0 is treated as
    // a date never set and gives an empty text.
    const std::int32_t tb = c.iMiddle_TimeBegin, te = c.iMiddle_TimeEnd;
    setText("iMiddle_TimeBegin", DateText(tb, o.job_.fmt));
    setText("iMiddle_TimeEnd", DateText(te, o.job_.fmt));
    if (middle) {
        setLang("IdentificationMainHeader", "Идентификация средних\r\nIdentification of averages");
        setLang("GroupsMainHeader", "Группы средних\r\nGroups of averages");
        setLang("AddCalcMainHeader", "Расчет средних\r\nCalc of averages");
    } else {
        setLang("IdentificationMainHeader", "Идентификация\r\nIdentification");
        setLang("GroupsMainHeader", "Группы\r\nGroups");
        setLang("AddCalcMainHeader", "Расчет\r\nCalc");
    }
    setText("bType_Device", QString::fromStdString(ch.GetDeviceType(o.job_.methodPrint)));
    setText("MethodUserFormula", FieldText(m.szName_UserConc));
    setText("bType_MultiDet", QString::fromStdString(ch.GetMyltiDetType()));
    setText("bWork_Dets", QString::fromStdString(ch.WorkDetList()));
    if (chromJob) setI("bChrom_Num", c.bChrom_Num);
    // Only bFlag_MiddleChrom adds the suffix here, while the footer above also takes
    // bFlag_MiddleTimeChrom.
    setText("szNameFile", fileName + (chromJob && c.bFlag_MiddleChrom ? average : QString()));
    if (chromJob) {
        // A valid date-time is stored as a date-time variable, for the layout to format. An unset
        // day count (0), or one that fromDayCount cannot convert, writes an empty text instead.
        const QDateTime dt = DateTimeValue(c.dtDateTime);
        if (dt.isValid())
            o.report_.setDateTime(QStringLiteral("szTime"), dt);
        else
            o.report_.setText(QStringLiteral("szTime"), QString());
        setText("szNameChrom", FieldText(c.szNameChrom));
        setText("szNameMan", FieldText(c.szNameMan));
    } else {
        setText("szNameMethod", FieldText(m.szName));
    }
    setI("iMax_Comp", compCount(ch));
    setI("iMax_Group", groupCount(ch));
    // The English line of the time interval read "Index interval" by mistake.
    setLang("GroupTimeOrIndex", m.bIdent_Type == 2 ? "Интервал индексов\r\nIndex interval,min"
                                                   : "Интервал времени,мин\r\nTime interval,min");
    // Comments go into memo objects rather than variables, so their line breaks survive; memoText
    // also turns off expression handling for them.
    memoText("ChromCommentMemo", FieldText(c.szComm));
    memoText("MethodCommentMemo", FieldText(m.szComment));
    if (chromJob) memoText("ProbeCommentMemo", FieldText(c.szProba));
    memoText("UserFormulaMemo", FieldText(m.szUser_Formula));
}

void ChromReportContent::Impl::temperatures() {
    const TYPE_METHOD& m = o.chrom_.method;
    const int dev = m.bType_Device;
    // Device type 8 writes three raw temperatures from one group of fields; every other device
    // type writes five from another group.
    if (dev == 8) {
        MR(dContrPrismo_TempI1);
        MR(dContrPrismo_TempI2);
        MR(dContrPrismo_TempPK);
    } else {
        MR(dContrVesk_TempD1);
        MR(dContrVesk_TempD2);
        MR(dContrVesk_TempD3);
        MR(dContrVesk_TempI1);
        MR(dContrVesk_TempI2);
    }
    // Six separate 21-character names, each read within its own field.
    const QString names[6] = {FieldText(m.szDopDetector2), FieldText(m.szDopDetector3),
                              FieldText(m.szDopInjector2), FieldText(m.szDopInjector3),
                              FieldText(m.szDopDevice1),   FieldText(m.szDopDevice2)};
    // vars, defaults and names are parallel arrays: entry k of each belongs to the same detector,
    // injector or pipeline.
    static const char* vars[6] = {"Temperature_Detector_2_Name",  "Temperature_Detector_3_Name",
                                  "Temperature_Injector_2_Name",  "Temperature_Injector_3_Name",
                                  "Temperature_AddDevice_1_Name", "Temperature_AddDevice_2_Name"};
    static const char* defaults[6] = {
        "Температура детектора 2, °С\r\nTemperature detector 2, С",
        "Температура детектора 3, °С\r\nTemperature detector 3, С",
        "Температура испарителя 2, °С\r\nTemperature injector 2, С",
        "Температура испарителя 3, °С\r\nTemperature injector 3, С",
        "Температура трубопровода 1, °С\r\nTemperature pipeline 1, С",
        "Температура трубопровода 2, °С\r\nTemperature pipeline 2, С"};
    // A custom caption is used only when bFlag_PlateNew is set and the trimmed name is not empty.
    // The caption wraps the untrimmed field text, so trimming only decides whether a name counts.
    for (int k = 0; k < 6; ++k) {
        const QString name = names[k].trimmed();
        if (m.bFlag_PlateNew && !name.isEmpty())
            setText(vars[k], L("Температура \r\nTemperature ") + names[k] + L(", °С\r\n, С"));
        else
            setLang(vars[k], defaults[k]);
    }
    // These shared control temperatures are written for every device type, as general-form texts.
    MN(dContr_Times);
    MN(dContr_TempD);
    MN(dContr_TempD2);
    MN(dContr_TempD3);
    MN(dContr_TempI);
    MN(dContr_TempI2);
    MN(dContr_TempI3);
    MN(dContr_TempT1);
    MN(dContr_TempT2);
    MN(dContr_TempC0);
    MN(dContrFGCM_TempC2);
    MN(dContrFGCM_TempD2);
}

void ChromReportContent::Impl::currents() {
    const TYPE_METHOD& m = o.chrom_.method;
    // All three settings are read once; which of them reach the report, and in which variable,
    // depends on the multi-detector type below.
    const int i1 = m.bSpr_IDTP1, i2 = m.bSpr_IDTP2, i3 = m.bSpr_IDTP3;
    switch (int(m.bType_MultiDet)) {
        // These types print the first setting in all three slots, even when the second and third
        // fields hold other values.
        case 1:
        case 2:
        case 14:
        case 17:
        case 25:
        case 29:
        case 35:
        case 43:
            setI("bSpr_IDTP1", i1);
            setI("bSpr_IDTP2", i1);
            setI("bSpr_IDTP3", i1);
            break;
        // Type 9 fills two slots, both from the first setting.
        case 9:
            setI("bSpr_IDTP1", i1);
            setI("bSpr_IDTP2", i1);
            break;
        // Here each slot takes its own setting.
        case 11:
        case 15:
        case 30:
        case 37:
            setI("bSpr_IDTP1", i1);
            setI("bSpr_IDTP2", i2);
            setI("bSpr_IDTP3", i3);
            break;
        // The third setting goes to bSpr_CCD, doubled in long long arithmetic. Example: a stored 5
        // prints 10.
        case 24:
            setI("bSpr_IDTP1", i1);
            setI("bSpr_IDTP2", i2);
            setI("bSpr_CCD", 2LL * i3);
            break;
        // The first slot takes the second setting, and bSpr_CCD takes twice the first.
        case 26:
        case 27:
            setI("bSpr_IDTP1", i2);
            setI("bSpr_CCD", 2LL * i1);
            break;
        case 38:
            setI("bSpr_IDTP1", i1);
            setI("bSpr_IDTP2", i2);
            break;
        // Any other type writes no current variables at all.
        default:
            break;
    }
}

void ChromReportContent::Impl::programs() {
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_CHROM& c = o.chrom_.Chrom;
    // 0 selects minutes and 1 seconds; any other value writes an empty caption.
    if (m.bFlag_TimePressSec == 0)
        setLang("IsobarUnit_Min_Sec", "Время,мин\r\nTime,min");
    else if (m.bFlag_TimePressSec == 1)
        setLang("IsobarUnit_Min_Sec", "Время,сек\r\nTime,sec");
    else
        setText("IsobarUnit_Min_Sec", QString());
    MI(iEZD_Diapazon);
    MI(iEZD2_Diapazon);
    // Column pressures go through setP, so they share the PSI scaling of the inlet pressures.
    MP(dContr_PressC01);
    MP(dContr_PressC02);
    MP(dContr_PressC03);
    // Two column numbers are a list: "1, 2", never "1,2", which reads as a number under a
    // decimal comma.
    static const char* cols[3] = {"1", "2", "1, 2"};
    // Codes 0, 1 and 2 print "1", "2" and "1, 2"; any other code prints an empty text.
    setText("bNum_Col", QString::fromLatin1(pick(cols, m.bNum_Col)));
    // Everything after this reads the chromatogram record's column data, which a method-only print
    // does not show.
    if (o.job_.methodPrint) return;
    setN("dCol_Leng1", c.dCol_Leng1);
    setN("dCol_Diam1", c.dCol_Diam1);
    setN("dCol_Leng2", c.dCol_Leng2);
    setN("dCol_Diam2", c.dCol_Diam2);
    setText("szCol_Name1", FieldText(c.szCol_Name1));
    setText("szCol_AddName1", FieldText(c.szCol_AddName1));
    setText("szCol_Name2", FieldText(c.szCol_Name2));
    setText("szCol_AddName2", FieldText(c.szCol_AddName2));
    setText("szCol_Factory1", FieldText(c.szCol_Factory1));
    setText("szCol_Factory2", FieldText(c.szCol_Factory2));
    // Code 0 is packed and 1 capillary; other codes get an empty caption through pick.
    static const char* types[2] = {"Насадочная\r\nPacked", "Капиллярная\r\nCapillary"};
    setLang("bType_Column1", pick(types, c.bType_Column1));
    setLang("bType_Column2", pick(types, c.bType_Column2));
}

void ChromReportContent::Impl::fgc() {
    const TYPE_METHOD& m = o.chrom_.method;
    // All FGC variables belong to device type 13; for other devices they are not touched.
    if (m.bType_Device != 13) return;
    MN(dContrFGC_TempTap);
    MN(dContrFGC_TimeValve);
    MN(dContrFGC_BlowPress);
    MN(dContrFGC_LinePress);
    MI(wContrFGC_TimeTap);
    MI(wContrFGC_TimeInTap);
    MI(wContrFGCM_TimeTap1);
    MI(wContrFGCM_TimeTap2);
    MI(wContrFGC_TimeSelect);
    static const char* blow[2] = {"Гелием\r\nHelium", "Пробой\r\nSample"};
    setLang("bContrFGC_TypeBlow", pick(blow, m.bContrFGC_TypeBlow));
    const int multi = m.bType_MultiDet;
    // For multi type 0, the two gas-time and program pairs come from the FGC arrays and the
    // headers read analysis, then sampling. For types 1 and 2 they come from the pressure program,
    // and the header order is swapped. Other types leave these six variables unwritten.
    if (multi == 0) {
        setN("dContrFGC_GasTime1", m.dContrFGC_GasTime[0]);
        setN("dContr_ProgGas1", m.dContr_ProgGas[0]);
        setN("dContrFGC_GasTime2", m.dContrFGC_GasTime[1]);
        setN("dContr_ProgGas2", m.dContr_ProgGas[1]);
        setLang("FGCCorrectGasPositionHeader1", "Анализ\r\nAnalys");
        setLang("FGCCorrectGasPositionHeader2", "Отбор\r\nSampling");
    } else if (multi == 1 || multi == 2) {
        setN("dContrFGC_GasTime1", m.dContr_PressT1);
        setN("dContr_ProgGas1", m.dContr_PressC1_1);
        setN("dContrFGC_GasTime2", m.dContr_PressT2);
        setN("dContr_ProgGas2", m.dContr_PressC2_1);
        setLang("FGCCorrectGasPositionHeader1", "Отбор\r\nSampling");
        setLang("FGCCorrectGasPositionHeader2", "Анализ\r\nAnalys");
    }
}

void ChromReportContent::Impl::gases() {
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_PRINT& pi = o.pi_;
    const int dev = m.bType_Device;
    // The two tables list the same gases in different orders. Code 1 is helium in tableA but argon
    // in tableB, so each device family must use its own table.
    static const char* tableA[5] = {"Азот\r\nNitrogen", "Гелий\r\nHelium", "Водород\r\nHydrogen",
                                    "Аргон\r\nArgon", "Воздух\r\nAir"};
    static const char* tableB[5] = {"Азот\r\nNitrogen", "Аргон\r\nArgon", "Гелий\r\nHelium",
                                    "Водород\r\nHydrogen", "Воздух\r\nAir"};
    // Codes above 4 are clamped to the last entry. Example: code 7 gives the air line.
    auto gasA = [&](int code) { return tableA[std::min(code, 4)]; };
    auto gasB = [&](int code) { return tableB[std::min(code, 4)]; };
    // Device type 13 prints helium for all five carrier gases, whatever the codes say.
    if (dev == 13) {
        for (const char* v :
             {"ChrgGasType1", "ChrgGasType2", "ChrgGasType3", "ChrgGasType4", "ChrgGasType5"})
            setLang(v, "Гелий\r\nHelium");
    } else if (dev == 11) {
        setLang("ChrgGasType1", gasB(m.bTypeVesk_Gaz1));
        setLang("ChrgGasType2", gasB(m.bTypeVesk_Gaz2));
        setLang("ChrgGasType3", gasB(m.bTypeVesk_Gaz3));
        setLang("ChrgGasType4", gasB(m.bTypeVesk_Gaz4));
        setLang("ChrgGasType5", gasB(m.bTypeVesk_Gaz5));
    } else {
        setLang("ChrgGasType1", gasA(pi.bTypeOrbix_Gaz1));
        setLang("ChrgGasType2", gasA(pi.bTypeOrbix_Gaz2));
        setLang("ChrgGasType3", gasA(pi.bTypeOrbix_Gaz3));
        setLang("ChrgGasType4", gasA(pi.bTypeOrbix_Gaz4));
        setLang("ChrgGasType5", "Азот\r\nNitrogen");
    }
    setN("ChrgGas1", m.dContr_Gaz[0]);
    setN("ChrgGas2", m.dContr_Gaz[1]);
    setN("ChrgGas3", m.dContr_Gaz[2]);
    setN("ChrgGas4", m.dContr_Gaz[3]);
    setN("ChrgAir", m.dContr_Air);
    setN("ChrgH2", m.dContr_Hyd);
    // Device type 11 reads the fifth flow from its own field, and type 13 writes no fifth flow.
    if (dev == 11)
        setN("ChrgGas5", m.dContrVesk_Gaz5);
    else if (dev != 13)
        setN("ChrgGas5", m.dContr_Gaz5);
    // Device type 13 skips the program gases because fgc, which runs earlier, has already written
    // dContr_ProgGas1 and 2 from its own fields; writing them here would replace those values.
    if (dev != 13) {
        setN("dContr_ProgGas1", m.dContr_ProgGas[0]);
        setN("dContr_ProgGas2", m.dContr_ProgGas[1]);
        setN("dContr_ProgGas3", m.dContr_ProgGas[2]);
        setN("dContr_ProgGas4", m.dContr_ProgGas[3]);
        MN(dContr_ProgGasTime);
    }
    setN("SplitChrgGas1", m.dSplit_Gaz[0]);
    setN("SplitChrgGas2", m.dSplit_Gaz[1]);
    setN("SplitChrgGas3", m.dSplit_Gaz[2]);
    setN("SplitChrgGas4", m.dSplit_Gaz[3]);
    setN("SplitChrgGas5", m.dSplitVesk_Gaz5);
    // The split delay is stored as a raw number, unlike the other split values, which are written
    // as text.
    setR("SplitDelay", m.dSplit_Time);
    setN("EconomiaChrgGas1", m.dEcon_Gaz[0]);
    setN("EconomiaChrgGas2", m.dEcon_Gaz[1]);
    setN("EconomiaChrgGas3", m.dEcon_Gaz[2]);
    setN("EconomiaChrgGas4", m.dEcon_Gaz[3]);
    setI("EconomiaTimeVcl", m.iEcon_TimeWork);
    setI("EconomiaTimeVcl2", m.iEcon_TimeReady);
    setN("ProduvkaChrgGas1", m.dBlow_Gaz[0]);
    setN("ProduvkaChrgGas2", m.dBlow_Gaz[1]);
    setN("ProduvkaChrgGas3", m.dBlow_Gaz[2]);
    setN("ProduvkaChrgGas4", m.dBlow_Gaz[3]);
    setN("ProduvkaChrgGas5", m.dBlowVesk_Gaz5);
    setN("ProduvkaTime", m.dBlow_Time);
    setN("ProduvkaColumnTemp", m.dBlow_Temp);
    setN("ProduvkadBlow_Press1", m.dBlow_Press1);
    setN("ProduvkadBlow_Press2", m.dBlow_Press2);
    setN("ProduvkadBlow_Press3", m.dBlow_Press3);
    setLang("bContr_TypeDesorb", "ТДС-3\r\nTDS-3");
    MI(wContr_TimeDesorb);
    // Captions are written at the end of gases, so the common sequence needs no separate call for
    // them.
    gasCaptions();
}

void ChromReportContent::Impl::gasCaptions() {
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_CHROM& c = o.chrom_.Chrom;
    const int multi = m.bType_MultiDet;
    // For device type 13, only the flow or pressure header and headers 0 to 2 are written: multi
    // type 0 gets flow captions, and types 1 and 2 get pressure captions. Other multi types write
    // none of them.
    if (m.bType_Device == 13) {
        if (multi == 0) {
            setLang("FGHCorrectHeader", "Расход,мл/мин\r\nFlow,ml/min");
            setLang("Gas_Charge_Header_0", "Расходы газов-носителей\r\nCarrier gas flow");
            setLang("Gas_Charge_Header_1", "Газ 1, мл/мин\r\nGas 1, ml/min");
            setLang("Gas_Charge_Header_2", "Газ 2, мл/мин\r\nGas 2, ml/min");
        } else if (multi == 1 || multi == 2) {
            setLang("FGHCorrectHeader", "Давление,атм\r\nPressure,atm");
            setLang("Gas_Charge_Header_0", multi == 1
                                               ? "Давления газов-носителей\r\nInput pressures"
                                               : "Давление газа-носителя\r\nInput pressure");
            setLang("Gas_Charge_Header_1", "Газ 1, атм\r\nGas 1, atm");
            setLang("Gas_Charge_Header_2", "Газ 2, атм\r\nGas 2, atm");
        }
        // Returning here keeps the default six headers below from overwriting the FGC captions.
        return;
    }
    QString heads[6] = {L("Расходы газов-носителей\r\nCarrier gas flow"),
                        L("Газ 1, мл/мин\r\nGas 1, ml/min"),
                        L("Газ 2, мл/мин\r\nGas 2, ml/min"),
                        L("Газ 3, мл/мин\r\nGas 3, ml/min"),
                        L("Газ 4, мл/мин\r\nGas 4, ml/min"),
                        L("Газ 5, мл/мин\r\nGas 5, ml/min")};
    // With flag 1, each column whose type is 1 can rename up to two gas lines. Column 2 runs after
    // column 1, and within a column the make-up caption is set after the split caption, so the
    // later one wins on a shared line.
    if (c.bFlag_Mnemo == 1) {
        for (int col = 0; col < 2; ++col) {
            if (c.bFlag_TypeCol[col] != 1) continue;
            const QString number = QString::number(col + 1);
            // Only gas lines 1 to 3 take these captions; other codes are ignored.
            const int down = int(c.bGaz_Down[col]) + 1;
            const int add = int(c.bGaz_AddFlow[col]) + 1;
            if (down >= 1 && down <= 3) heads[down] = L("Сброс \r\nSplit ") + number;
            if (add >= 1 && add <= 3) heads[add] = L("Поддув \r\nMake Up ") + number;
        }
    }
    // These second-line captions are applied after the mnemo ones, so they replace them. If air
    // and hydrogen name the same line, hydrogen wins. Example: bType_Air2 = 0 renames heads[1].
    if (multi == 13) {
        const int air = m.bType_Air2, hyd = m.bType_Hyd2;
        if (air <= 2) heads[air + 1] = L("Воздух 2, мл/мин\r\nAir 2, ml/min");
        if (hyd <= 2) heads[hyd + 1] = L("Водород 2, мл/мин\r\nHydrogen 2, ml/min");
    }
    static const char* vars[6] = {"Gas_Charge_Header_0", "Gas_Charge_Header_1",
                                  "Gas_Charge_Header_2", "Gas_Charge_Header_3",
                                  "Gas_Charge_Header_4", "Gas_Charge_Header_5"};
    // All six headers are written on every non-FGC report, so an unchanged line always shows its
    // default text.
    for (int i = 0; i < 6; ++i) setText(vars[i], heads[i]);
}

void ChromReportContent::Impl::sample() {
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_CHROM& c = o.chrom_.Chrom;
    const INFORM_PRINT& pi = o.pi_;
    // YesNoText passes the job language to LangLine: 1 picks "Да", 2 picks "Yes", and 3 asks for a
    // third line that does not exist, so it falls back to the first. A value outside 1 to 3 is
    // treated as 1.
    setText("bFlag_Flame", YesNoText(pi.bFlag_Flame != 0, o.job_.lang));
    // The flame time passes through setN, so it prints as general-form text, not as an integer
    // variable.
    setN("iFlameTime", pi.iFlameTime);
    setN("dFlameHyd", pi.dFlameHyd);
    setN("dFlameAir", pi.dFlameAir);
    setN("dGas_HandFlame1", pi.dGas_HandFlame[0]);
    setN("dGas_HandFlame2", pi.dGas_HandFlame[1]);
    setN("dGas_HandFlame3", pi.dGas_HandFlame[2]);
    setN("dGas_HandFlame4", pi.dGas_HandFlame[3]);
    if (!o.job_.methodPrint) {
        // One day count feeds both the date and the time variable; an unset value (0) leaves both
        // empty.
        const double proba = c.dtDateTimeProba;
        setText("dtDateTimeProba1", DateText(proba, o.job_.fmt));
        setText("dtDateTimeProba2", TimeText(proba, o.job_.fmt));
        setN("dVolume", c.dVolume);
        setI("iNumProba", c.iNumProba);
        // For LIMS-controlled runs, the same variable takes the text field szNumProba instead of
        // the integer iNumAnalysis.
        if (c.bControlLIMS)
            setText("iNumAnalysis", FieldText(c.szNumProba));
        else
            setI("iNumAnalysis", c.iNumAnalysis);
        setText("szProbaPlace", FieldText(c.szProbaPlace));
    }
    // Codes 0 to 3 select microlitres, millilitres, grams and litres; other codes give an empty
    // unit.
    static const char* volume[4] = {"мкл\r\nmcl", "мл\r\nml", "г\r\ng", "л\r\nl"};
    setLang("bSize_Volume", pick(volume, m.bSize_Volume));
    // Fourteen unit texts, indexed by bSize_Conc; entries 5 and 9, and 6 and 10, carry the same
    // wording.
    static const char* conc[14] = {" мкг/мл\r\nmcg/ml",     " мг/мл\r\nmg/ml",
                                   " мг/л\r\nmg/l",         " мг/м3\r\nmg/m3",
                                   " мг/кг\r\nmg/kg",       " % обьем.\r\n%volum.",
                                   " % мас.\r\n% mas.",     " ppm обьем.\r\n ppp volum.",
                                   " ppm мас.\r\nppm mas.", " % обьем.\r\n%volum.",
                                   " % мас.\r\n% mas.",     " г/100м3\r\ng/100m3",
                                   " мкг/л\r\nmkg/l",       "%мол.\r\n%mol."};
    setLang("bSize_Conc", pick(conc, m.bSize_Conc));
    static const char* volInt[2] = {"г\r\ng", "мл\r\nml"};
    setLang("bSize_VolumeInt", pick(volInt, m.bSize_VolumeInt));
}

void ChromReportContent::Impl::processing() {
    const TChromModule& ch = o.chrom_;
    const TYPE_METHOD& m = ch.method;
    // The index is -1 when no loaded component is marked as internal standard.
    o.intStandart_ = InternalStandardIndex(ch);
    // The same text goes to bType_Calcul and IntStandart, so it is computed once.
    const QString calc = CalculationTypeText(ch);
    setText("bType_Calcul", calc);
    setText("IntStandart", calc);
    static const char* minSec[2] = {"мин\r\nmin", "сек\r\nsec"};
    setLang("bKran_TypeTime", pick(minSec, m.bKran_TypeTime));
    static const char* identType[3] = {"Время\r\nTime", "Относительный обьем\r\nRelative volume",
                                       "Индексы Ковача\r\nCovash Indexes"};
    setLang("bIdent_Type", pick(identType, m.bIdent_Type));
    // One table serves both the peak rule and the reference-peak rule, with codes 0 to 2.
    static const char* peak[3] = {"Ближайший по времени\r\nNearest on time",
                                  "Максимальная высота\r\nMaximal heigth",
                                  "Максимальная площадь\r\nMaximal area"};
    setLang("bIdent_Peak", pick(peak, m.bIdent_Peak));
    setLang("bIdent_ReperPeak", pick(peak, m.bIdent_ReperPeak));
    // Each mode adds its own piece ending in a separator, in a fixed order; with none set, the
    // variable is an empty text. The unidentified-peaks note applies only to calculation types
    // below 2, and the library note only to identification type 2.
    QString special;
    if (m.bFlag_IdentExpert) special += L("Экспертный режим; \r\nExpert mode; ");
    if (m.bProc_UseNoIdent == 1 && m.bType_Calcul < 2)
        special +=
            L("Не использовать неидентифицированные пики; \r\nDo not use unindentified peaks; ");
    if (m.bIndex_LibraryRTReper && m.bIdent_Type == 2)
        special +=
            L("Время реперных пиков из библиотеки\r\nTime of reaper peaks from the library; ");
    setText("Ident_SpecialMode", special);
    static const char* index[3] = {"Логарифмический\r\nLogarithmic", "Линейный\r\nLinear",
                                   "Смешанный\r\nMixed"};
    setLang("bType_Index", pick(index, m.bType_Index));
    static const char* procIndex[2] = {"C идентификацией\r\nWith identification",
                                       "Без идентификации\r\nWithout identification"};
    setLang("bType_ProcIndex", pick(procIndex, m.bType_ProcIndex));
    static const char* base[2] = {"Время\r\nTime", "Температура кипения\r\nTemperature of boiling"};
    setLang("bBase_Index", pick(base, m.bBase_Index));
    MN(dProc_TimeNoSorb);
    MN(dProc_TimeNoSorbIndex);
    setText("bProc_All", YesNoText(m.bProc_All != 0, o.job_.lang));
}

void ChromReportContent::Impl::sampler() {
    const TYPE_METHOD& m = o.chrom_.method;
    MN(dSampl_VolumeG);
    MN(bSampl_NumInjG);
    MN(bSampl_TimeInG);
    MN(dSampl_VolumeW);
    MI(bSampl_NFirst);
    MI(bSampl_NLast);
    MI(bSampl_NInject);
    MI(bSampl_NumPump);
    MI(bSampl_SpeedIn);
    MI(bSampl_SpeedOut);
    MI(bSampl_TimWash);
    MI(bSampl_TimInj);
    // The report variable iSampl_TimeOutG takes the field iSampl_Time1OutG, so the macro, which
    // needs equal names, cannot be used here.
    setI("iSampl_TimeOutG", m.iSampl_Time1OutG);
    MN(dKran_TimeOP1);
    MN(dKran_TimeOP2);
    MN(dKran_TimeOP3);
    MN(dKran_TimeOP4);
    MN(dKran_TimeOP5);
    MN(dKran_Time1_1);
    MN(dKran_Time1_2);
    MN(dKran_Time2_1);
    MN(dKran_Time2_2);
    MN(dKran_Time3_1);
    MN(dKran_Time3_2);
    MN(dKran_Time4_1);
    MN(dKran_Time4_2);
    MN(dKran_Time5_1);
    MN(dKran_Time5_2);
    // The three valve time pairs exist only for device type 11; other devices leave these six
    // variables unwritten.
    if (m.bType_Device == 11) {
        static const char* t1[3] = {"Cran1_dValveVesk_Time1", "Cran2_dValveVesk_Time1",
                                    "Cran3_dValveVesk_Time1"};
        static const char* t2[3] = {"Cran1_dValveVesk_Time2", "Cran2_dValveVesk_Time2",
                                    "Cran3_dValveVesk_Time2"};
        for (int k = 0; k < 3; ++k) {
            setN(t1[k], m.dValveVesk_Time1[k]);
            setN(t2[k], m.dValveVesk_Time2[k]);
        }
        MN(dValveVesk_Temp);
    }
    MN(dDRP_TempProba);
    MN(dDRP_TempKran);
    MN(dDRP_Volume);
    MN(dDRP_TimeGazIn);
    MI(iDRP_TimeGazOut);
    MI(iDRP_NumAnal);

    // HT2000H.
    if (m.bHT2000_FlagOven)
        MN(dHT2000_TempOven);
    else
        setText("dHT2000_TempOven", QStringLiteral("-"));
    if (m.bHT2000_FlagSyringe)
        MN(dHT2000_TempSyringe);
    else
        setText("dHT2000_TempSyringe", QStringLiteral("-"));
    // 0 prints as disabled and 1 as enabled; other codes give an empty text.
    static const char* preFill[2] = {"Выкл.\r\nDisab.", "Вкл.\r\nEnab."};
    setLang("bHT2000_FlagPreFill", pick(preFill, m.bHT2000_FlagPreFill));
    MN(dHT2000_TimeWash);
    MN(dHT2000_TimeTerm);
    MN(dHT2000_TimeShakeOn);
    MN(dHT2000_TimeShakeOff);
    MN(dHT2000_Volume);
    MN(dHT2000_VolumeFill);
    MN(dHT2000_SpeedOut);
    MN(dHT2000_SpeedIn);
    MI(bHT2000_TimeViscosity);
    MI(bHT2000_NumStroke);
    MI(bHT2000_TimeWaitPre);
    MI(bHT2000_TimeWaitPost);
    MI(bHT2000_FirstVial);
    MI(bHT2000_LastVial);
    MI(bHT2000_NumOneVialSeries);
    MI(bHT2000_NumOneVialSingle);
    MI(bHT2000_Vial);
    // 1 selects the second injector and 2 one sample in both; every other value prints as the
    // first injector.
    const int inj2000 = m.bHT2000_TypeInjector;
    setLang("bHT2000_TypeInjector", inj2000 == 1 ? "Второй испаритель\r\nSecond injector"
                                    : inj2000 == 2
                                        ? "Одна проба в 2 испарителя\r\nOne sample in 2 injectors"
                                        : "Первый испаритель\r\nFirst injector");
    // 1 lights at injection and 2 always; any other value prints as disabled.
    const int light = m.bHT2000_Light;
    setLang("bHT2000_Light", light == 1   ? "При инжекции\r\nAt injection"
                             : light == 2 ? "Включить всегда\r\nAlways On"
                                          : "Отключить\r\nDisable");
    static const char* stirrer[5] = {"Очень низкая\r\nVery slow", "Низкая\r\nSlow",
                                     "Средняя\r\nAverage", "Высокая\r\nHigh",
                                     "Очень высокая\r\nVery high"};
    setLang("bHT2000_StirrerSpeed", pick(stirrer, m.bHT2000_StirrerSpeed));

    // Sampler names; later bits override earlier ones.
    const std::uint32_t s = std::uint32_t(m.iFlag_Sampler);
    auto bit = [s](int n) { return (s >> n) & 1u; };
    QString ht300;
    int last300 = -1;
    // The list order is not bit order: 19 comes before 17 and 13, so with bits 13 and 19 both set,
    // the name for bit 13 is printed. Example: bits 0 and 6 give "HT300A" and last300 = 6.
    const std::pair<int, const char*> rules300[] = {{0, "Велтар\r\nVeltar"}, {6, "HT300A"},
                                                    {11, "HT3000A"},         {19, "HT2800T Liquid"},
                                                    {17, "HT3100AM"},        {13, "HT280T Liquid"}};
    for (const auto& [n, text] : rules300) {
        if (!bit(n)) continue;
        ht300 = L(text);
        last300 = n;
    }
    // With none of these bits set, HT300_Name is not written at all.
    if (last300 >= 0) setText("HT300_Name", ht300);
    QString ht2000;
    bool any2000 = false;
    const std::pair<int, const char*> rules2000[] = {
        {12, "HT2000H"}, {20, "HT2800T HeadSpace"}, {14, "HT280T HeadSpace"}};
    for (const auto& [n, text] : rules2000) {
        if (!bit(n)) continue;
        // These names take no language line: the same text prints in both languages.
        ht2000 = QString::fromUtf8(text);
        any2000 = true;
    }
    if (any2000) setText("HT2000H_Name", ht2000);
    // Vials count from one on these samplers; sums in int, so 255 prints 256.
    const int vialShift =
        (last300 == 0 || last300 == 11 || last300 == 19 || last300 == 17 || last300 == 13) ? 1 : 0;
    setI("bHT300_FirstVial", int(m.bHT300_FirstVial) + vialShift);
    setI("bHT300_LastVial", int(m.bHT300_LastVial) + vialShift);
    setI("bHT300_Vial", int(m.bHT300_Vial) + vialShift);
    setI("bHT300_NumIntStandart", int(m.bHT300_NumIntStandart) + vialShift);

    // Codes 0 to 2 select injection, sample or series; the same table serves both wash moments.
    static const char* wash[3] = {"Инжекция\r\nInjection", "Проба\r\nSample",
                                  "Шаг серии\r\nSeries"};
    setLang("bHT300_TypePreWash", pick(wash, m.bHT300_TypePreWash));
    setLang("bHT300_TypePostWash", pick(wash, m.bHT300_TypePostWash));
    static const char* solvent[4] = {"A", "B", "C", "D"};
    setText("bHT300_SolventPreWash", QString::fromLatin1(pick(solvent, m.bHT300_SolventPreWash)));
    setText("bHT300_SolventPostWash", QString::fromLatin1(pick(solvent, m.bHT300_SolventPostWash)));
    MN(dHT300_VolumePreWash);
    MN(dHT300_VolumePostWash);
    MN(dHT300_VolumeSampleWash);
    MN(dHT300_Volume);
    MN(dHT300_VolumeAirGap);
    MN(dHT300_VolumeIntStandart);
    // The air volume is stored as a raw number, while the other volumes are written as text.
    MR(dHT300_VolumeAir);
    MI(bHT300_NumPreWash);
    MI(bHT300_NumPostWash);
    MI(bHT300_NumSampleWash);
    MI(bHT300_TimeViscosity);
    MI(bHT300_NumSroke);
    MI(bHT300_TimeWaitPre);
    MI(bHT300_TimeWaitPost);
    MI(bHT300_NumOneVialSeries);
    // The speed fields are chosen from the bits themselves, not from the winning name. Bit 13,
    // which shifts vial numbers, does not switch to the double fields here.
    if (!bit(0) && !bit(11) && !bit(17) && !bit(19)) {
        MI(iHT300_SpeedOut);
        MI(iHT300_SpeedIn);
    } else {
        // The two speeds of these samplers are separate fields.
        setR("iHT300_SpeedOut", m.dHT3000_SpeedOut);
        setR("iHT300_SpeedIn", m.dHT3000_SpeedIn);
    }
    static const char* injector[4] = {
        "Первый испаритель\r\nFirst injector", "Второй испаритель\r\nSecond injector",
        "Одна проба в 2 испарителя\r\nOne sample in 2 injectors",
        "Разные пробы в 2 испарителя\r\nDifferent samples in 2 injectors"};
    setLang("bHT300_TypeInjector", pick(injector, m.bHT300_TypeInjector));
    static const char* injection[2] = {"Одиночная\r\nSingle", "Серия\r\nSeries"};
    setLang("bHT300_TypeInjection", pick(injection, m.bHT300_TypeInjection));
    static const char* gap[2] = {"Одиночный\r\nSingle", "Двойной\r\nDual"};
    setLang("bHT300_TypeIntAirGap", pick(gap, m.bHT300_TypeIntAirGap));
}

// ---- add-on lines ----

QString ChromReportContent::Impl::unknownText(const QString& sep, const QString& pctSep) const {
    // Returns one or two lines with the undetected amounts. Callers pass the separators:
    // addOnLines uses "- " and "%", and identAddOnText uses " - " and "% ".
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_CHROM& c = o.chrom_.Chrom;
    const QString label = L("Недетектируемый компонент \r\nNondetected component");
    const double k1 = c.dProc_NoKnow, k2 = c.dProc_NoKnow2;
    // Calculation type 0, or type 1 with any add-on, gives one line: the first amount followed by
    // pctSep.
    if (m.bType_Calcul == 0 || (m.bType_Calcul == 1 && m.bType_CalculAdd != 0))
        return label + sep + G(k1, 7, 3) + pctSep;
    // Type 1 without an add-on gives two lines joined by CR LF. The first amount always leads, and
    // bSize_ConcNorm decides whether it is labelled by volume (0) or by mass (1).
    if (m.bType_Calcul == 1 && m.bType_CalculAdd == 0) {
        const QString vol = L(" % об.\r\n%vol."), mas = L(" % мас.\r\n% mas.");
        if (m.bSize_ConcNorm == 0)
            return label + sep + G(k1, 7, 3) + vol + QStringLiteral("\r\n") + label + sep +
                   G(k2, 7, 3) + mas;
        if (m.bSize_ConcNorm == 1)
            return label + sep + G(k1, 7, 3) + mas + QStringLiteral("\r\n") + label + sep +
                   G(k2, 7, 3) + vol;
    }
    // Any other calculation type or normalisation code yields an empty text.
    return {};
}

QString ChromReportContent::Impl::identAddOnText() const {
    const TYPE_METHOD& m = o.chrom_.method;
    const INFORM_CHROM& c = o.chrom_.Chrom;
    // Each calculation type below adds its own pieces; several blocks can contribute to the same
    // text in order.
    const int calc = m.bType_Calcul, add = m.bType_CalculAdd;
    QString s;
    // For type 1, at most one of the density, unknown-percent or N2/O2 pieces is added, chosen by
    // add-on code.
    if (calc == 1) {
        if (add == 3)
            s += L("Допустимый процент неизвестных = \r\nAllowed unknown percent") +
                 G(c.dNoKnow, 5, 3) + QStringLiteral(" ;");
        else if (add == 4)
            s += L("Плотность бензина,г/см3 = \r\nBenzin Density,g/sm3") +
                 G(c.dDensity_Benzin, 5, 3) + QStringLiteral(" ;");
        else if (add == 1 && c.dN2O2 > 0)
            s += L("Коэффициент K=N2/O2 : \r\nCoefficient K=N2/O2 : ") + G(c.dN2O2, 5, 3);
    }
    if (calc == 2) {
        // Each of the three contents is added, with a leading blank, only when its value is
        // positive.
        if (add == 2) {
            if (c.dCO2H2S > 0)
                s += u' ' + L("Содержание H2S+CO2 : \r\nContent H2S+CO2 : ") + G(c.dCO2H2S, 5, 3) +
                     QStringLiteral(" ,%");
            if (c.dSumN2O2 > 0)
                s += u' ' + L("Содержание O2+N2 : \r\nContent O2+N2 : ") + G(c.dSumN2O2, 5, 3) +
                     QStringLiteral(" ,%");
            if (c.dN2O2 > 0)
                s +=
                    u' ' + L("Коэффициент K=N2/O2 : \r\nCoefficient K=N2/O2 : ") + G(c.dN2O2, 5, 3);
        } else if (add == 5 && !c.bMerkaptan_GCOAnalysis) {
            s += L("Плотность нефти: \r\nOil density: ") + G(c.dDensity_Oil, 5, 3) +
                 L(" г/см3\r\n g/sm3");
        } else if (add == 5) {
            if (m.bType_GasMGost != 0)
                s += L("Молярная масса ГСО: \r\nMolar mass TM: ") +
                     G(c.dMerkaptan_MolarMass, 7, 3) + L(" г/моль\r\n g/mole");
            else
                s += L("Плотность газа: \r\nGas Density: ") + G(c.dMerkaptan_DensGas, 7, 3) +
                     L(" кг/м3\r\n kg/m3");
        } else if (add == 6) {
            s.clear();
        } else {
            static const char* volume[4] = {"мкл\r\nmcl", "мл\r\nml", "г\r\ng", "л\r\nl"};
            s += L("Объем пробы: \r\nSample volume: ") + G(c.dVolume, 7, 3) + u' ' +
                 L(pick(volume, m.bSize_Volume));
            if (add == 1)
                s += L("     Объемная доля этилового спирта: \r\n:Volume part of ethyl spirit") +
                     G(c.dSpirt, 5, 3) + u'%';
        }
    }
    // bSize_StandInt 0, 1 and 2 pick mass, volume and amount. Amount takes dQStand and skips the
    // pure-sample piece. Values above 2 add nothing.
    if (calc == 3 && add == 0) {
        const int st = m.bSize_StandInt;
        static const char* what[3] = {"Масса \r\nWeight ", "Объем \r\nVolume ",
                                      "Количество \r\nAmount"};
        static const char* unit[3] = {"г\r\ng", "мл\r\nml", "%\r\n%"};
        if (st <= 2) {
            s += L(what[st]) + L("внутреннего стандарта: \r\ninternal standart :") +
                 G(st == 2 ? double(c.dQStand) : double(c.dMassIntStd), 7, 3) + u' ' + L(unit[st]) +
                 QStringLiteral(" ;");
            if (st != 2) {
                const int vi = m.bSize_VolumeInt;
                s += u' ' + L(vi == 1 ? "Объем \r\nVolume " : "Масса \r\nWeight ") +
                     L("чистой пробы \r\npure sample") + G(c.dMassMain, 7, 3) +
                     L(vi == 1 ? "мл\r\nml" : "г\r\ng") + QStringLiteral(" ; ");
            }
        }
    }
    // The extract piece is appended for every calculation type above 1 when bProc_AddCoef is set.
    if (calc > 1 && c.bProc_AddCoef) {
        s += L("Обьем экстракта: \r\nExtract volume: ") + G(c.dProc_Coef1, 7, 3) +
             L(" мл\r\n ,ml") + L(" Навеска образца: \r\nMass of sample") + G(c.dProc_Coef2, 7, 3) +
             L(" мл(г)\r\n ml(g)");
    }
    if (calc == 3 && add == 1) {
        s += QStringLiteral(" , ") +
             L("Плотность бензина,г/см3 = \r\nThe density of gasoline, g/cm3 =") +
             G(c.dDensity_Benzin, 5, 3) + QStringLiteral(" ; ");
    }
    // This assigns rather than appends, so the extract piece added above does not appear for type
    // 3 with add-on 3. The unit depends on whether the concentration name contains the
    // grams-per-litre text.
    if (calc == 3 && add == 3) {
        const QString conc1 = FieldText(c.szName_Conc1);
        const QString unit =
            conc1.contains(L("г/л\r\ng/l")) ? L("мл*г/л\r\nml*g/l") : L("мл*‰\r\nml*‰");
        s = L("Стандарт: \r\nStandart: ") + G(c.dMassIntStd, 7, 3) + unit +
            L("; Проба: \r\n; Sample: ") + G(c.dMassMain, 7, 3) + L(" мл ;\r\n ml ;") +
            L("Коэф.биожидкости \r\nCoef.bioliquid") + G(c.dCoef_SME, 7, 3);
    }
    // The prefix is used only for types below 2, when peaks are not printed and either amount is
    // positive.
    const double k1 = c.dProc_NoKnow, k2 = c.dProc_NoKnow2;
    if (calc < 2 && !m.bPrint_Peak && (k1 > 0 || k2 > 0)) {
        QString prefix = unknownText(QStringLiteral(" - "), QStringLiteral("% "));
        // With mass first, a blank is placed before each line break.
        if (m.bSize_ConcNorm == 1) prefix.replace(QStringLiteral("\r\n"), QStringLiteral(" \r\n"));
        // An empty prefix, such as one from normalisation code 2, leaves the text unchanged.
        if (!prefix.isEmpty()) s = prefix + s;
    }
    return s;
}

void ChromReportContent::Impl::addOnLines() {
    const TYPE_METHOD& m = o.chrom_.method;
    // Types above 1 store a single blank; otherwise the undetected line is stored with the tighter
    // separators.
    if (m.bType_Calcul > 1)
        o.chromPeakAddOn_ = QStringLiteral(" ");
    else
        o.chromPeakAddOn_ = unknownText(QStringLiteral("- "), QStringLiteral("%"));
    o.identAddOn_ = identAddOnText();
    // Multi-line texts keep their breaks; the engine shows them as they stand.
    o.report_.setText(QStringLiteral("ChromPeakAddOn"), LiteralShown(o.chromPeakAddOn_));
    o.report_.setText(QStringLiteral("IdentAddOn"), LiteralShown(o.identAddOn_));
}

#undef MN
#undef MI
#undef MR
#undef MP

void ChromReportContent::SetCommonReportVariables() {
    // In design mode nothing is written, not even the dataset.
    if (job_.designMode) return;
    Impl& d = *d_;
    // The pressure-program dataset is registered before any variable is set.
    report_.registerDataset(QString::fromUtf8(ds::PressProgrColumn1DataSet),
                            PressureProgramRows(chrom_.method));
    // The order matters: fgc must run before gases, which skips the program gases for device type
    // 13, and processing stores the internal standard index.
    d.unitCaptions();
    d.documentGroup();
    d.temperatures();
    d.currents();
    d.programs();
    d.fgc();
    d.gases();
    d.sample();
    d.processing();
    d.sampler();
    // The add-on lines read the chromatogram record, so method-only prints skip them.
    if (!job_.methodPrint) d.addOnLines();
}

int InternalStandardIndex(const TChromModule& chrom) {
    // The last loaded component marked as one.
    int index = -1;
    // Scans compCount entries; with no component marked, the result stays -1.
    for (int i = 0; i < compCount(chrom); ++i)
        if (chrom.methCOMPS[std::size_t(i)].CompInfo.bComp_IntSt) index = i;
    return index;
}

QString CalculationTypeText(const TChromModule& chrom) {
    const int i = InternalStandardIndex(chrom);
    // With no internal standard, an empty name is passed; toStdString hands the name over as
    // UTF-8.
    const QString name =
        i >= 0 ? FieldText(chrom.methCOMPS[std::size_t(i)].CompInfo.szComp_Name) : QString();
    return QString::fromStdString(chrom.GetCalcType(name.toStdString()));
}

}  // namespace tiberlan::reports
