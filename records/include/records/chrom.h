// Chromatogram header, its device sub-records, peak, identification, group, journal and statistics
// records, and the graph descriptors. Packed, little-endian; every size and offset is checked at
// compile time. Generated from the record tables; edit with care.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/packed.h"

#pragma pack(push, 1)

// Nine bytes with no padding under the pack(1) in force: seven one-byte fields around one two-byte
// field. One copy sits in INFORM_CHROM as stInformOrbix at offset 2677, so it ends where
// bFlag_Config begins at 2686. Changing a field width here moves every later header field, and the
// offset asserts below then fail at compile time.
struct INFORM_ORBIX {
    std::uint8_t bFlag_Set;
    std::uint8_t bVer_PZU;
    // Two-byte value at offsets 2 and 3. With the little-endian order the low byte is at 2, and
    // bVer_FLASH follows directly at 4.
    std::uint16_t wData_PZU;
    std::uint8_t bVer_FLASH;
    std::uint8_t bVer_Plate;
    std::uint8_t bVer_RAM;
    std::uint8_t bCode_Proc;
    std::uint8_t bFreq_Proc;
};

// Fifteen one-byte fields, 15 bytes in all. No member is wider than a byte, so the layout would be
// the same even without packing. It is embedded as stInformOrbixAdd at header offset 3865 and ends
// at 3880, where bFlag_RelTime starts.
struct INFORM_ORBIX_ADD {
    std::uint8_t bVer_Setup;
    std::uint8_t bRD_Gaz;
    std::uint8_t bRD_H2;
    std::uint8_t bRD_Air;
    std::uint8_t bRD_Col1;
    std::uint8_t bRD_Col2;
    std::uint8_t bID;
    std::uint8_t bRR_H2;
    std::uint8_t bRR_Air;
    std::uint8_t bRR4_LineH2;
    std::uint8_t bRR4_LineRD1;
    std::uint8_t bTap_Blow;
    std::uint8_t bTap_Switch;
    std::uint8_t bNo_Injector;
    std::uint8_t bNo_Detector;
};

// Eleven bytes: two bytes, then the two-byte wTime_Flame, then seven bytes. It is embedded as
// stInformOrbixAdd2 at header offset 4001, between bWork3 (3999 and 4000) and bFlag_Names at 4012.
struct INFORM_ORBIX_ADD2 {
    std::uint8_t bFon_Min1;
    std::uint8_t bFon_Min2;
    // Occupies offsets 2 and 3, so bNum_Flame lands at 4 and the record totals 2 + 2 + 7 = 11
    // bytes.
    std::uint16_t wTime_Flame;
    std::uint8_t bNum_Flame;
    std::uint8_t bCoef_DTP1;
    std::uint8_t bCoef_DTP2;
    std::uint8_t bTemp_CloseDoor;
    std::uint8_t bTime_CloseDoor;
    std::uint8_t bType_Door;
    std::uint8_t bType_DAC;
};

// Two one-byte fields. In the header it sits at 4031, directly after the 18 bytes of
// szModuleDetOrbix that start at 4013, and iSampler_NumVial follows at 4033.
struct INFORM_ORBIX_ADD3 {
    std::uint8_t bLimit_ProgPress1;
    std::uint8_t bLimit_ProgPress2;
};

// A single-byte record. As stInformOrbixAdd4 it takes header offset 4058, between
// iNumData_MemoCalc (4054 to 4057) and bFlag_IntStand at 4059.
struct INFORM_ORBIX_ADD4 {
    std::uint8_t bCrio_Valve;
};

// A single-byte record. As stInformOrbixAdd5 it takes header offset 4081, just before
// bFlag_OldChromProc at 4082.
struct INFORM_ORBIX_ADD5 {
    std::uint8_t bRange_RRG;
};

// One graph descriptor of 386 bytes, laid out as follows: one byte, three title buffers of 161, 81
// and 81 bytes (1 to 323), three show flags (324 to 326), six doubles (327 to 374), seven bytes
// (375 to 381) and the four-byte iNumPoints (382 to 385). Ten of these are embedded in
// INFORM_CHROM from 4252, so that table spans 3860 bytes. Because the doubles start at 327, none
// of them is 8-byte aligned. Accessing them through the member names lets the compiler handle
// this, but a double pointer or reference formed to one addresses a misaligned location.
struct TAB_GRAPH {
    // non-zero in the last descriptor of a stored graph section
    std::uint8_t bLastGraph;
    // graph title
    char szTitle[161];
    // horizontal axis title
    char szAxisX_Title[81];
    // vertical axis title
    char szAxisY_Title[81];
    // title shown
    std::uint8_t bShowTitle;
    // horizontal axis title shown
    std::uint8_t bShowAxisX_Title;
    // vertical axis title shown
    std::uint8_t bShowAxisY_Title;
    // horizontal axis minimum
    double dAxisX_Min;
    // horizontal axis maximum
    double dAxisX_Max;
    // horizontal axis increment
    double dAxisX_Inc;
    // vertical axis minimum
    double dAxisY_Min;
    // vertical axis maximum
    double dAxisY_Max;
    // vertical axis increment
    double dAxisY_Inc;
    // value format of both axes: 0 "0", 1 "0.0", 2 "0.00", other values keep the format
    std::uint8_t bValueFormat;
    // not used
    std::uint8_t bReserved376;
    // the curve starts at the origin
    std::uint8_t bFromOrigin;
    // axis labels shown (both axes)
    std::uint8_t bShowLabels;
    // grid lines shown (both axes)
    std::uint8_t bShowGrid;
    // point markers drawn on the curve
    std::uint8_t bShowMarkers;
    // also plot points that have a zero coordinate
    std::uint8_t bShowZeroPoints;
    // number of TAB_GRAPH_POINT records that follow in a stored graph section
    std::int32_t iNumPoints;
};

// Two arrays of eleven doubles, 88 bytes each and 176 in all, with YCoefAdd starting at 88. It is
// embedded in INFORM_CHROM as stZoom_DetCoefs at 8287 and ends at 8463, where
// bModuleOnOffDet_Orbix starts. Each array has eleven entries, one more than the ten-entry arrays
// of the header, so any index 0 to 9 used there is also within range here.
struct TAllDetCoefArray {
    double YCoef[11];
    double YCoefAdd[11];
};

// Single byte. As stInformOrbixAdd6 it is at header offset 8464, followed by the 61-byte
// szName_Conc4.
struct INFORM_ORBIX_ADD6 {
    std::uint8_t bCanal_Att;
};

// Single byte at header offset 8607 as stInformOrbixAdd7, between szTextCalcUser_Err (8526 to
// 8606) and dGroup_SumPar at 8608.
struct INFORM_ORBIX_ADD7 {
    std::uint8_t bType_Sensor;
};

// Six bytes: a flag byte, a two-byte value at the odd offset 1, then day, month and year as three
// separate bytes. A date here is therefore three small integers, unlike the text in szDate. It is
// embedded as stInformFGC at header offset 8916, with wTapMax after it at 8922.
struct INFORM_FGC {
    std::uint8_t bFlag_Set;
    // Occupies offsets 1 and 2, not aligned to two bytes; bDate_Day follows at 3.
    std::uint16_t wVer_PZU;
    std::uint8_t bDate_Day;
    std::uint8_t bDate_Month;
    std::uint8_t bDate_Year;
};

// Single byte at header offset 12134 as stInformOrbixAdd8; stInformOrbixAdd9 follows immediately
// at 12135.
struct INFORM_ORBIX_ADD8 {
    std::uint8_t bType_RD;
};

// Single byte at header offset 12135, just before bFlag_MiddleLastChrom at 12136.
struct INFORM_ORBIX_ADD9 {
    std::uint8_t bVersion_Method;
};

// Two single bytes. As stInformOrbixAdd10 they take header offsets 12189 and 12190, right after
// the double dProc_NoKnow2 (12181 to 12188).
struct INFORM_ORBIX_ADD10 {
    std::uint8_t bFlag_ProgInjector;
    std::uint8_t bTermostat2;
};

// Single byte at header offset 12207 as stInformOrbixAdd11, followed by bNum_GradGCO at 12208.
struct INFORM_ORBIX_ADD11 {
    std::uint8_t bVersion_AddPlate;
};

// Single byte at header offset 12211 as stInformOrbixAdd12, between bModuleADC_2TCD and
// bPassportProbe.
struct INFORM_ORBIX_ADD12 {
    std::uint8_t bVersion_AddProcessor;
};

// Single byte at header offset 12218 as stInformOrbixAdd14, followed by bModuleADC_ECD at 12219.
struct INFORM_ORBIX_ADD14 {
    std::uint8_t bFlag_AddPlate;
};

// Two bytes at header offset 12246 as stInformOrbixAdd15. Its field names repeat two INFORM_CHROM
// members, bFlag_GasReg5 at 12180 and bFlag_RegPress3 at 12229. Those are separate bytes, so
// writing one copy leaves the other unchanged.
struct INFORM_ORBIX_ADD15 {
    std::uint8_t bFlag_GasReg5;
    std::uint8_t bFlag_RegPress3;
};

// The fixed chromatogram header, 12274 bytes with no padding. It carries the counts that size the
// blocks around it: per-detector last-peak indices, the last identification and group indices and
// the journal count. It also carries the stored record lengths iLong_Peak, iLong_Ident,
// iLong_Group, iLong_Static and iLong_Journal, which can be set against the declared sizes 201,
// 57, 57, 128 and 66 of the records below. It embeds the device sub-records, ten TAB_GRAPH
// descriptors and one TAllDetCoefArray. Many of its doubles start at offsets that are not
// multiples of 8.
struct INFORM_CHROM {
    // format version of the chromatogram; 14 is the only version that is read
    std::uint8_t bChrom_Version;
    // key text of the format; not checked on reading
    char szKey_Chrom[14];
    // stored length of this header in bytes; the signal starts at this offset of the file or
    // stream
    std::int32_t iLong_DatChrom;
    // stored length of one peak record
    std::int32_t iLong_Peak;
    // stored length of one identification record
    std::int32_t iLong_Ident;
    // stored length of one group record
    std::int32_t iLong_Group;
    // length in bytes of the additional-calculation text that follows the method
    std::int32_t iLong_Calc;
    // device (chromatograph or converter) code
    std::uint8_t bType_Device;
    std::uint8_t bChrom_Num;
    // detector-set code of the device; the character code of "2" (50) means that the modules are
    // the working detectors
    std::uint8_t bType_MultiDet;
    // Byte at offset 38. The four ten-entry byte arrays bWork_Dets, bMet_ModDet, bBasWrk and
    // bBasWrkMet follow back to back from 39 to 78, and bNum_BasWrk closes the group at 79.
    std::uint8_t bNumDetModule;
    // per detector
    std::uint8_t bWork_Dets[10];
    // Ten bytes at 49 to 58, the same entry count as the per-detector arrays on either side.
    std::uint8_t bMet_ModDet[10];
    // per detector: non-zero when the detector works, that is has a signal column
    std::uint8_t bBasWrk[10];
    // per detector: index of the method detector whose settings apply to it
    std::uint8_t bBasWrkMet[10];
    // number of working detectors = number of values per signal point
    std::uint8_t bNum_BasWrk;
    // ADC units per millivolt
    double dOne_MV;
    // acquisition rate, points per second
    float fChrom_Acp;
    // file name of the method
    char szFileMethod[260];
    // time of the chromatogram as text "hh:nn:ss"
    char szTime[9];
    // date of the chromatogram as text "dd.mm.yy"
    char szDate[9];
    // name of the chromatogram
    char szNameChrom[81];
    // First of two column descriptions with matching member types. This one is szCol_Name1,
    // dCol_Leng1 and dCol_Diam1 at 451 to 532; the second is szCol_Name2, dCol_Leng2 and
    // dCol_Diam2 at 8113 to 8194. bType_Column1, szCol_Factory1 and szCol_AddName1 likewise have
    // counterparts ending in 2.
    char szCol_Name1[66];
    // Starts at the odd offset 517 because the 66-byte name before it begins at 451; dCol_Diam1
    // follows at 525.
    double dCol_Leng1;
    double dCol_Diam1;
    // sample number
    std::int32_t iNumProba;
    // sample description
    char szProba[244];
    // comment
    char szComm[366];
    // operator name
    char szNameMan[61];
    // 260 bytes at 1208 to 1467, the same size as szFileMethod, szStart_SubChrom and
    // szFileMethodGrad.
    char szStart_AddProc[260];
    // file name of the blank chromatogram subtracted from this one
    char szStart_SubChrom[260];
    // Start of a run from 1728 to 1843: six doubles, the int32 iDeltaTemp, then eight more
    // doubles, fourteen doubles in all.
    double dVolume;
    double dProc_Coef1;
    double dProc_Coef2;
    double dProc_NoKnow;
    double dADCMax;
    double dTemp;
    // This four-byte int between doubles moves the next eight doubles off 8-byte boundaries, to
    // 1780, 1788 and so on. The run ends at 1843, and bProc_AddProc follows at 1844.
    std::int32_t iDeltaTemp;
    double dN2O2;
    double dSumN2O2;
    double dCO2H2S;
    double dNoKnow;
    double dSpirt;
    double dQStand;
    double dMassIntStd;
    double dMassMain;
    // the additional calculation was made
    std::uint8_t bProc_AddProc;
    // Byte at 1845. The three flag bytes at 1844 to 1846 end just before the int32 lSize_Method at
    // 1847.
    std::uint8_t bProc_AddCoef;
    std::uint8_t bProc_SubChrom;
    // stored length in bytes of the method block that follows the signal
    std::int32_t lSize_Method;
    // per detector: index of its last peak, −1 when it has none; the detector has this value + 1
    // peaks
    std::int32_t iChrom_NP[10];
    // index of the last identification record, −1 when there is none; there are this value + 1
    // records
    std::int32_t iChrom_Ident;
    // index of the last group record, −1 when there is none
    std::int32_t iChrom_Group;
    // shape [10][2], module-major: element 2 * m + k (area, height)
    double dChrom_SumPar[20];
    // number of signal points
    std::int32_t lChrom_Long;
    // per detector: smallest signal value, ADC units
    std::int32_t lChrom_Min[10];
    // per detector: largest signal value, ADC units
    std::int32_t lChrom_Max[10];
    // Five flag bytes at 2143 to 2147, directly after the two ten-entry int32 arrays lChrom_Min
    // and lChrom_Max (2063 to 2142).
    std::uint8_t bFlag_EditChrom;
    std::uint8_t bChrom_First;
    std::uint8_t bFlag_FonFiltr;
    std::uint8_t bFlag_FiltrReal;
    std::uint8_t bShiftDetector;
    // Ten int32 values at 2148 to 2187. Entry i starts at 2148 + 4 * i, so entry 9 is at 2184.
    std::int32_t iShiftDetector[10];
    // Ten bytes at 2188 to 2197. The single byte bWorkDetector at 2198 separates them from the ten
    // bytes of bDetVideo at 2199 to 2208.
    std::uint8_t bShowDetector[10];
    std::uint8_t bWorkDetector;
    std::uint8_t bDetVideo[10];
    std::uint8_t bFlag_MinusChrom;
    // Two doubles at 2210 to 2225, followed by the twenty doubles of dLimitY at 2226 to 2385. The
    // on/off bytes bLimitX_On and bLimitY_On come after both arrays, at 2386 and 2387.
    double dLimitX[2];
    double dLimitY[20];
    std::uint8_t bLimitX_On;
    std::uint8_t bLimitY_On;
    // Six int32 zoom values at 2388 to 2411, then three zoom flag bytes at 2412 to 2414.
    std::int32_t iZoom_StartTick;
    std::int32_t iZoom_EndTick;
    std::int32_t iZoom_YStart;
    std::int32_t iZoom_YEnd;
    std::int32_t iZoom_YMax;
    std::int32_t iZoom_XLong;
    std::uint8_t bZoom_IsZoomed;
    std::uint8_t bZoom_IsXZoomed;
    std::uint8_t bZoom_IsYZoomed;
    // Double at the odd offset 2415, followed by szDet_All at 2423.
    double dDensity_Benzin;
    // shape [10][6], 10 texts of 6 characters
    char szDet_All[60];
    // Byte at 2483, right after the 60 bytes of szDet_All.
    std::uint8_t bFlag_ChromConvert;
    // date and time of the chromatogram
    double dtDateTime;
    // Byte at 2492, after the double dtDateTime at 2484.
    std::uint8_t bFlag_MiddleChrom;
    std::uint8_t bShowSelect;
    // Three int32 selection values at 2494 to 2505, following the byte bShowSelect at 2493.
    std::int32_t iShowPeakSelect;
    std::int32_t iShowCompSelect;
    std::int32_t iShowGroupSelect;
    // stored length of one component-statistics record
    std::int32_t iLong_Static;
    // component-statistics records are present
    std::uint8_t bOut_Static;
    // Byte at 2511, between bOut_Static and the four int32 values iPosGridPeak to iPosGridStatic
    // at 2512 to 2527.
    std::uint8_t bTab_DirMethod;
    std::int32_t iPosGridPeak;
    std::int32_t iPosGridComp;
    std::int32_t iPosGridGroup;
    std::int32_t iPosGridStatic;
    // Six doubles, 48 bytes at 2528 to 2575. dGroup_SumPar at 8608 has the same six entries, while
    // dChrom_SumPar has twenty.
    double dIdent_SumPar[6];
    // reserved
    double dWork6[2];
    // stored length of one journal record
    std::int32_t iLong_Journal;
    // number of journal records
    std::int32_t iNum_Journal;
    // Double at 2600, after the journal count iNum_Journal at 2596 to 2599.
    double dDensity_Oil;
    // Five one-byte gas codes at 2608 to 2612.
    std::uint8_t bTypeOrbix_Gaz1;
    std::uint8_t bTypeOrbix_Gaz2;
    std::uint8_t bTypeOrbix_Gaz3;
    std::uint8_t bTypeOrbix_Gaz4;
    std::uint8_t bTypeTervik_Gaz;
    // Five two-byte values, wColMax to wSpr2DTPMax, at 2613 to 2622, all at odd offsets. A third
    // field of the same name pattern, wSpr3DTPMax, lies much later at 12147.
    std::uint16_t wColMax;
    std::uint16_t wDetMax;
    std::uint16_t wInjMax;
    std::uint16_t wSprDTPMax;
    std::uint16_t wSpr2DTPMax;
    // Double at 2623 to 2630; the flag bytes after it run up to 2649.
    double dAtmMin;
    std::uint8_t bFlag_InPress;
    std::uint8_t bFlag_RegPress1;
    std::uint8_t bFlag_Reg4H2;
    std::uint8_t bFlag_Reg4RD1;
    std::uint8_t bFlag_Mnemo;
    // Four two-entry byte arrays, bFlag_TypeCol, bGaz_Flow, bGaz_Down and bGaz_AddFlow, at 2636 to
    // 2643.
    std::uint8_t bFlag_TypeCol[2];
    std::uint8_t bGaz_Flow[2];
    std::uint8_t bGaz_Down[2];
    std::uint8_t bGaz_AddFlow[2];
    std::uint8_t bType_GazDTP1;
    std::uint8_t bType_GazDTP2;
    std::uint8_t bFlag_RegPress2;
    std::uint8_t bFlag_InPressH2;
    std::uint8_t bFlag_InPressAir;
    std::uint8_t bFlag_InPressGaz;
    // Three doubles at 2650 to 2673. Their name endings H2, Air and Gaz match the flag bytes
    // bFlag_InPressH2, bFlag_InPressAir and bFlag_InPressGaz at 2647 to 2649.
    double dInPress_H2;
    double dInPress_Air;
    double dInPress_Gaz;
    std::uint8_t bType_GazDTP1_2;
    std::uint8_t bType_GazDTP2_2;
    std::uint8_t bFlag_NoH2;
    // device information record (below)
    INFORM_ORBIX stInformOrbix;
    // Three flag bytes at 2686 to 2688, directly after the nine-byte stInformOrbix.
    std::uint8_t bFlag_Config;
    std::uint8_t bFlag_CompareChrom;
    std::uint8_t bFlag_Flame;
    // Four-byte int at 2689. It is followed by doubles at 2693 and 2701, then the ten doubles of
    // dCoef at 2709 to 2788.
    std::int32_t iFlameTime;
    double dFlameHyd;
    double dFlameAir;
    // ten additional-calculation coefficient values
    double dCoef[10];
    // Three 61-byte texts at 2789 to 2971. A fourth of the same size, szName_Conc4, lies at 8465.
    char szName_Conc1[61];
    char szName_Conc2[61];
    char szName_Conc3[61];
    // reserved
    std::uint8_t bWork29[551];
    // Double at 3523, directly after the 551 reserved bytes of bWork29 (2972 to 3522). The width
    // of that reserved block is what holds this offset and every later one in place.
    double dCoef_SME;
    // Two-byte value at the odd offset 3531.
    std::uint16_t wFEUMax;
    // Five flag bytes at 3533 to 3537, then the ten bytes of bFlag_In from 3538.
    std::uint8_t bFlag_SubChrom;
    std::uint8_t bFlag_AddChrom;
    std::uint8_t bFlag_FiltrChrom;
    std::uint8_t bFlag_InvertChrom;
    std::uint8_t bFlag_Coef;
    // ten flags: coefficient slot used
    std::uint8_t bFlag_In[10];
    // ten labels of 31 characters of the additional-calculation coefficients; shape [10][31], 10
    // texts of 31 characters
    char szCoef_Label[310];
    // Byte at 3858, immediately after the 310 bytes of szCoef_Label.
    std::uint8_t bFlag_Solution;
    // A byte and an int32 at 3859 and 3860 to 3863, with the same types and order as bCanMain and
    // iMainPeak in INFORM_IDENT. bIntStand_CanMain and iIntStand_MainPeak at 4060 repeat that
    // pairing.
    std::uint8_t bSolut_CanMain;
    std::int32_t iSolut_MainPeak;
    std::uint8_t bFlag_TestParChrom;
    // device information record (below)
    INFORM_ORBIX_ADD stInformOrbixAdd;
    // Two bytes at 3880 and 3881, after the fifteen-byte stInformOrbixAdd.
    std::uint8_t bFlag_RelTime;
    std::uint8_t bFlag_MetFiltr;
    // 18 bytes at 3882 to 3899, followed by nine single bytes at 3900 to 3908 whose names share
    // the Vesk part.
    char szDetVesk[18];
    std::uint8_t bFlagVesk_Det1;
    std::uint8_t bFlagVesk_Det2;
    std::uint8_t bFlagVesk_Det3;
    std::uint8_t bTypeVesk_Det1;
    std::uint8_t bTypeVesk_Det2;
    std::uint8_t bTypeVesk_Det3;
    std::uint8_t bFlagVesk_Inj1;
    std::uint8_t bFlagVesk_Inj2;
    std::uint8_t bFlagVesk_RegPress;
    // reserved
    std::uint8_t bWork31;
    // Byte at 3910, after the reserved byte bWork31. The int32 iErrSProc at 3911 and the 81-byte
    // szText_Err at 3915 to 3995 follow.
    std::uint8_t bFlag_ShiftChrom;
    std::int32_t iErrSProc;
    char szText_Err[81];
    std::uint8_t bFlag_ChromReserve;
    std::uint8_t bFlag_FirstAddCalc;
    std::uint8_t bFlag_FirstAddCalc2;
    // reserved
    std::uint8_t bWork3[2];
    // device information record (below)
    INFORM_ORBIX_ADD2 stInformOrbixAdd2;
    // Byte at 4012, then the three 6-byte texts of szModuleDetOrbix at 4013 to 4030. Text j starts
    // at 4013 + 6 * j, so the last one starts at 4025.
    std::uint8_t bFlag_Names;
    // shape [3][6], 3 texts of 6 characters
    char szModuleDetOrbix[18];
    INFORM_ORBIX_ADD3 stInformOrbixAdd3;
    // Four-byte int at 4033 to 4036.
    std::int32_t iSampler_NumVial;
    std::uint8_t bFlag_NamesAll;
    // date and time of the injection
    double dtDateTimeInject;
    // date and time of the peak processing
    double dtDateTimePeakProc;
    // Four-byte int at 4054, after the two date-time doubles at 4038 and 4046.
    std::int32_t iNumData_MemoCalc;
    INFORM_ORBIX_ADD4 stInformOrbixAdd4;
    std::uint8_t bFlag_IntStand;
    std::uint8_t bIntStand_CanMain;
    std::int32_t iIntStand_MainPeak;
    // 12 bytes at 4065 to 4076, then four single bytes at 4077 to 4080.
    char szDetPrismo[12];
    std::uint8_t bFlagPrismo_Det1;
    std::uint8_t bFlagPrismo_Det2;
    std::uint8_t bTypePrismo_Det1;
    std::uint8_t bTypePrismo_Det2;
    INFORM_ORBIX_ADD5 stInformOrbixAdd5;
    // Byte at 4082. The first column's type, maker and extra name follow at 4083, 4084 and 4105.
    std::uint8_t bFlag_OldChromProc;
    std::uint8_t bType_Column1;
    char szCol_Factory1[21];
    char szCol_AddName1[66];
    // number of used entries of the graph tables below
    std::uint8_t bNum_TabGraph;
    // Ten int32 values at 4172 to 4211, one per slot of stTabGraph. Only slots below bNum_TabGraph
    // are in use, so with bNum_TabGraph = 3 only entries 0, 1 and 2 count.
    std::int32_t iStartData_TabGraph[10];
    // Ten int32 values at 4212 to 4251, using the same ten-slot indexing as iStartData_TabGraph.
    std::int32_t iNumData_TabGraph[10];
    // 10 graph descriptors of 386 bytes (TAB_GRAPH, below)
    TAB_GRAPH stTabGraph[10];
    // Byte at 8112, the first byte after the 3860-byte stTabGraph table; the second column
    // description follows from 8113.
    std::uint8_t bNum_Col;
    char szCol_Name2[66];
    double dCol_Leng2;
    double dCol_Diam2;
    std::uint8_t bType_Column2;
    char szCol_Factory2[21];
    char szCol_AddName2[66];
    // main calculation type
    std::uint8_t bType_Calcul;
    // additional calculation type
    std::uint8_t bType_CalculAdd;
    // Two bytes at 8285 and 8286. They come after the calculation-type bytes at 8283 and 8284 and
    // before the 176-byte stZoom_DetCoefs at 8287.
    std::uint8_t bSize_Volume;
    std::uint8_t bZoom_DetCoefs;
    // scale coefficients per detector (below)
    TAllDetCoefArray stZoom_DetCoefs;
    // Byte at 8463, the first after stZoom_DetCoefs (8287 + 176).
    std::uint8_t bModuleOnOffDet_Orbix;
    INFORM_ORBIX_ADD6 stInformOrbixAdd6;
    char szName_Conc4[61];
    // 81 bytes at 8526 to 8606, the same size as szText_Err.
    char szTextCalcUser_Err[81];
    INFORM_ORBIX_ADD7 stInformOrbixAdd7;
    double dGroup_SumPar[6];
    // 260 bytes at 8656 to 8915, followed by the six-byte stInformFGC.
    char szFileMethodGrad[260];
    // device information record (below)
    INFORM_FGC stInformFGC;
    // Two-byte value at 8922 and 8923, after stInformFGC.
    std::uint16_t wTapMax;
    // First of seventeen consecutive doubles at 8924 to 9059 (17 * 8 = 136 bytes). The five
    // reserved doubles of dWork42 then fill 9060 to 9099.
    double dInPressMax_FGC;
    double dLinePressMax_FGC;
    double dLinePressMin_FGC;
    double dCol1PressMax_FGC;
    double dCol1PressMin_FGC;
    double dTColAdmission_FGC;
    double dTDetAdmission_FGC;
    double dTTapAdmission_FGC;
    double dGasAdmission_FGC;
    double dPressGasAdmission_FGC;
    double dPressValveAdmission_FGC;
    double dShiftDTP1_FGC;
    double dGasPressMax_FGC;
    double dGasPressMin_FGC;
    double dCol2PressMax_FGC;
    double dCol2PressMin_FGC;
    double dShiftDTP2_FGC;
    // reserved
    double dWork42[5];
    // Byte at 9100. The int32 values iMiddle_TimeBegin and iMiddle_TimeEnd take 9101 to 9108, and
    // bNum_Middle sits at 9109, just before the 935 bytes of szChrom_Middle.
    std::uint8_t bFlag_MiddleTimeChrom;
    std::int32_t iMiddle_TimeBegin;
    std::int32_t iMiddle_TimeEnd;
    std::uint8_t bNum_Middle;
    // names of the averaged chromatograms, 17 texts of 55 characters; shape [17][55], 17 texts
    // of 55 characters
    char szChrom_Middle[935];
    // Four bytes at 10045 to 10048, followed by the four doubles of dGas_HandFlame at 10049 to
    // 10080. Both arrays have four entries.
    std::uint8_t bFlag_GasFlame[4];
    double dGas_HandFlame[4];
    // Three bytes at 10081 to 10083, then the 258 reserved bytes of bWork77 up to 10341.
    std::uint8_t bStart_ContrGrad;
    std::uint8_t bFlag_ChromTDN;
    std::uint8_t bFlag_FirstGrad;
    // reserved
    std::uint8_t bWork77[258];
    // sampling place
    char szProbaPlace[61];
    // ten flags: fire-gas slot used
    std::uint8_t bFireGas_On[10];
    // ten component names of 25 characters; shape [10][25], 10 texts of 25 characters
    char szFireGas_Comp[250];
    // ten concentrations
    double dFireGas_Conc[10];
    // ten concentrations, second form
    double dFireGas_ConcU[10];
    // Three bytes at 10823 to 10825, after the second ten-double concentration array.
    std::uint8_t bFlag_GasOut;
    std::uint8_t bFlag_CalcGasOut;
    std::uint8_t bFlag_CalcGas;
    // 1300 bytes at 10826 to 12125, the largest text in the header; dtDateTimeProba follows at
    // 12126.
    char szChrom_CalcGas[1300];
    // date and time of the sample
    double dtDateTimeProba;
    INFORM_ORBIX_ADD8 stInformOrbixAdd8;
    INFORM_ORBIX_ADD9 stInformOrbixAdd9;
    // Byte at 12136. bUseNumPoint at 12137 comes before the two int32 values at 12138 and 12142.
    std::uint8_t bFlag_MiddleLastChrom;
    std::uint8_t bUseNumPoint;
    std::int32_t iWorkNumPoint;
    std::int32_t iWorkNumSubPoint;
    // Byte at 12146; the two-byte wSpr3DTPMax follows at the odd offset 12147.
    std::uint8_t bFlag_NoAir;
    // The third wSpr…DTPMax value; the first two are at 2619 and 2621. bType_GazDTP3 and
    // bType_GazDTP3_2 at 12149 and 12150 follow the naming of the earlier bType_GazDTP1 and
    // bType_GazDTP1_2 pairs.
    std::uint16_t wSpr3DTPMax;
    std::uint8_t bType_GazDTP3;
    std::uint8_t bType_GazDTP3_2;
    std::uint8_t bFlag_TestChromFireGas;
    // analysis number
    std::int32_t iNumAnalysis;
    // the chromatogram is under laboratory-information-system control
    std::uint8_t bControlLIMS;
    // sample number text
    char szNumProba[21];
    // Three flag bytes at 12178 to 12180. The last one shares its name with the field inside
    // stInformOrbixAdd15.
    std::uint8_t bFlag_ChromFlesh;
    std::uint8_t bFlag_ChromAir;
    std::uint8_t bFlag_GasReg5;
    double dProc_NoKnow2;
    INFORM_ORBIX_ADD10 stInformOrbixAdd10;
    // Two doubles at 12191 and 12199, between stInformOrbixAdd10 and stInformOrbixAdd11.
    double dGost31371_Press;
    double dGost31371_Temp;
    INFORM_ORBIX_ADD11 stInformOrbixAdd11;
    // Three bytes at 12208 to 12210.
    std::uint8_t bNum_GradGCO;
    std::uint8_t bModuleADC_3TCD;
    std::uint8_t bModuleADC_2TCD;
    INFORM_ORBIX_ADD12 stInformOrbixAdd12;
    // Six bytes at 12212 to 12217, between stInformOrbixAdd12 and stInformOrbixAdd14.
    std::uint8_t bPassportProbe;
    std::uint8_t bFlag_NoColumn;
    std::uint8_t bFlag_AddConfig;
    std::uint8_t bType_Injector;
    std::uint8_t bType_Syringe;
    std::uint8_t bType_Tray;
    INFORM_ORBIX_ADD14 stInformOrbixAdd14;
    // Byte at 12219, followed by the double dtDateTimeEnd at 12220.
    std::uint8_t bModuleADC_ECD;
    // date and time of the end of the run
    double dtDateTimeEnd;
    // Two bytes at 12228 and 12229, then two doubles at 12230 and 12238.
    std::uint8_t bMerkaptan_GCOAnalysis;
    std::uint8_t bFlag_RegPress3;
    double dMerkaptan_DensGas;
    double dMerkaptan_MolarMass;
    INFORM_ORBIX_ADD15 stInformOrbixAdd15;
    // Byte at 12248, after stInformOrbixAdd15 (12246 and 12247).
    std::uint8_t bChrom_ZeroLevel;
    // Three doubles at 12249 to 12272.
    double dProc_TimeBegCS2;
    double dProc_TimeEndCS2;
    double dProc_Area5010;
    // The last byte of the header, at 12273, which makes sizeof(INFORM_CHROM) 12274. A member
    // added after it grows the header, and the size assert below must change with it.
    std::uint8_t bModuleADC_TCD;
};

// Sixteen bytes: two doubles with no padding. A stored graph section carries iNumPoints of these
// after its TAB_GRAPH, so 25 points take 25 * 16 = 400 bytes.
struct TAB_GRAPH_POINT {
    // horizontal value
    double x;
    // vertical value
    double y;
};

// One peak, 201 bytes. The point fields are signal indices, so lNepp − lNbpp counts the points
// across the peak. For example, 1260 − 1200 = 60 points, and at fChrom_Acp = 20 points per second
// that is 3 s. The header's dOne_MV relates the ADC-unit fields to millivolts: with dOne_MV = 100,
// a difference of 500 ADC units is 500 / 100 = 5 mV.
struct INFORM_PEAK {
    // start point (index of the signal point)
    std::int32_t lNbpp;
    // signal value at the start, ADC units
    std::int32_t lBpp;
    // apex point
    std::int32_t lNmax;
    // signal value at the apex
    std::int32_t lMax;
    // bunch multiplier at the start
    std::int32_t iGrbpp;
    // status bits
    std::uint16_t wStype;
    // signal value at the end
    std::int32_t lEpp;
    // end point
    std::int32_t lNepp;
    // baseline value under the start, ADC units
    std::int32_t lBpp_Base;
    // baseline value under the end, ADC units
    std::int32_t lEpp_Base;
    // sum of raw values from the start (area before baseline correction)
    double dS;
    // retention time of the apex, minutes
    double dRetime;
    // area, mV·min
    double dArea;
    // height, mV
    double dHeight;
    // signal at the start above the baseline, ADC units
    double dBpp;
    // Three doubles at 78 to 101, followed by the int32 iComp at 102 to 105.
    double dRelVol;
    double dCHeight;
    double dCArea;
    std::int32_t iComp;
    double dIndex;
    // This byte at 114 shifts the three doubles after it to odd offsets 115, 123 and 131.
    std::uint8_t bOption;
    // relative error of the area, 0 to 1
    double dReerrA;
    // relative error of the height, 0 to 1
    double dReerrH;
    // spread measure
    double dVarP;
    // Byte at 139, followed by two doubles at 140 and 148.
    std::uint8_t bDet;
    double dKHeight;
    double dKArea;
    // A byte at 156, distinct from the two-byte wStype at offset 20. dWidth, dAsymmetry and
    // dEfficiency follow at 157, 165 and 173.
    std::uint8_t bStype2;
    double dWidth;
    double dAsymmetry;
    double dEfficiency;
    // Ten two-byte values, wGroup1 to wGroup10, at 181 to 200, so the record ends at 201. They are
    // separate members rather than an array, so code must name each one.
    std::uint16_t wGroup1;
    std::uint16_t wGroup2;
    std::uint16_t wGroup3;
    std::uint16_t wGroup4;
    std::uint16_t wGroup5;
    std::uint16_t wGroup6;
    std::uint16_t wGroup7;
    std::uint16_t wGroup8;
    std::uint16_t wGroup9;
    std::uint16_t wGroup10;
};

// One identification record, 57 bytes: five doubles (0 to 39), the byte bCanMain at 40, two int32
// values at 41 and 45, and dConcenUser at 49. iMainPeak counts within the peaks of the detector
// named by bCanMain, not across all detectors.
struct INFORM_IDENT {
    // concentration 1
    double dConcen;
    // concentration 2
    double dConcen2;
    // concentration 3
    double dConcen3;
    // Doubles at offsets 24 and 32, the positions where INFORM_GROUP keeps dArea and dHeight.
    double dFidpro;
    double dAmount;
    // detector channel of the main peak (the Work of a TDetector)
    std::uint8_t bCanMain;
    // index of the main peak among that detector's peaks
    std::int32_t iMainPeak;
    // index of the method component
    std::int32_t iNumIdent;
    // user concentration
    double dConcenUser;
};

// One group record with the same size (57 bytes) and the same member types at the same offsets as
// INFORM_IDENT. Only the names differ at offsets 24, 32 and 45: dArea, dHeight and iNumGroup here
// against dFidpro, dAmount and iNumIdent there.
struct INFORM_GROUP {
    // concentration 1
    double dConcen;
    // concentration 2
    double dConcen2;
    // concentration 3
    double dConcen3;
    double dArea;
    double dHeight;
    // detector channel of the main peak (the Work of a TDetector)
    std::uint8_t bCanMain;
    // index of the main peak among that detector's peaks
    std::int32_t iMainPeak;
    // index of the method group
    std::int32_t iNumGroup;
    // user concentration
    double dConcenUser;
};

// One journal entry of 66 bytes: an int32 time at 0, a 61-byte text at 4 to 64 and a type byte at
// 65. The header's iNum_Journal says how many such entries there are.
struct INFORM_JOURNAL {
    // time of the event, seconds
    std::int32_t lTime;
    // event text
    char szName[61];
    // 1 switched on, 2 switched off, other values none
    std::uint8_t bType;
};

// Sixteen doubles, 128 bytes. With s the statistic and k the concentration, a value is at dStat[4
// * s + k]. For example, the relative error in % of the second concentration (s = 3, k = 1) is
// dStat[13], at byte 104.
struct COMP_STATIC {
    // [4 statistics][4 concentrations], element 4 * s + k; s: 0 average, 1 standard deviation, 2
    // absolute error, 3 relative error in %; shape [4][4], statistic-major: element 4 * s + k
    double dStat[16];
};

#pragma pack(pop)

// Each size assert equals the plain sum of the member sizes, because pack(1) leaves no padding;
// here seven one-byte fields and one two-byte field give 9. offsetof works on these types because
// they are standard-layout. The asserts come after the pack pop but still check the packed layout,
// which was fixed when the types were declared.
static_assert(sizeof(INFORM_ORBIX) == 9);
static_assert(offsetof(INFORM_ORBIX, bFlag_Set) == 0);
static_assert(offsetof(INFORM_ORBIX, bVer_PZU) == 1);
static_assert(offsetof(INFORM_ORBIX, wData_PZU) == 2);
static_assert(offsetof(INFORM_ORBIX, bVer_FLASH) == 4);
static_assert(offsetof(INFORM_ORBIX, bVer_Plate) == 5);
static_assert(offsetof(INFORM_ORBIX, bVer_RAM) == 6);
static_assert(offsetof(INFORM_ORBIX, bCode_Proc) == 7);
static_assert(offsetof(INFORM_ORBIX, bFreq_Proc) == 8);

// Fifteen one-byte fields give 15 bytes, at offsets 0 to 14 in declaration order.
static_assert(sizeof(INFORM_ORBIX_ADD) == 15);
static_assert(offsetof(INFORM_ORBIX_ADD, bVer_Setup) == 0);
static_assert(offsetof(INFORM_ORBIX_ADD, bRD_Gaz) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD, bRD_H2) == 2);
static_assert(offsetof(INFORM_ORBIX_ADD, bRD_Air) == 3);
static_assert(offsetof(INFORM_ORBIX_ADD, bRD_Col1) == 4);
static_assert(offsetof(INFORM_ORBIX_ADD, bRD_Col2) == 5);
static_assert(offsetof(INFORM_ORBIX_ADD, bID) == 6);
static_assert(offsetof(INFORM_ORBIX_ADD, bRR_H2) == 7);
static_assert(offsetof(INFORM_ORBIX_ADD, bRR_Air) == 8);
static_assert(offsetof(INFORM_ORBIX_ADD, bRR4_LineH2) == 9);
static_assert(offsetof(INFORM_ORBIX_ADD, bRR4_LineRD1) == 10);
static_assert(offsetof(INFORM_ORBIX_ADD, bTap_Blow) == 11);
static_assert(offsetof(INFORM_ORBIX_ADD, bTap_Switch) == 12);
static_assert(offsetof(INFORM_ORBIX_ADD, bNo_Injector) == 13);
static_assert(offsetof(INFORM_ORBIX_ADD, bNo_Detector) == 14);

// 2 + 2 + 7 = 11, with the only two-byte field at offset 2.
static_assert(sizeof(INFORM_ORBIX_ADD2) == 11);
static_assert(offsetof(INFORM_ORBIX_ADD2, bFon_Min1) == 0);
static_assert(offsetof(INFORM_ORBIX_ADD2, bFon_Min2) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD2, wTime_Flame) == 2);
static_assert(offsetof(INFORM_ORBIX_ADD2, bNum_Flame) == 4);
static_assert(offsetof(INFORM_ORBIX_ADD2, bCoef_DTP1) == 5);
static_assert(offsetof(INFORM_ORBIX_ADD2, bCoef_DTP2) == 6);
static_assert(offsetof(INFORM_ORBIX_ADD2, bTemp_CloseDoor) == 7);
static_assert(offsetof(INFORM_ORBIX_ADD2, bTime_CloseDoor) == 8);
static_assert(offsetof(INFORM_ORBIX_ADD2, bType_Door) == 9);
static_assert(offsetof(INFORM_ORBIX_ADD2, bType_DAC) == 10);

static_assert(sizeof(INFORM_ORBIX_ADD3) == 2);
static_assert(offsetof(INFORM_ORBIX_ADD3, bLimit_ProgPress1) == 0);
static_assert(offsetof(INFORM_ORBIX_ADD3, bLimit_ProgPress2) == 1);

// Each one-byte wrapper has size 1 with its only field at 0, so embedding it in INFORM_CHROM adds
// exactly one byte.
static_assert(sizeof(INFORM_ORBIX_ADD4) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD4, bCrio_Valve) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD5) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD5, bRange_RRG) == 0);

// 1 + 161 + 81 + 81 + 3 + 6 * 8 + 7 + 4 = 386. The header's stTabGraph depends on this size: 4252
// + 10 * 386 = 8112 is asserted as the offset of bNum_Col.
static_assert(sizeof(TAB_GRAPH) == 386);
static_assert(offsetof(TAB_GRAPH, bLastGraph) == 0);
static_assert(offsetof(TAB_GRAPH, szTitle) == 1);
static_assert(offsetof(TAB_GRAPH, szAxisX_Title) == 162);
static_assert(offsetof(TAB_GRAPH, szAxisY_Title) == 243);
static_assert(offsetof(TAB_GRAPH, bShowTitle) == 324);
static_assert(offsetof(TAB_GRAPH, bShowAxisX_Title) == 325);
static_assert(offsetof(TAB_GRAPH, bShowAxisY_Title) == 326);
// 327 is odd because the three show bytes at 324 to 326 push the first double off any 8-byte
// boundary.
static_assert(offsetof(TAB_GRAPH, dAxisX_Min) == 327);
static_assert(offsetof(TAB_GRAPH, dAxisX_Max) == 335);
static_assert(offsetof(TAB_GRAPH, dAxisX_Inc) == 343);
static_assert(offsetof(TAB_GRAPH, dAxisY_Min) == 351);
static_assert(offsetof(TAB_GRAPH, dAxisY_Max) == 359);
static_assert(offsetof(TAB_GRAPH, dAxisY_Inc) == 367);
static_assert(offsetof(TAB_GRAPH, bValueFormat) == 375);
static_assert(offsetof(TAB_GRAPH, bReserved376) == 376);
static_assert(offsetof(TAB_GRAPH, bFromOrigin) == 377);
static_assert(offsetof(TAB_GRAPH, bShowLabels) == 378);
static_assert(offsetof(TAB_GRAPH, bShowGrid) == 379);
static_assert(offsetof(TAB_GRAPH, bShowMarkers) == 380);
static_assert(offsetof(TAB_GRAPH, bShowZeroPoints) == 381);
// iNumPoints takes the last four bytes, 382 to 385.
static_assert(offsetof(TAB_GRAPH, iNumPoints) == 382);

// 11 * 8 = 88 bytes per array, 176 for both.
static_assert(sizeof(TAllDetCoefArray) == 176);
static_assert(offsetof(TAllDetCoefArray, YCoef) == 0);
static_assert(offsetof(TAllDetCoefArray, YCoefAdd) == 88);

static_assert(sizeof(INFORM_ORBIX_ADD6) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD6, bCanal_Att) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD7) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD7, bType_Sensor) == 0);

// 1 + 2 + 1 + 1 + 1 = 6, with the two-byte field at offset 1.
static_assert(sizeof(INFORM_FGC) == 6);
static_assert(offsetof(INFORM_FGC, bFlag_Set) == 0);
static_assert(offsetof(INFORM_FGC, wVer_PZU) == 1);
static_assert(offsetof(INFORM_FGC, bDate_Day) == 3);
static_assert(offsetof(INFORM_FGC, bDate_Month) == 4);
static_assert(offsetof(INFORM_FGC, bDate_Year) == 5);

static_assert(sizeof(INFORM_ORBIX_ADD8) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD8, bType_RD) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD9) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD9, bVersion_Method) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD10) == 2);
static_assert(offsetof(INFORM_ORBIX_ADD10, bFlag_ProgInjector) == 0);
static_assert(offsetof(INFORM_ORBIX_ADD10, bTermostat2) == 1);

static_assert(sizeof(INFORM_ORBIX_ADD11) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD11, bVersion_AddPlate) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD12) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD12, bVersion_AddProcessor) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD14) == 1);
static_assert(offsetof(INFORM_ORBIX_ADD14, bFlag_AddPlate) == 0);

static_assert(sizeof(INFORM_ORBIX_ADD15) == 2);
static_assert(offsetof(INFORM_ORBIX_ADD15, bFlag_GasReg5) == 0);
static_assert(offsetof(INFORM_ORBIX_ADD15, bFlag_RegPress3) == 1);

// 12274 is the offset of the last member, bModuleADC_TCD at 12273, plus its one byte. A change to
// any member type or array length in INFORM_CHROM changes this value and at least one offset
// assert below.
static_assert(sizeof(INFORM_CHROM) == 12274);
static_assert(offsetof(INFORM_CHROM, bChrom_Version) == 0);
static_assert(offsetof(INFORM_CHROM, szKey_Chrom) == 1);
// 15 follows from the 1-byte version plus the 14-byte key.
static_assert(offsetof(INFORM_CHROM, iLong_DatChrom) == 15);
static_assert(offsetof(INFORM_CHROM, iLong_Peak) == 19);
static_assert(offsetof(INFORM_CHROM, iLong_Ident) == 23);
static_assert(offsetof(INFORM_CHROM, iLong_Group) == 27);
static_assert(offsetof(INFORM_CHROM, iLong_Calc) == 31);
static_assert(offsetof(INFORM_CHROM, bType_Device) == 35);
static_assert(offsetof(INFORM_CHROM, bChrom_Num) == 36);
static_assert(offsetof(INFORM_CHROM, bType_MultiDet) == 37);
static_assert(offsetof(INFORM_CHROM, bNumDetModule) == 38);
static_assert(offsetof(INFORM_CHROM, bWork_Dets) == 39);
static_assert(offsetof(INFORM_CHROM, bMet_ModDet) == 49);
static_assert(offsetof(INFORM_CHROM, bBasWrk) == 59);
static_assert(offsetof(INFORM_CHROM, bBasWrkMet) == 69);
static_assert(offsetof(INFORM_CHROM, bNum_BasWrk) == 79);
// dOne_MV is one of the few 8-aligned doubles in the header: 39 + 4 * 10 + 1 = 80.
static_assert(offsetof(INFORM_CHROM, dOne_MV) == 80);
static_assert(offsetof(INFORM_CHROM, fChrom_Acp) == 88);
// szFileMethod runs from 92 to 351, so szTime starts at 352 and szDate at 352 + 9 = 361.
static_assert(offsetof(INFORM_CHROM, szFileMethod) == 92);
static_assert(offsetof(INFORM_CHROM, szTime) == 352);
static_assert(offsetof(INFORM_CHROM, szDate) == 361);
static_assert(offsetof(INFORM_CHROM, szNameChrom) == 370);
static_assert(offsetof(INFORM_CHROM, szCol_Name1) == 451);
static_assert(offsetof(INFORM_CHROM, dCol_Leng1) == 517);
static_assert(offsetof(INFORM_CHROM, dCol_Diam1) == 525);
static_assert(offsetof(INFORM_CHROM, iNumProba) == 533);
static_assert(offsetof(INFORM_CHROM, szProba) == 537);
static_assert(offsetof(INFORM_CHROM, szComm) == 781);
static_assert(offsetof(INFORM_CHROM, szNameMan) == 1147);
static_assert(offsetof(INFORM_CHROM, szStart_AddProc) == 1208);
static_assert(offsetof(INFORM_CHROM, szStart_SubChrom) == 1468);
static_assert(offsetof(INFORM_CHROM, dVolume) == 1728);
static_assert(offsetof(INFORM_CHROM, dProc_Coef1) == 1736);
static_assert(offsetof(INFORM_CHROM, dProc_Coef2) == 1744);
static_assert(offsetof(INFORM_CHROM, dProc_NoKnow) == 1752);
static_assert(offsetof(INFORM_CHROM, dADCMax) == 1760);
static_assert(offsetof(INFORM_CHROM, dTemp) == 1768);
static_assert(offsetof(INFORM_CHROM, iDeltaTemp) == 1776);
static_assert(offsetof(INFORM_CHROM, dN2O2) == 1780);
static_assert(offsetof(INFORM_CHROM, dSumN2O2) == 1788);
static_assert(offsetof(INFORM_CHROM, dCO2H2S) == 1796);
static_assert(offsetof(INFORM_CHROM, dNoKnow) == 1804);
static_assert(offsetof(INFORM_CHROM, dSpirt) == 1812);
static_assert(offsetof(INFORM_CHROM, dQStand) == 1820);
static_assert(offsetof(INFORM_CHROM, dMassIntStd) == 1828);
static_assert(offsetof(INFORM_CHROM, dMassMain) == 1836);
static_assert(offsetof(INFORM_CHROM, bProc_AddProc) == 1844);
static_assert(offsetof(INFORM_CHROM, bProc_AddCoef) == 1845);
static_assert(offsetof(INFORM_CHROM, bProc_SubChrom) == 1846);
static_assert(offsetof(INFORM_CHROM, lSize_Method) == 1847);
// iChrom_NP spans 1851 to 1890, and iChrom_Ident follows at 1891. With {2, −1, 0} in the first
// three entries and −1 in the rest, the header counts 3 + 0 + 1 = 4 peaks.
static_assert(offsetof(INFORM_CHROM, iChrom_NP) == 1851);
static_assert(offsetof(INFORM_CHROM, iChrom_Ident) == 1891);
static_assert(offsetof(INFORM_CHROM, iChrom_Group) == 1895);
// dChrom_SumPar spans 1899 to 2058. Element 2 * m + k sits at 1899 + 8 * (2 * m + k), so the
// height (k = 1) of module 3 is element 7, at byte 1955.
static_assert(offsetof(INFORM_CHROM, dChrom_SumPar) == 1899);
// lChrom_Long at 2059 is the first byte after those 20 doubles. Together with bNum_BasWrk it sets
// the number of signal values: 6000 points with 3 working detectors give 18000 values.
static_assert(offsetof(INFORM_CHROM, lChrom_Long) == 2059);
static_assert(offsetof(INFORM_CHROM, lChrom_Min) == 2063);
static_assert(offsetof(INFORM_CHROM, lChrom_Max) == 2103);
static_assert(offsetof(INFORM_CHROM, bFlag_EditChrom) == 2143);
static_assert(offsetof(INFORM_CHROM, bChrom_First) == 2144);
static_assert(offsetof(INFORM_CHROM, bFlag_FonFiltr) == 2145);
static_assert(offsetof(INFORM_CHROM, bFlag_FiltrReal) == 2146);
static_assert(offsetof(INFORM_CHROM, bShiftDetector) == 2147);
static_assert(offsetof(INFORM_CHROM, iShiftDetector) == 2148);
static_assert(offsetof(INFORM_CHROM, bShowDetector) == 2188);
static_assert(offsetof(INFORM_CHROM, bWorkDetector) == 2198);
static_assert(offsetof(INFORM_CHROM, bDetVideo) == 2199);
static_assert(offsetof(INFORM_CHROM, bFlag_MinusChrom) == 2209);
static_assert(offsetof(INFORM_CHROM, dLimitX) == 2210);
static_assert(offsetof(INFORM_CHROM, dLimitY) == 2226);
static_assert(offsetof(INFORM_CHROM, bLimitX_On) == 2386);
static_assert(offsetof(INFORM_CHROM, bLimitY_On) == 2387);
static_assert(offsetof(INFORM_CHROM, iZoom_StartTick) == 2388);
static_assert(offsetof(INFORM_CHROM, iZoom_EndTick) == 2392);
static_assert(offsetof(INFORM_CHROM, iZoom_YStart) == 2396);
static_assert(offsetof(INFORM_CHROM, iZoom_YEnd) == 2400);
static_assert(offsetof(INFORM_CHROM, iZoom_YMax) == 2404);
static_assert(offsetof(INFORM_CHROM, iZoom_XLong) == 2408);
static_assert(offsetof(INFORM_CHROM, bZoom_IsZoomed) == 2412);
static_assert(offsetof(INFORM_CHROM, bZoom_IsXZoomed) == 2413);
static_assert(offsetof(INFORM_CHROM, bZoom_IsYZoomed) == 2414);
static_assert(offsetof(INFORM_CHROM, dDensity_Benzin) == 2415);
// szDet_All holds its six-character texts at 2423 + 6 * j, so the last one (j = 9) is at 2477 to
// 2482.
static_assert(offsetof(INFORM_CHROM, szDet_All) == 2423);
static_assert(offsetof(INFORM_CHROM, bFlag_ChromConvert) == 2483);
static_assert(offsetof(INFORM_CHROM, dtDateTime) == 2484);
static_assert(offsetof(INFORM_CHROM, bFlag_MiddleChrom) == 2492);
static_assert(offsetof(INFORM_CHROM, bShowSelect) == 2493);
static_assert(offsetof(INFORM_CHROM, iShowPeakSelect) == 2494);
static_assert(offsetof(INFORM_CHROM, iShowCompSelect) == 2498);
static_assert(offsetof(INFORM_CHROM, iShowGroupSelect) == 2502);
static_assert(offsetof(INFORM_CHROM, iLong_Static) == 2506);
static_assert(offsetof(INFORM_CHROM, bOut_Static) == 2510);
static_assert(offsetof(INFORM_CHROM, bTab_DirMethod) == 2511);
static_assert(offsetof(INFORM_CHROM, iPosGridPeak) == 2512);
static_assert(offsetof(INFORM_CHROM, iPosGridComp) == 2516);
static_assert(offsetof(INFORM_CHROM, iPosGridGroup) == 2520);
static_assert(offsetof(INFORM_CHROM, iPosGridStatic) == 2524);
static_assert(offsetof(INFORM_CHROM, dIdent_SumPar) == 2528);
static_assert(offsetof(INFORM_CHROM, dWork6) == 2576);
static_assert(offsetof(INFORM_CHROM, iLong_Journal) == 2592);
static_assert(offsetof(INFORM_CHROM, iNum_Journal) == 2596);
static_assert(offsetof(INFORM_CHROM, dDensity_Oil) == 2600);
static_assert(offsetof(INFORM_CHROM, bTypeOrbix_Gaz1) == 2608);
static_assert(offsetof(INFORM_CHROM, bTypeOrbix_Gaz2) == 2609);
static_assert(offsetof(INFORM_CHROM, bTypeOrbix_Gaz3) == 2610);
static_assert(offsetof(INFORM_CHROM, bTypeOrbix_Gaz4) == 2611);
static_assert(offsetof(INFORM_CHROM, bTypeTervik_Gaz) == 2612);
static_assert(offsetof(INFORM_CHROM, wColMax) == 2613);
static_assert(offsetof(INFORM_CHROM, wDetMax) == 2615);
static_assert(offsetof(INFORM_CHROM, wInjMax) == 2617);
static_assert(offsetof(INFORM_CHROM, wSprDTPMax) == 2619);
static_assert(offsetof(INFORM_CHROM, wSpr2DTPMax) == 2621);
static_assert(offsetof(INFORM_CHROM, dAtmMin) == 2623);
static_assert(offsetof(INFORM_CHROM, bFlag_InPress) == 2631);
static_assert(offsetof(INFORM_CHROM, bFlag_RegPress1) == 2632);
static_assert(offsetof(INFORM_CHROM, bFlag_Reg4H2) == 2633);
static_assert(offsetof(INFORM_CHROM, bFlag_Reg4RD1) == 2634);
static_assert(offsetof(INFORM_CHROM, bFlag_Mnemo) == 2635);
static_assert(offsetof(INFORM_CHROM, bFlag_TypeCol) == 2636);
static_assert(offsetof(INFORM_CHROM, bGaz_Flow) == 2638);
static_assert(offsetof(INFORM_CHROM, bGaz_Down) == 2640);
static_assert(offsetof(INFORM_CHROM, bGaz_AddFlow) == 2642);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP1) == 2644);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP2) == 2645);
static_assert(offsetof(INFORM_CHROM, bFlag_RegPress2) == 2646);
static_assert(offsetof(INFORM_CHROM, bFlag_InPressH2) == 2647);
static_assert(offsetof(INFORM_CHROM, bFlag_InPressAir) == 2648);
static_assert(offsetof(INFORM_CHROM, bFlag_InPressGaz) == 2649);
static_assert(offsetof(INFORM_CHROM, dInPress_H2) == 2650);
static_assert(offsetof(INFORM_CHROM, dInPress_Air) == 2658);
static_assert(offsetof(INFORM_CHROM, dInPress_Gaz) == 2666);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP1_2) == 2674);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP2_2) == 2675);
static_assert(offsetof(INFORM_CHROM, bFlag_NoH2) == 2676);
// stInformOrbix at 2677 plus its 9 bytes puts bFlag_Config at 2686.
static_assert(offsetof(INFORM_CHROM, stInformOrbix) == 2677);
static_assert(offsetof(INFORM_CHROM, bFlag_Config) == 2686);
static_assert(offsetof(INFORM_CHROM, bFlag_CompareChrom) == 2687);
static_assert(offsetof(INFORM_CHROM, bFlag_Flame) == 2688);
static_assert(offsetof(INFORM_CHROM, iFlameTime) == 2689);
static_assert(offsetof(INFORM_CHROM, dFlameHyd) == 2693);
static_assert(offsetof(INFORM_CHROM, dFlameAir) == 2701);
static_assert(offsetof(INFORM_CHROM, dCoef) == 2709);
static_assert(offsetof(INFORM_CHROM, szName_Conc1) == 2789);
static_assert(offsetof(INFORM_CHROM, szName_Conc2) == 2850);
static_assert(offsetof(INFORM_CHROM, szName_Conc3) == 2911);
// bWork29 at 2972 plus 551 bytes reaches 3523, the offset asserted for dCoef_SME on the next line.
static_assert(offsetof(INFORM_CHROM, bWork29) == 2972);
static_assert(offsetof(INFORM_CHROM, dCoef_SME) == 3523);
static_assert(offsetof(INFORM_CHROM, wFEUMax) == 3531);
static_assert(offsetof(INFORM_CHROM, bFlag_SubChrom) == 3533);
static_assert(offsetof(INFORM_CHROM, bFlag_AddChrom) == 3534);
static_assert(offsetof(INFORM_CHROM, bFlag_FiltrChrom) == 3535);
static_assert(offsetof(INFORM_CHROM, bFlag_InvertChrom) == 3536);
static_assert(offsetof(INFORM_CHROM, bFlag_Coef) == 3537);
static_assert(offsetof(INFORM_CHROM, bFlag_In) == 3538);
// Label i starts at 3548 + 31 * i, so label 9 occupies 3827 to 3857 and bFlag_Solution follows at
// 3858.
static_assert(offsetof(INFORM_CHROM, szCoef_Label) == 3548);
static_assert(offsetof(INFORM_CHROM, bFlag_Solution) == 3858);
static_assert(offsetof(INFORM_CHROM, bSolut_CanMain) == 3859);
static_assert(offsetof(INFORM_CHROM, iSolut_MainPeak) == 3860);
static_assert(offsetof(INFORM_CHROM, bFlag_TestParChrom) == 3864);
// 3865 + 15 = 3880, the offset of bFlag_RelTime.
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd) == 3865);
static_assert(offsetof(INFORM_CHROM, bFlag_RelTime) == 3880);
static_assert(offsetof(INFORM_CHROM, bFlag_MetFiltr) == 3881);
static_assert(offsetof(INFORM_CHROM, szDetVesk) == 3882);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_Det1) == 3900);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_Det2) == 3901);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_Det3) == 3902);
static_assert(offsetof(INFORM_CHROM, bTypeVesk_Det1) == 3903);
static_assert(offsetof(INFORM_CHROM, bTypeVesk_Det2) == 3904);
static_assert(offsetof(INFORM_CHROM, bTypeVesk_Det3) == 3905);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_Inj1) == 3906);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_Inj2) == 3907);
static_assert(offsetof(INFORM_CHROM, bFlagVesk_RegPress) == 3908);
static_assert(offsetof(INFORM_CHROM, bWork31) == 3909);
static_assert(offsetof(INFORM_CHROM, bFlag_ShiftChrom) == 3910);
static_assert(offsetof(INFORM_CHROM, iErrSProc) == 3911);
static_assert(offsetof(INFORM_CHROM, szText_Err) == 3915);
static_assert(offsetof(INFORM_CHROM, bFlag_ChromReserve) == 3996);
static_assert(offsetof(INFORM_CHROM, bFlag_FirstAddCalc) == 3997);
static_assert(offsetof(INFORM_CHROM, bFlag_FirstAddCalc2) == 3998);
static_assert(offsetof(INFORM_CHROM, bWork3) == 3999);
// 4001 + 11 = 4012, the offset of bFlag_Names.
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd2) == 4001);
static_assert(offsetof(INFORM_CHROM, bFlag_Names) == 4012);
static_assert(offsetof(INFORM_CHROM, szModuleDetOrbix) == 4013);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd3) == 4031);
static_assert(offsetof(INFORM_CHROM, iSampler_NumVial) == 4033);
static_assert(offsetof(INFORM_CHROM, bFlag_NamesAll) == 4037);
static_assert(offsetof(INFORM_CHROM, dtDateTimeInject) == 4038);
static_assert(offsetof(INFORM_CHROM, dtDateTimePeakProc) == 4046);
static_assert(offsetof(INFORM_CHROM, iNumData_MemoCalc) == 4054);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd4) == 4058);
static_assert(offsetof(INFORM_CHROM, bFlag_IntStand) == 4059);
static_assert(offsetof(INFORM_CHROM, bIntStand_CanMain) == 4060);
static_assert(offsetof(INFORM_CHROM, iIntStand_MainPeak) == 4061);
static_assert(offsetof(INFORM_CHROM, szDetPrismo) == 4065);
static_assert(offsetof(INFORM_CHROM, bFlagPrismo_Det1) == 4077);
static_assert(offsetof(INFORM_CHROM, bFlagPrismo_Det2) == 4078);
static_assert(offsetof(INFORM_CHROM, bTypePrismo_Det1) == 4079);
static_assert(offsetof(INFORM_CHROM, bTypePrismo_Det2) == 4080);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd5) == 4081);
static_assert(offsetof(INFORM_CHROM, bFlag_OldChromProc) == 4082);
static_assert(offsetof(INFORM_CHROM, bType_Column1) == 4083);
static_assert(offsetof(INFORM_CHROM, szCol_Factory1) == 4084);
static_assert(offsetof(INFORM_CHROM, szCol_AddName1) == 4105);
static_assert(offsetof(INFORM_CHROM, bNum_TabGraph) == 4171);
static_assert(offsetof(INFORM_CHROM, iStartData_TabGraph) == 4172);
static_assert(offsetof(INFORM_CHROM, iNumData_TabGraph) == 4212);
// 4252 + 10 * 386 = 8112, the offset of bNum_Col.
static_assert(offsetof(INFORM_CHROM, stTabGraph) == 4252);
static_assert(offsetof(INFORM_CHROM, bNum_Col) == 8112);
static_assert(offsetof(INFORM_CHROM, szCol_Name2) == 8113);
static_assert(offsetof(INFORM_CHROM, dCol_Leng2) == 8179);
static_assert(offsetof(INFORM_CHROM, dCol_Diam2) == 8187);
static_assert(offsetof(INFORM_CHROM, bType_Column2) == 8195);
static_assert(offsetof(INFORM_CHROM, szCol_Factory2) == 8196);
static_assert(offsetof(INFORM_CHROM, szCol_AddName2) == 8217);
static_assert(offsetof(INFORM_CHROM, bType_Calcul) == 8283);
static_assert(offsetof(INFORM_CHROM, bType_CalculAdd) == 8284);
static_assert(offsetof(INFORM_CHROM, bSize_Volume) == 8285);
static_assert(offsetof(INFORM_CHROM, bZoom_DetCoefs) == 8286);
// 8287 + 176 = 8463, the offset of bModuleOnOffDet_Orbix.
static_assert(offsetof(INFORM_CHROM, stZoom_DetCoefs) == 8287);
static_assert(offsetof(INFORM_CHROM, bModuleOnOffDet_Orbix) == 8463);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd6) == 8464);
static_assert(offsetof(INFORM_CHROM, szName_Conc4) == 8465);
static_assert(offsetof(INFORM_CHROM, szTextCalcUser_Err) == 8526);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd7) == 8607);
static_assert(offsetof(INFORM_CHROM, dGroup_SumPar) == 8608);
static_assert(offsetof(INFORM_CHROM, szFileMethodGrad) == 8656);
// 8916 + 6 = 8922, the offset of wTapMax.
static_assert(offsetof(INFORM_CHROM, stInformFGC) == 8916);
static_assert(offsetof(INFORM_CHROM, wTapMax) == 8922);
static_assert(offsetof(INFORM_CHROM, dInPressMax_FGC) == 8924);
static_assert(offsetof(INFORM_CHROM, dLinePressMax_FGC) == 8932);
static_assert(offsetof(INFORM_CHROM, dLinePressMin_FGC) == 8940);
static_assert(offsetof(INFORM_CHROM, dCol1PressMax_FGC) == 8948);
static_assert(offsetof(INFORM_CHROM, dCol1PressMin_FGC) == 8956);
static_assert(offsetof(INFORM_CHROM, dTColAdmission_FGC) == 8964);
static_assert(offsetof(INFORM_CHROM, dTDetAdmission_FGC) == 8972);
static_assert(offsetof(INFORM_CHROM, dTTapAdmission_FGC) == 8980);
static_assert(offsetof(INFORM_CHROM, dGasAdmission_FGC) == 8988);
static_assert(offsetof(INFORM_CHROM, dPressGasAdmission_FGC) == 8996);
static_assert(offsetof(INFORM_CHROM, dPressValveAdmission_FGC) == 9004);
static_assert(offsetof(INFORM_CHROM, dShiftDTP1_FGC) == 9012);
static_assert(offsetof(INFORM_CHROM, dGasPressMax_FGC) == 9020);
static_assert(offsetof(INFORM_CHROM, dGasPressMin_FGC) == 9028);
static_assert(offsetof(INFORM_CHROM, dCol2PressMax_FGC) == 9036);
static_assert(offsetof(INFORM_CHROM, dCol2PressMin_FGC) == 9044);
static_assert(offsetof(INFORM_CHROM, dShiftDTP2_FGC) == 9052);
static_assert(offsetof(INFORM_CHROM, dWork42) == 9060);
static_assert(offsetof(INFORM_CHROM, bFlag_MiddleTimeChrom) == 9100);
static_assert(offsetof(INFORM_CHROM, iMiddle_TimeBegin) == 9101);
static_assert(offsetof(INFORM_CHROM, iMiddle_TimeEnd) == 9105);
static_assert(offsetof(INFORM_CHROM, bNum_Middle) == 9109);
// Text i starts at 9110 + 55 * i, so the seventeenth (i = 16) is at 9990 to 10044 and
// bFlag_GasFlame follows at 10045.
static_assert(offsetof(INFORM_CHROM, szChrom_Middle) == 9110);
static_assert(offsetof(INFORM_CHROM, bFlag_GasFlame) == 10045);
static_assert(offsetof(INFORM_CHROM, dGas_HandFlame) == 10049);
static_assert(offsetof(INFORM_CHROM, bStart_ContrGrad) == 10081);
static_assert(offsetof(INFORM_CHROM, bFlag_ChromTDN) == 10082);
static_assert(offsetof(INFORM_CHROM, bFlag_FirstGrad) == 10083);
static_assert(offsetof(INFORM_CHROM, bWork77) == 10084);
static_assert(offsetof(INFORM_CHROM, szProbaPlace) == 10342);
static_assert(offsetof(INFORM_CHROM, bFireGas_On) == 10403);
// Name i starts at 10413 + 25 * i, so name 9 is at 10638 to 10662 and dFireGas_Conc follows at
// 10663.
static_assert(offsetof(INFORM_CHROM, szFireGas_Comp) == 10413);
// Two ten-double arrays: dFireGas_Conc at 10663 to 10742 and dFireGas_ConcU at 10743 to 10822.
static_assert(offsetof(INFORM_CHROM, dFireGas_Conc) == 10663);
static_assert(offsetof(INFORM_CHROM, dFireGas_ConcU) == 10743);
static_assert(offsetof(INFORM_CHROM, bFlag_GasOut) == 10823);
static_assert(offsetof(INFORM_CHROM, bFlag_CalcGasOut) == 10824);
static_assert(offsetof(INFORM_CHROM, bFlag_CalcGas) == 10825);
// 10826 + 1300 = 12126, the offset of dtDateTimeProba.
static_assert(offsetof(INFORM_CHROM, szChrom_CalcGas) == 10826);
static_assert(offsetof(INFORM_CHROM, dtDateTimeProba) == 12126);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd8) == 12134);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd9) == 12135);
static_assert(offsetof(INFORM_CHROM, bFlag_MiddleLastChrom) == 12136);
static_assert(offsetof(INFORM_CHROM, bUseNumPoint) == 12137);
static_assert(offsetof(INFORM_CHROM, iWorkNumPoint) == 12138);
static_assert(offsetof(INFORM_CHROM, iWorkNumSubPoint) == 12142);
static_assert(offsetof(INFORM_CHROM, bFlag_NoAir) == 12146);
static_assert(offsetof(INFORM_CHROM, wSpr3DTPMax) == 12147);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP3) == 12149);
static_assert(offsetof(INFORM_CHROM, bType_GazDTP3_2) == 12150);
static_assert(offsetof(INFORM_CHROM, bFlag_TestChromFireGas) == 12151);
static_assert(offsetof(INFORM_CHROM, iNumAnalysis) == 12152);
static_assert(offsetof(INFORM_CHROM, bControlLIMS) == 12156);
static_assert(offsetof(INFORM_CHROM, szNumProba) == 12157);
static_assert(offsetof(INFORM_CHROM, bFlag_ChromFlesh) == 12178);
static_assert(offsetof(INFORM_CHROM, bFlag_ChromAir) == 12179);
static_assert(offsetof(INFORM_CHROM, bFlag_GasReg5) == 12180);
static_assert(offsetof(INFORM_CHROM, dProc_NoKnow2) == 12181);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd10) == 12189);
static_assert(offsetof(INFORM_CHROM, dGost31371_Press) == 12191);
static_assert(offsetof(INFORM_CHROM, dGost31371_Temp) == 12199);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd11) == 12207);
static_assert(offsetof(INFORM_CHROM, bNum_GradGCO) == 12208);
static_assert(offsetof(INFORM_CHROM, bModuleADC_3TCD) == 12209);
static_assert(offsetof(INFORM_CHROM, bModuleADC_2TCD) == 12210);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd12) == 12211);
static_assert(offsetof(INFORM_CHROM, bPassportProbe) == 12212);
static_assert(offsetof(INFORM_CHROM, bFlag_NoColumn) == 12213);
static_assert(offsetof(INFORM_CHROM, bFlag_AddConfig) == 12214);
static_assert(offsetof(INFORM_CHROM, bType_Injector) == 12215);
static_assert(offsetof(INFORM_CHROM, bType_Syringe) == 12216);
static_assert(offsetof(INFORM_CHROM, bType_Tray) == 12217);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd14) == 12218);
static_assert(offsetof(INFORM_CHROM, bModuleADC_ECD) == 12219);
static_assert(offsetof(INFORM_CHROM, dtDateTimeEnd) == 12220);
static_assert(offsetof(INFORM_CHROM, bMerkaptan_GCOAnalysis) == 12228);
static_assert(offsetof(INFORM_CHROM, bFlag_RegPress3) == 12229);
static_assert(offsetof(INFORM_CHROM, dMerkaptan_DensGas) == 12230);
static_assert(offsetof(INFORM_CHROM, dMerkaptan_MolarMass) == 12238);
static_assert(offsetof(INFORM_CHROM, stInformOrbixAdd15) == 12246);
static_assert(offsetof(INFORM_CHROM, bChrom_ZeroLevel) == 12248);
static_assert(offsetof(INFORM_CHROM, dProc_TimeBegCS2) == 12249);
static_assert(offsetof(INFORM_CHROM, dProc_TimeEndCS2) == 12257);
static_assert(offsetof(INFORM_CHROM, dProc_Area5010) == 12265);
// 12273 + 1 = 12274, matching the size assert for INFORM_CHROM.
static_assert(offsetof(INFORM_CHROM, bModuleADC_TCD) == 12273);

// Two doubles, 16 bytes, with the second at 8.
static_assert(sizeof(TAB_GRAPH_POINT) == 16);
static_assert(offsetof(TAB_GRAPH_POINT, x) == 0);
static_assert(offsetof(TAB_GRAPH_POINT, y) == 8);

// wGroup10 at 199 plus its two bytes gives 201.
static_assert(sizeof(INFORM_PEAK) == 201);
static_assert(offsetof(INFORM_PEAK, lNbpp) == 0);
static_assert(offsetof(INFORM_PEAK, lBpp) == 4);
static_assert(offsetof(INFORM_PEAK, lNmax) == 8);
static_assert(offsetof(INFORM_PEAK, lMax) == 12);
static_assert(offsetof(INFORM_PEAK, iGrbpp) == 16);
static_assert(offsetof(INFORM_PEAK, wStype) == 20);
static_assert(offsetof(INFORM_PEAK, lEpp) == 22);
static_assert(offsetof(INFORM_PEAK, lNepp) == 26);
static_assert(offsetof(INFORM_PEAK, lBpp_Base) == 30);
static_assert(offsetof(INFORM_PEAK, lEpp_Base) == 34);
static_assert(offsetof(INFORM_PEAK, dS) == 38);
static_assert(offsetof(INFORM_PEAK, dRetime) == 46);
static_assert(offsetof(INFORM_PEAK, dArea) == 54);
static_assert(offsetof(INFORM_PEAK, dHeight) == 62);
static_assert(offsetof(INFORM_PEAK, dBpp) == 70);
static_assert(offsetof(INFORM_PEAK, dRelVol) == 78);
static_assert(offsetof(INFORM_PEAK, dCHeight) == 86);
static_assert(offsetof(INFORM_PEAK, dCArea) == 94);
static_assert(offsetof(INFORM_PEAK, iComp) == 102);
static_assert(offsetof(INFORM_PEAK, dIndex) == 106);
static_assert(offsetof(INFORM_PEAK, bOption) == 114);
// bOption's single byte at 114 moves dReerrA one byte past the 8-byte boundary. A stored 0.02 here
// means a 2 % relative error.
static_assert(offsetof(INFORM_PEAK, dReerrA) == 115);
static_assert(offsetof(INFORM_PEAK, dReerrH) == 123);
static_assert(offsetof(INFORM_PEAK, dVarP) == 131);
static_assert(offsetof(INFORM_PEAK, bDet) == 139);
static_assert(offsetof(INFORM_PEAK, dKHeight) == 140);
static_assert(offsetof(INFORM_PEAK, dKArea) == 148);
static_assert(offsetof(INFORM_PEAK, bStype2) == 156);
static_assert(offsetof(INFORM_PEAK, dWidth) == 157);
static_assert(offsetof(INFORM_PEAK, dAsymmetry) == 165);
static_assert(offsetof(INFORM_PEAK, dEfficiency) == 173);
static_assert(offsetof(INFORM_PEAK, wGroup1) == 181);
static_assert(offsetof(INFORM_PEAK, wGroup2) == 183);
static_assert(offsetof(INFORM_PEAK, wGroup3) == 185);
static_assert(offsetof(INFORM_PEAK, wGroup4) == 187);
static_assert(offsetof(INFORM_PEAK, wGroup5) == 189);
static_assert(offsetof(INFORM_PEAK, wGroup6) == 191);
static_assert(offsetof(INFORM_PEAK, wGroup7) == 193);
static_assert(offsetof(INFORM_PEAK, wGroup8) == 195);
static_assert(offsetof(INFORM_PEAK, wGroup9) == 197);
static_assert(offsetof(INFORM_PEAK, wGroup10) == 199);

// Five doubles (40 bytes), one byte, two int32 values and one double: 40 + 1 + 8 + 8 = 57.
static_assert(sizeof(INFORM_IDENT) == 57);
static_assert(offsetof(INFORM_IDENT, dConcen) == 0);
static_assert(offsetof(INFORM_IDENT, dConcen2) == 8);
static_assert(offsetof(INFORM_IDENT, dConcen3) == 16);
static_assert(offsetof(INFORM_IDENT, dFidpro) == 24);
static_assert(offsetof(INFORM_IDENT, dAmount) == 32);
static_assert(offsetof(INFORM_IDENT, bCanMain) == 40);
static_assert(offsetof(INFORM_IDENT, iMainPeak) == 41);
static_assert(offsetof(INFORM_IDENT, iNumIdent) == 45);
static_assert(offsetof(INFORM_IDENT, dConcenUser) == 49);

// The same offsets as INFORM_IDENT, so both records are 57 bytes.
static_assert(sizeof(INFORM_GROUP) == 57);
static_assert(offsetof(INFORM_GROUP, dConcen) == 0);
static_assert(offsetof(INFORM_GROUP, dConcen2) == 8);
static_assert(offsetof(INFORM_GROUP, dConcen3) == 16);
static_assert(offsetof(INFORM_GROUP, dArea) == 24);
static_assert(offsetof(INFORM_GROUP, dHeight) == 32);
static_assert(offsetof(INFORM_GROUP, bCanMain) == 40);
static_assert(offsetof(INFORM_GROUP, iMainPeak) == 41);
static_assert(offsetof(INFORM_GROUP, iNumGroup) == 45);
static_assert(offsetof(INFORM_GROUP, dConcenUser) == 49);

// 4 + 61 + 1 = 66.
static_assert(sizeof(INFORM_JOURNAL) == 66);
static_assert(offsetof(INFORM_JOURNAL, lTime) == 0);
static_assert(offsetof(INFORM_JOURNAL, szName) == 4);
static_assert(offsetof(INFORM_JOURNAL, bType) == 65);

// 16 * 8 = 128.
static_assert(sizeof(COMP_STATIC) == 128);
static_assert(offsetof(COMP_STATIC, dStat) == 0);
