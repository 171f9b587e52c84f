// Print settings and the result blocks of the secondary reports.
// Packed, little-endian; every size and offset is checked at compile time.
// Generated from the record tables; edit with care.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/packed.h"

#pragma pack(push, 1)

// Print settings as one packed block of 1346 bytes. With pack(1) no padding is inserted, so each
// field starts where the previous one ends, and the static_asserts after the pack(pop) pin the
// offsets. Adding, removing or resizing a field moves everything after it and changes the size.
// The stored blocks are then no longer the layout that packed.h expects to be used in place.
struct INFORM_PRINT {
    // version of the print settings; must be 16
    std::int32_t iPrint_Version;
    // These seven single bytes sit at offsets 4 to 10, directly after the 4-byte version, which
    // puts szNameFile at 11.
    std::uint8_t bFlag_RegPress1;
    std::uint8_t bFlag_RegPress2;
    std::uint8_t bFlag_RegGaz4;
    std::uint8_t bTypeOrbix_Gaz1;
    std::uint8_t bTypeOrbix_Gaz2;
    std::uint8_t bTypeOrbix_Gaz3;
    std::uint8_t bTypeOrbix_Gaz4;
    // This 61-byte buffer sits at offset 11, so bFlag_Flame lands at 72 and iFlameTime and the two
    // doubles after it start at odd offsets (73, 77, 85).
    char szNameFile[61];
    std::uint8_t bFlag_Flame;
    // This value sits at offset 73, which is not a multiple of 4. Access through the member name
    // lets the compiler handle the unaligned load and store. A std::int32_t pointer taken from it
    // does not get that handling, and neither do the other multi-byte fields of these records.
    std::int32_t iFlameTime;
    // These two doubles take eight bytes each at 77 and 85 and end at 93, where the six
    // single-byte fields begin.
    double dFlameHyd;
    double dFlameAir;
    // The six bytes from here to bFlag_InPressGaz occupy 93 to 98, which puts dInPress_H2 at 99.
    std::uint8_t bFlag_NoH2;
    std::uint8_t bFlag_NoAir;
    std::uint8_t bFlag_InPress;
    std::uint8_t bFlag_InPressH2;
    std::uint8_t bFlag_InPressAir;
    std::uint8_t bFlag_InPressGaz;
    // These three doubles sit at 99, 107 and 115 and end at 123, where the two bytes
    // bFlagVesk_Inj1 and bFlagVesk_Inj2 follow.
    double dInPress_H2;
    double dInPress_Air;
    double dInPress_Gaz;
    // These two bytes sit at 123 and 124, and the three peak-table arrays start at 125. Their 12 +
    // 48 + 12 bytes end at 197.
    std::uint8_t bFlagVesk_Inj1;
    std::uint8_t bFlagVesk_Inj2;
    // peak table: column shown, for columns 1 to 12
    std::uint8_t bOut_TabPeak[12];
    // peak table: column widths
    float fWidth_TabPeak[12];
    // peak table: column order
    std::uint8_t bNum_TabPeak[12];
    // component table: column shown, columns 1 to 11
    std::uint8_t bOut_TabComp[11];
    // component table: column widths
    float fWidth_TabComp[11];
    // component table: column order
    std::uint8_t bNum_TabComp[11];
    // method printing switches
    std::uint8_t bPrint_Met;
    // method printing switches
    std::uint8_t bPrint_MetPar[11];
    // This byte sits at 275 and is followed by three parameter bytes at 276 to 278. The component
    // switches then start at 279.
    std::uint8_t bPrint_Grad;
    std::uint8_t bPrint_GradPar[3];
    // component printing switches
    std::uint8_t bPrint_Comp;
    // component printing switches
    std::uint8_t bPrint_CompPar[4];
    // print only components iPrint_CompOne to iPrint_CompLast
    std::uint8_t bPrint_CompSelect;
    // These two int32 values sit at 285 and 289, right after the select byte at 284, and
    // bPrint_Group follows at 293.
    std::int32_t iPrint_CompOne;
    std::int32_t iPrint_CompLast;
    // group printing switches
    std::uint8_t bPrint_Group;
    // group printing switches
    std::uint8_t bPrint_GroupPar[3];
    // print only groups iPrint_GroupOne to iPrint_GroupLast
    std::uint8_t bPrint_GroupSelect;
    // These follow the same pattern as the component range: two int32 values at 298 and 302 after
    // bPrint_GroupSelect at 297, then the export-type byte at 306.
    std::int32_t iPrint_GroupOne;
    std::int32_t iPrint_GroupLast;
    // export type 0 to 14
    std::uint8_t bImport_Type;
    // export target file name
    char szImport_Name[261];
    // print a title block from the rich-text file szFirst_Name
    std::uint8_t bFlag_PageFirst;
    // print a closing block from the rich-text file szLast_Name
    std::uint8_t bFlag_PageLast;
    // title rich-text file
    char szFirst_Name[261];
    // closing rich-text file
    char szLast_Name[261];
    // group table: column shown, columns 1 to 11
    std::uint8_t bOut_TabGroup[11];
    // group table: column widths
    float fWidth_TabGroup[11];
    // group table: column order
    std::uint8_t bNum_TabGroup[11];
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // This single byte sits at 1163, between bPrint_Orientation at 1162 and the 14-entry
    // statistics arrays that start at 1164.
    std::uint8_t bPrint_Static;
    // component-statistics table: column shown, columns 1 to 14
    std::uint8_t bOut_TabStatic[14];
    // component-statistics table: column widths
    float fWidth_TabStatic[14];
    // component-statistics table: column order
    std::uint8_t bNum_TabStatic[14];
    // simple (dot-matrix) printing
    std::uint8_t bPrintSimple;
    // print the event journal
    std::uint8_t bPrint_Journal;
    // journal table: column shown, columns 1 to 4
    std::uint8_t bOut_TabBook[4];
    // journal table: column widths
    float fWidth_TabBook[4];
    // journal table: column order
    std::uint8_t bNum_TabBook[4];
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // These thirteen int16 values take 26 bytes, from 1278 to 1303. With the 4-byte dmFields
    // before them the device-mode group spans 1274 to 1303, and bExportSignal follows at 1304. The
    // same thirteen fields appear in the same order in every INFORM_ record of this file.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    // also write the signal as a text file when exporting
    std::uint8_t bExportSignal;
    // the component table lists the method components, found or not
    std::uint8_t bOutNoIdent;
    // also read and print the graphs of the additional calculation
    std::uint8_t bTabGraphFirst;
    // four flags: gas line used for manual ignition
    std::uint8_t bFlag_GasFlame[4];
    // four gas flows for manual ignition
    double dGas_HandFlame[4];
    // pressures printed in psi
    std::uint8_t bPressure_PSI;
    // These are the last two bytes, at 1344 and 1345. Because the size is 1346, nothing follows
    // them.
    std::uint8_t bFlag_RegGaz5;
    std::uint8_t bFlag_RegPress3;
};

// This is a packed block of 1602 bytes. Its first three fields (bNum_Chrom, the 81-byte
// szNameChrom and the 61-byte szNameMan) sit at offsets 0, 1 and 82. INFORM_STATIC_PRINT and
// INFORM_METROLOG_PRINT use the same offsets for these fields, and the three records diverge from
// 143 on.
struct INFORM_NOISE_SLOPE {
    std::uint8_t bNum_Chrom;
    char szNameChrom[81];
    char szNameMan[61];
    // This 51-byte buffer sits at 143, so the two interval doubles sit at 194 and 202.
    char szNameFile[51];
    double dInterval_Beg;
    double dInterval_End;
    // This 10-byte buffer sits at 210, and the six single bytes bNum_Page to bLimit_Noise follow
    // at 220 to 225.
    char szNameDet[10];
    std::uint8_t bNum_Page;
    std::uint8_t bWork_Noise;
    std::uint8_t bWork_Slope;
    std::uint8_t bTest_Noise;
    std::uint8_t bTest_Slope;
    std::uint8_t bLimit_Noise;
    // These eight doubles, dWork_Noise to dLimit, take 64 bytes from 226 and end at 290, where
    // iPrint_Index starts.
    double dWork_Noise;
    double dWork_Slope;
    double dLimit_Noise;
    double dLimit_Slope;
    double dLimit_NoiseDet;
    double dLimit_CN;
    double dLimit_Vgn;
    double dLimit;
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // simple (dot-matrix) printing
    std::uint8_t bPrintSimple;
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // In this record the device-mode group, with dmFields, spans 296 to 325, and bLimit_Propan
    // follows at 326.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    // This byte sits at 326 and is followed by four doubles at 327, 335, 343 and 351. bFlag_UECD
    // then sits at 359 and dLimit_UECD at 360 to 367.
    std::uint8_t bLimit_Propan;
    double dLimit_Mol;
    double dLimit_Percent;
    double dLimit_Press;
    double dLimit_Temp;
    std::uint8_t bFlag_UECD;
    double dLimit_UECD;
    // This byte sits at 368, just before the 625-byte text at 369. That text ends at 994, where
    // the 25-entry arrays begin.
    std::uint8_t bNumComp_FGC;
    char szNameComp_FGC[625];
    // There are three arrays of 25 doubles, 200 bytes each, at 994, 1194 and 1394. dLimit_Coef at
    // 1594 fills the last eight bytes up to 1602.
    double dConc_FGC[25];
    double dHeight_FGC[25];
    double dLimit_FGC[25];
    double dLimit_Coef;
};

// This is a packed block of 2762 bytes and the second largest record here. Its bulk is the
// 15-entry and 8-entry double arrays and the 765-byte szStat_File.
struct INFORM_STATIC_PRINT {
    std::uint8_t bNum_Chrom;
    char szNameChrom[81];
    char szNameMan[61];
    char szComp_Name[51];
    char szNameDet[10];
    // These three bytes sit at 204 to 206. The eight-byte bStat_Print follows at 207 to 214, then
    // bStat_Num at 215 and bStat_NumCalc at 216.
    std::uint8_t bComp_MainDet;
    std::uint8_t bComp_ModDet;
    std::uint8_t bStat_Flag;
    std::uint8_t bStat_Print[8];
    std::uint8_t bStat_Num;
    std::uint8_t bStat_NumCalc;
    // There are seven arrays of 15 doubles, 120 bytes each, from here to dStat_ConcUser, at 217,
    // 337, 457, 577, 697, 817 and 937. They end at 1057.
    double dStat_Retime[15];
    double dStat_Area[15];
    double dStat_Height[15];
    double dStat_Conc1[15];
    double dStat_Conc2[15];
    double dStat_Conc3[15];
    double dStat_ConcUser[15];
    // This 765-byte buffer runs from 1057 to 1822. There dStat_Calcul, another 120 bytes of
    // doubles, starts, and 1822 + 120 gives bStat_Size at 1942.
    char szStat_File[765];
    double dStat_Calcul[15];
    // These eight bytes sit at 1942. Six arrays of 8 doubles, 64 bytes each, follow at 1950, 2014,
    // 2078, 2142, 2206 and 2270 and end at 2334.
    std::uint8_t bStat_Size[8];
    double dStat_Middle[8];
    double dStat_Disp[8];
    double dStat_SCO[8];
    double dStat_RelSCO[8];
    double dStat_ValSCO[8];
    double dStat_IntSCO[8];
    // These eight bytes sit at 2334 and are followed by the 120-byte bStat_Anorm at 2342.
    // bFlag_NoAnorm then sits at 2462.
    std::uint8_t bStat_SizeAn[8];
    std::uint8_t bStat_Anorm[120];
    std::uint8_t bFlag_NoAnorm;
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // simple (dot-matrix) printing
    std::uint8_t bPrintSimple;
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // The device-mode group spans 2469 to 2498 here, and szImport_Name starts at 2499.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    // export target file name
    char szImport_Name[261];
    // These are the last two bytes, at 2760 and 2761, right after the 261-byte szImport_Name (2499
    // + 261 = 2760).
    std::uint8_t bFlag_ResultExcel;
    std::uint8_t bFlag_ChromNamesExcel;
};

// This is a packed block of 742 bytes. After the 260-byte szName_Met come three groups of the same
// shape: a flag byte, a 51-byte name, five doubles and five more doubles. Each group is 1 + 51 +
// 40 + 40 = 132 bytes, and the groups start at 260, 392 and 524.
struct INFORM_RTL {
    char szName_Met[260];
    // In the first group bFlag1 sits at 260, szName_Comp1 at 261, dPress1 at 312 (261 + 51) and
    // dTimes1 at 352 (312 + 40).
    std::uint8_t bFlag1;
    char szName_Comp1[51];
    double dPress1[5];
    double dTimes1[5];
    // The second group starts at 392, which is 260 + 132.
    std::uint8_t bFlag2;
    char szName_Comp2[51];
    double dPress2[5];
    double dTimes2[5];
    // The third group starts at 524 and ends at 656, where bFlag_Calc sits.
    std::uint8_t bFlag3;
    char szName_Comp3[51];
    double dPress3[5];
    double dTimes3[5];
    // This byte sits at 656 and is followed by six doubles, alternating time and pressure, from
    // 657 to 704. iPrint_Index then sits at 705.
    std::uint8_t bFlag_Calc;
    double dTime1;
    double dPressCalc1;
    double dTime2;
    double dPressCalc2;
    double dTime3;
    double dPressCalc3;
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // simple (dot-matrix) printing
    std::uint8_t bPrintSimple;
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // The device-mode group spans 711 to 740 here, and bPressure_PSI is the final byte at 741.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    // pressures printed in psi
    std::uint8_t bPressure_PSI;
};

// This is a packed block of 4835 bytes, the largest record here; 4608 of its bytes are
// szChrom_Name. CONVERGENCE_ROW is the 59-byte layout of the rows counted by iNum_Comp. With
// iNum_Comp = 3, for example, the rows add 3 × 59 = 177 bytes to the block.
struct INFORM_METROLOG_PRINT {
    std::uint8_t bNum_Chrom;
    char szNameChrom[81];
    char szNameMan[61];
    char szNameConc[41];
    // This int32 sits at 184, which is 143 plus the 41 bytes of szNameConc, and szChrom_Name
    // follows at 188.
    std::int32_t iNum_Chrom;
    // 18 texts of 256 characters, one per chromatogram of the series
    char szChrom_Name[18][256];
    // number of 59-byte convergence rows that follow the record in its block
    std::int32_t iNum_Comp;
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // This record has no bPrintSimple, so dmFields follows bPrint_Orientation (4804) directly at
    // 4805. dmCollate at 4833 fills the last two bytes.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
};

// This is a packed block of 487 bytes. Its three text buffers of 260, 51 and 10 bytes sit at 0,
// 260 and 311.
struct INFORM_PEAK_PROPERTY_PRINT {
    char szNameFile[260];
    char szComp_Name[51];
    char szNameDet[10];
    // This two-byte value sits at 321, so the doubles after it start at 323.
    std::uint16_t wNumPeak;
    // There are sixteen doubles from here to dAssimetry (at 443). They take 16 × 8 = 128 bytes,
    // and 323 + 128 gives iPrint_Index at 451.
    double dTimeBeg;
    double dTimeTop;
    double dTimeEnd;
    double dBeg;
    double dTop;
    double dEnd;
    double dWidthHalfHeigth;
    double dLengthColumn;
    double dDeadTime;
    double dNumTT;
    double dNumET;
    double dHeigthTT;
    double dNumTTOneM;
    double dNumETOneM;
    double dResolve;
    double dAssimetry;
    // printer index
    std::int32_t iPrint_Index;
    // page orientation
    std::uint8_t bPrint_Orientation;
    // simple (dot-matrix) printing
    std::uint8_t bPrintSimple;
    // field mask of the Windows printer device mode; the fields whose names begin with dm that
    // follow carry the device-mode values of the same names
    std::int32_t dmFields;
    // The device-mode group spans 457 to 486 here and closes the record.
    std::int16_t dmOrientation;
    std::int16_t dmPaperSize;
    std::int16_t dmPaperLength;
    std::int16_t dmPaperWidth;
    std::int16_t dmScale;
    std::int16_t dmCopies;
    std::int16_t dmDefaultSource;
    std::int16_t dmPrintQuality;
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
};

// This is a packed header of 626 bytes. It has the same first four fields as TYPE_PACKET and
// TYPE_PASSPORT: a version byte at 0, a 14-byte key at 1, and two int32 lengths at 15 and 19.
struct TYPE_GRAD {
    std::uint8_t bGrad_Version;
    char szKey_Grad[14];
    // stored length of this header
    std::int32_t iLong_Grad;
    // stored length of one TYPE_GRAD_ONE
    std::int32_t iLong_Grad_One;
    // This 71-byte buffer sits at 23 and the 497-byte comment at 94, which puts iMax_Grad at 591.
    char szName[71];
    char szComment[497];
    // number of TYPE_GRAD_ONE records that follow
    std::int32_t iMax_Grad;
    // This byte sits at 595. szNumDoc's 20 bytes follow at 596, then the double at 616 and the two
    // type bytes at 624 and 625.
    std::uint8_t bGrad_Size;
    char szNumDoc[20];
    double dtDateTimeDoc;
    std::uint8_t bTypeGCO;
    std::uint8_t bTypeGasGCO;
};

// This record is 68 bytes: a version byte, a 51-byte name at 1 and two doubles at 52 and 60. With
// iMax_Grad = 10 and iLong_Grad_One equal to 68, the records after the header take 10 × 68 = 680
// bytes.
struct TYPE_GRAD_ONE {
    std::uint8_t bGrad_Version;
    char szComp_Name[51];
    double dConc_Grad;
    double dConc_Error;
};

// This is a packed header of 599 bytes. After the shared prefix come three bytes at 23 to 25, a
// 71-byte szName at 26 and a 497-byte szComment at 97. iMax_Method sits at 594, and bMet_Skylark
// is the last byte at 598. PACKET_ENTRY below is 3541 bytes.
struct TYPE_PACKET {
    std::uint8_t bPacket_Version;
    char szKey_Packet[14];
    // stored length of this header
    std::int32_t iLong_Packet;
    // stored length of one packet entry
    std::int32_t iLong_Packet_One;
    std::uint8_t bChrom_Know;
    std::uint8_t bType_Device;
    std::uint8_t bType_MultiDet;
    char szName[71];
    char szComment[497];
    // number of packet entries that follow
    std::int32_t iMax_Method;
    std::uint8_t bMet_Skylark;
};

// This is a packed header of 456 bytes. After the shared prefix, the 61-byte szNameMan sits at 23
// and the 366-byte szCom at 84. iMax_Passport sits at 450, followed by two bytes at 454 and 455.
struct TYPE_PASSPORT {
    std::uint8_t bPassport_Version;
    char szKey_Passport[14];
    // stored length of this header
    std::int32_t iLong_Passport;
    // stored length of one TYPE_PASSPORT_ONE
    std::int32_t iLong_Passport_One;
    char szNameMan[61];
    char szCom[366];
    // number of TYPE_PASSPORT_ONE records that follow
    std::int32_t iMax_Passport;
    std::uint8_t bChrom;
    std::uint8_t bLims;
};

// This record is 603 bytes. Two int32 values sit at 1 and 5, and text buffers of 21, 61 and 244
// bytes sit at 9, 30 and 91. The double at 335 is followed by the 260-byte szChrom from 343 to the
// end.
struct TYPE_PASSPORT_ONE {
    std::uint8_t bPassport_Version;
    std::int32_t iNumVial;
    std::int32_t iNumProba;
    char szNumProba[21];
    char szProbaPlace[61];
    char szProba[244];
    double dtDateTimeProba;
    char szChrom[260];
};

// This row is 59 bytes: the 51-byte name and then the double at 51, with no padding between them.
struct CONVERGENCE_ROW {
    // component name
    char szComp_Name[51];
    // convergence; -1 = not determined
    double dConv;
};

// This entry is 3541 bytes. bMet_Reserved0 and the 3264-byte bMet_Opaque are carried unchanged, so
// an edited entry must write their bytes back as read. dtMet_Time takes the day-count form of
// datetime.h: 1.25 is 31 December 1899, 06:00, which fromDayCount returns as calendar fields.
// bMet_TimeWeek uses the numbering isoWeekday returns, and bMet_TimeMonth the 1..12 range of
// CivilDateTime::month.
struct PACKET_ENTRY {
    // carried unchanged
    std::uint8_t bMet_Reserved0;
    // repetitions
    std::int32_t iMet_Repeat;
    // method file path
    char szMet_Name[260];
    // carried unchanged
    std::uint8_t bMet_Opaque[3264];
    // start at a set time
    std::uint8_t bMet_TimeOn;
    // start time
    double dtMet_Time;
    // day of week 1 (Monday) .. 7, other values none
    std::uint8_t bMet_TimeWeek;
    // month 1 .. 12, other values none
    std::uint8_t bMet_TimeMonth;
    // day of month, 0 none
    std::uint8_t bMet_TimeDay;
};

#pragma pack(pop)

// The size is the last offset plus the last field's size: bFlag_RegPress3 at 1345, one byte, gives
// 1346. Changing any field above fails this assert or one of the offset asserts at compile time.
static_assert(sizeof(INFORM_PRINT) == 1346);
// Each offset is the previous offset plus the previous field's size. For example, fWidth_TabPeak
// at 137 is 125 plus the 12 bytes of bOut_TabPeak, and bNum_TabPeak at 185 is 137 plus 12 floats
// of 4 bytes.
static_assert(offsetof(INFORM_PRINT, iPrint_Version) == 0);
static_assert(offsetof(INFORM_PRINT, bFlag_RegPress1) == 4);
static_assert(offsetof(INFORM_PRINT, bFlag_RegPress2) == 5);
static_assert(offsetof(INFORM_PRINT, bFlag_RegGaz4) == 6);
static_assert(offsetof(INFORM_PRINT, bTypeOrbix_Gaz1) == 7);
static_assert(offsetof(INFORM_PRINT, bTypeOrbix_Gaz2) == 8);
static_assert(offsetof(INFORM_PRINT, bTypeOrbix_Gaz3) == 9);
static_assert(offsetof(INFORM_PRINT, bTypeOrbix_Gaz4) == 10);
static_assert(offsetof(INFORM_PRINT, szNameFile) == 11);
static_assert(offsetof(INFORM_PRINT, bFlag_Flame) == 72);
static_assert(offsetof(INFORM_PRINT, iFlameTime) == 73);
static_assert(offsetof(INFORM_PRINT, dFlameHyd) == 77);
static_assert(offsetof(INFORM_PRINT, dFlameAir) == 85);
static_assert(offsetof(INFORM_PRINT, bFlag_NoH2) == 93);
static_assert(offsetof(INFORM_PRINT, bFlag_NoAir) == 94);
static_assert(offsetof(INFORM_PRINT, bFlag_InPress) == 95);
static_assert(offsetof(INFORM_PRINT, bFlag_InPressH2) == 96);
static_assert(offsetof(INFORM_PRINT, bFlag_InPressAir) == 97);
static_assert(offsetof(INFORM_PRINT, bFlag_InPressGaz) == 98);
static_assert(offsetof(INFORM_PRINT, dInPress_H2) == 99);
static_assert(offsetof(INFORM_PRINT, dInPress_Air) == 107);
static_assert(offsetof(INFORM_PRINT, dInPress_Gaz) == 115);
static_assert(offsetof(INFORM_PRINT, bFlagVesk_Inj1) == 123);
static_assert(offsetof(INFORM_PRINT, bFlagVesk_Inj2) == 124);
static_assert(offsetof(INFORM_PRINT, bOut_TabPeak) == 125);
static_assert(offsetof(INFORM_PRINT, fWidth_TabPeak) == 137);
static_assert(offsetof(INFORM_PRINT, bNum_TabPeak) == 185);
// For the component table, 185 + 12 = 197 and 197 + 11 = 208 for the widths. 208 + 11 × 4 = 252
// gives the order bytes, and bPrint_Met follows at 263.
static_assert(offsetof(INFORM_PRINT, bOut_TabComp) == 197);
static_assert(offsetof(INFORM_PRINT, fWidth_TabComp) == 208);
static_assert(offsetof(INFORM_PRINT, bNum_TabComp) == 252);
static_assert(offsetof(INFORM_PRINT, bPrint_Met) == 263);
static_assert(offsetof(INFORM_PRINT, bPrint_MetPar) == 264);
static_assert(offsetof(INFORM_PRINT, bPrint_Grad) == 275);
static_assert(offsetof(INFORM_PRINT, bPrint_GradPar) == 276);
static_assert(offsetof(INFORM_PRINT, bPrint_Comp) == 279);
static_assert(offsetof(INFORM_PRINT, bPrint_CompPar) == 280);
static_assert(offsetof(INFORM_PRINT, bPrint_CompSelect) == 284);
static_assert(offsetof(INFORM_PRINT, iPrint_CompOne) == 285);
static_assert(offsetof(INFORM_PRINT, iPrint_CompLast) == 289);
static_assert(offsetof(INFORM_PRINT, bPrint_Group) == 293);
static_assert(offsetof(INFORM_PRINT, bPrint_GroupPar) == 294);
static_assert(offsetof(INFORM_PRINT, bPrint_GroupSelect) == 297);
static_assert(offsetof(INFORM_PRINT, iPrint_GroupOne) == 298);
static_assert(offsetof(INFORM_PRINT, iPrint_GroupLast) == 302);
static_assert(offsetof(INFORM_PRINT, bImport_Type) == 306);
// The 261-byte export name gives 307 + 261 = 568 for the two page flags. The two 261-byte file
// names then sit at 570 and 831 and end at 1092.
static_assert(offsetof(INFORM_PRINT, szImport_Name) == 307);
static_assert(offsetof(INFORM_PRINT, bFlag_PageFirst) == 568);
static_assert(offsetof(INFORM_PRINT, bFlag_PageLast) == 569);
static_assert(offsetof(INFORM_PRINT, szFirst_Name) == 570);
static_assert(offsetof(INFORM_PRINT, szLast_Name) == 831);
// The group table takes 11 + 44 + 11 = 66 bytes, from 1092 to 1158.
static_assert(offsetof(INFORM_PRINT, bOut_TabGroup) == 1092);
static_assert(offsetof(INFORM_PRINT, fWidth_TabGroup) == 1103);
static_assert(offsetof(INFORM_PRINT, bNum_TabGroup) == 1147);
static_assert(offsetof(INFORM_PRINT, iPrint_Index) == 1158);
static_assert(offsetof(INFORM_PRINT, bPrint_Orientation) == 1162);
static_assert(offsetof(INFORM_PRINT, bPrint_Static) == 1163);
// The statistics table takes 14 + 56 + 14 = 84 bytes, from 1164 to 1248.
static_assert(offsetof(INFORM_PRINT, bOut_TabStatic) == 1164);
static_assert(offsetof(INFORM_PRINT, fWidth_TabStatic) == 1178);
static_assert(offsetof(INFORM_PRINT, bNum_TabStatic) == 1234);
static_assert(offsetof(INFORM_PRINT, bPrintSimple) == 1248);
static_assert(offsetof(INFORM_PRINT, bPrint_Journal) == 1249);
// The journal table takes 4 + 16 + 4 = 24 bytes, from 1250 to 1274, where dmFields starts.
static_assert(offsetof(INFORM_PRINT, bOut_TabBook) == 1250);
static_assert(offsetof(INFORM_PRINT, fWidth_TabBook) == 1254);
static_assert(offsetof(INFORM_PRINT, bNum_TabBook) == 1270);
static_assert(offsetof(INFORM_PRINT, dmFields) == 1274);
static_assert(offsetof(INFORM_PRINT, dmOrientation) == 1278);
static_assert(offsetof(INFORM_PRINT, dmPaperSize) == 1280);
static_assert(offsetof(INFORM_PRINT, dmPaperLength) == 1282);
static_assert(offsetof(INFORM_PRINT, dmPaperWidth) == 1284);
static_assert(offsetof(INFORM_PRINT, dmScale) == 1286);
static_assert(offsetof(INFORM_PRINT, dmCopies) == 1288);
static_assert(offsetof(INFORM_PRINT, dmDefaultSource) == 1290);
static_assert(offsetof(INFORM_PRINT, dmPrintQuality) == 1292);
static_assert(offsetof(INFORM_PRINT, dmColor) == 1294);
static_assert(offsetof(INFORM_PRINT, dmDuplex) == 1296);
static_assert(offsetof(INFORM_PRINT, dmYResolution) == 1298);
static_assert(offsetof(INFORM_PRINT, dmTTOption) == 1300);
static_assert(offsetof(INFORM_PRINT, dmCollate) == 1302);
static_assert(offsetof(INFORM_PRINT, bExportSignal) == 1304);
static_assert(offsetof(INFORM_PRINT, bOutNoIdent) == 1305);
static_assert(offsetof(INFORM_PRINT, bTabGraphFirst) == 1306);
static_assert(offsetof(INFORM_PRINT, bFlag_GasFlame) == 1307);
// The four doubles take 32 bytes, so 1311 + 32 gives 1343 for bPressure_PSI.
static_assert(offsetof(INFORM_PRINT, dGas_HandFlame) == 1311);
static_assert(offsetof(INFORM_PRINT, bPressure_PSI) == 1343);
static_assert(offsetof(INFORM_PRINT, bFlag_RegGaz5) == 1344);
static_assert(offsetof(INFORM_PRINT, bFlag_RegPress3) == 1345);

// dLimit_Coef at 1594 plus its eight bytes gives 1602.
static_assert(sizeof(INFORM_NOISE_SLOPE) == 1602);
static_assert(offsetof(INFORM_NOISE_SLOPE, bNum_Chrom) == 0);
static_assert(offsetof(INFORM_NOISE_SLOPE, szNameChrom) == 1);
static_assert(offsetof(INFORM_NOISE_SLOPE, szNameMan) == 82);
static_assert(offsetof(INFORM_NOISE_SLOPE, szNameFile) == 143);
static_assert(offsetof(INFORM_NOISE_SLOPE, dInterval_Beg) == 194);
static_assert(offsetof(INFORM_NOISE_SLOPE, dInterval_End) == 202);
static_assert(offsetof(INFORM_NOISE_SLOPE, szNameDet) == 210);
static_assert(offsetof(INFORM_NOISE_SLOPE, bNum_Page) == 220);
static_assert(offsetof(INFORM_NOISE_SLOPE, bWork_Noise) == 221);
static_assert(offsetof(INFORM_NOISE_SLOPE, bWork_Slope) == 222);
static_assert(offsetof(INFORM_NOISE_SLOPE, bTest_Noise) == 223);
static_assert(offsetof(INFORM_NOISE_SLOPE, bTest_Slope) == 224);
static_assert(offsetof(INFORM_NOISE_SLOPE, bLimit_Noise) == 225);
static_assert(offsetof(INFORM_NOISE_SLOPE, dWork_Noise) == 226);
static_assert(offsetof(INFORM_NOISE_SLOPE, dWork_Slope) == 234);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Noise) == 242);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Slope) == 250);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_NoiseDet) == 258);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_CN) == 266);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Vgn) == 274);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit) == 282);
static_assert(offsetof(INFORM_NOISE_SLOPE, iPrint_Index) == 290);
static_assert(offsetof(INFORM_NOISE_SLOPE, bPrint_Orientation) == 294);
static_assert(offsetof(INFORM_NOISE_SLOPE, bPrintSimple) == 295);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmFields) == 296);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmOrientation) == 300);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmPaperSize) == 302);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmPaperLength) == 304);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmPaperWidth) == 306);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmScale) == 308);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmCopies) == 310);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmDefaultSource) == 312);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmPrintQuality) == 314);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmColor) == 316);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmDuplex) == 318);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmYResolution) == 320);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmTTOption) == 322);
static_assert(offsetof(INFORM_NOISE_SLOPE, dmCollate) == 324);
static_assert(offsetof(INFORM_NOISE_SLOPE, bLimit_Propan) == 326);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Mol) == 327);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Percent) == 335);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Press) == 343);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Temp) == 351);
static_assert(offsetof(INFORM_NOISE_SLOPE, bFlag_UECD) == 359);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_UECD) == 360);
static_assert(offsetof(INFORM_NOISE_SLOPE, bNumComp_FGC) == 368);
static_assert(offsetof(INFORM_NOISE_SLOPE, szNameComp_FGC) == 369);
// 369 plus the 625 bytes of szNameComp_FGC gives 994, and the three arrays then step by 200.
static_assert(offsetof(INFORM_NOISE_SLOPE, dConc_FGC) == 994);
static_assert(offsetof(INFORM_NOISE_SLOPE, dHeight_FGC) == 1194);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_FGC) == 1394);
static_assert(offsetof(INFORM_NOISE_SLOPE, dLimit_Coef) == 1594);

// bFlag_ChromNamesExcel at 2761 plus one byte gives 2762.
static_assert(sizeof(INFORM_STATIC_PRINT) == 2762);
static_assert(offsetof(INFORM_STATIC_PRINT, bNum_Chrom) == 0);
static_assert(offsetof(INFORM_STATIC_PRINT, szNameChrom) == 1);
static_assert(offsetof(INFORM_STATIC_PRINT, szNameMan) == 82);
static_assert(offsetof(INFORM_STATIC_PRINT, szComp_Name) == 143);
static_assert(offsetof(INFORM_STATIC_PRINT, szNameDet) == 194);
static_assert(offsetof(INFORM_STATIC_PRINT, bComp_MainDet) == 204);
static_assert(offsetof(INFORM_STATIC_PRINT, bComp_ModDet) == 205);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_Flag) == 206);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_Print) == 207);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_Num) == 215);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_NumCalc) == 216);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Retime) == 217);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Area) == 337);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Height) == 457);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Conc1) == 577);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Conc2) == 697);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Conc3) == 817);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_ConcUser) == 937);
// 1057 + 765 = 1822.
static_assert(offsetof(INFORM_STATIC_PRINT, szStat_File) == 1057);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Calcul) == 1822);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_Size) == 1942);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Middle) == 1950);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_Disp) == 2014);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_SCO) == 2078);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_RelSCO) == 2142);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_ValSCO) == 2206);
static_assert(offsetof(INFORM_STATIC_PRINT, dStat_IntSCO) == 2270);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_SizeAn) == 2334);
static_assert(offsetof(INFORM_STATIC_PRINT, bStat_Anorm) == 2342);
static_assert(offsetof(INFORM_STATIC_PRINT, bFlag_NoAnorm) == 2462);
static_assert(offsetof(INFORM_STATIC_PRINT, iPrint_Index) == 2463);
static_assert(offsetof(INFORM_STATIC_PRINT, bPrint_Orientation) == 2467);
static_assert(offsetof(INFORM_STATIC_PRINT, bPrintSimple) == 2468);
static_assert(offsetof(INFORM_STATIC_PRINT, dmFields) == 2469);
static_assert(offsetof(INFORM_STATIC_PRINT, dmOrientation) == 2473);
static_assert(offsetof(INFORM_STATIC_PRINT, dmPaperSize) == 2475);
static_assert(offsetof(INFORM_STATIC_PRINT, dmPaperLength) == 2477);
static_assert(offsetof(INFORM_STATIC_PRINT, dmPaperWidth) == 2479);
static_assert(offsetof(INFORM_STATIC_PRINT, dmScale) == 2481);
static_assert(offsetof(INFORM_STATIC_PRINT, dmCopies) == 2483);
static_assert(offsetof(INFORM_STATIC_PRINT, dmDefaultSource) == 2485);
static_assert(offsetof(INFORM_STATIC_PRINT, dmPrintQuality) == 2487);
static_assert(offsetof(INFORM_STATIC_PRINT, dmColor) == 2489);
static_assert(offsetof(INFORM_STATIC_PRINT, dmDuplex) == 2491);
static_assert(offsetof(INFORM_STATIC_PRINT, dmYResolution) == 2493);
static_assert(offsetof(INFORM_STATIC_PRINT, dmTTOption) == 2495);
static_assert(offsetof(INFORM_STATIC_PRINT, dmCollate) == 2497);
static_assert(offsetof(INFORM_STATIC_PRINT, szImport_Name) == 2499);
static_assert(offsetof(INFORM_STATIC_PRINT, bFlag_ResultExcel) == 2760);
static_assert(offsetof(INFORM_STATIC_PRINT, bFlag_ChromNamesExcel) == 2761);

// bPressure_PSI at 741 plus one byte gives 742.
static_assert(sizeof(INFORM_RTL) == 742);
static_assert(offsetof(INFORM_RTL, szName_Met) == 0);
static_assert(offsetof(INFORM_RTL, bFlag1) == 260);
static_assert(offsetof(INFORM_RTL, szName_Comp1) == 261);
static_assert(offsetof(INFORM_RTL, dPress1) == 312);
static_assert(offsetof(INFORM_RTL, dTimes1) == 352);
// The three groups step by 132 bytes, to 392 and 524, and then to 656 for bFlag_Calc.
static_assert(offsetof(INFORM_RTL, bFlag2) == 392);
static_assert(offsetof(INFORM_RTL, szName_Comp2) == 393);
static_assert(offsetof(INFORM_RTL, dPress2) == 444);
static_assert(offsetof(INFORM_RTL, dTimes2) == 484);
static_assert(offsetof(INFORM_RTL, bFlag3) == 524);
static_assert(offsetof(INFORM_RTL, szName_Comp3) == 525);
static_assert(offsetof(INFORM_RTL, dPress3) == 576);
static_assert(offsetof(INFORM_RTL, dTimes3) == 616);
static_assert(offsetof(INFORM_RTL, bFlag_Calc) == 656);
static_assert(offsetof(INFORM_RTL, dTime1) == 657);
static_assert(offsetof(INFORM_RTL, dPressCalc1) == 665);
static_assert(offsetof(INFORM_RTL, dTime2) == 673);
static_assert(offsetof(INFORM_RTL, dPressCalc2) == 681);
static_assert(offsetof(INFORM_RTL, dTime3) == 689);
static_assert(offsetof(INFORM_RTL, dPressCalc3) == 697);
static_assert(offsetof(INFORM_RTL, iPrint_Index) == 705);
static_assert(offsetof(INFORM_RTL, bPrint_Orientation) == 709);
static_assert(offsetof(INFORM_RTL, bPrintSimple) == 710);
static_assert(offsetof(INFORM_RTL, dmFields) == 711);
static_assert(offsetof(INFORM_RTL, dmOrientation) == 715);
static_assert(offsetof(INFORM_RTL, dmPaperSize) == 717);
static_assert(offsetof(INFORM_RTL, dmPaperLength) == 719);
static_assert(offsetof(INFORM_RTL, dmPaperWidth) == 721);
static_assert(offsetof(INFORM_RTL, dmScale) == 723);
static_assert(offsetof(INFORM_RTL, dmCopies) == 725);
static_assert(offsetof(INFORM_RTL, dmDefaultSource) == 727);
static_assert(offsetof(INFORM_RTL, dmPrintQuality) == 729);
static_assert(offsetof(INFORM_RTL, dmColor) == 731);
static_assert(offsetof(INFORM_RTL, dmDuplex) == 733);
static_assert(offsetof(INFORM_RTL, dmYResolution) == 735);
static_assert(offsetof(INFORM_RTL, dmTTOption) == 737);
static_assert(offsetof(INFORM_RTL, dmCollate) == 739);
static_assert(offsetof(INFORM_RTL, bPressure_PSI) == 741);

// The int16 dmCollate at 4833 plus two bytes gives 4835.
static_assert(sizeof(INFORM_METROLOG_PRINT) == 4835);
static_assert(offsetof(INFORM_METROLOG_PRINT, bNum_Chrom) == 0);
static_assert(offsetof(INFORM_METROLOG_PRINT, szNameChrom) == 1);
static_assert(offsetof(INFORM_METROLOG_PRINT, szNameMan) == 82);
static_assert(offsetof(INFORM_METROLOG_PRINT, szNameConc) == 143);
static_assert(offsetof(INFORM_METROLOG_PRINT, iNum_Chrom) == 184);
// 188 + 18 × 256 = 4796 for iNum_Comp.
static_assert(offsetof(INFORM_METROLOG_PRINT, szChrom_Name) == 188);
static_assert(offsetof(INFORM_METROLOG_PRINT, iNum_Comp) == 4796);
static_assert(offsetof(INFORM_METROLOG_PRINT, iPrint_Index) == 4800);
static_assert(offsetof(INFORM_METROLOG_PRINT, bPrint_Orientation) == 4804);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmFields) == 4805);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmOrientation) == 4809);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmPaperSize) == 4811);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmPaperLength) == 4813);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmPaperWidth) == 4815);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmScale) == 4817);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmCopies) == 4819);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmDefaultSource) == 4821);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmPrintQuality) == 4823);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmColor) == 4825);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmDuplex) == 4827);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmYResolution) == 4829);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmTTOption) == 4831);
static_assert(offsetof(INFORM_METROLOG_PRINT, dmCollate) == 4833);

// The int16 dmCollate at 485 plus two bytes gives 487.
static_assert(sizeof(INFORM_PEAK_PROPERTY_PRINT) == 487);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, szNameFile) == 0);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, szComp_Name) == 260);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, szNameDet) == 311);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, wNumPeak) == 321);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dTimeBeg) == 323);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dTimeTop) == 331);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dTimeEnd) == 339);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dBeg) == 347);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dTop) == 355);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dEnd) == 363);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dWidthHalfHeigth) == 371);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dLengthColumn) == 379);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dDeadTime) == 387);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dNumTT) == 395);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dNumET) == 403);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dHeigthTT) == 411);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dNumTTOneM) == 419);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dNumETOneM) == 427);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dResolve) == 435);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dAssimetry) == 443);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, iPrint_Index) == 451);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, bPrint_Orientation) == 455);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, bPrintSimple) == 456);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmFields) == 457);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmOrientation) == 461);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmPaperSize) == 463);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmPaperLength) == 465);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmPaperWidth) == 467);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmScale) == 469);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmCopies) == 471);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmDefaultSource) == 473);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmPrintQuality) == 475);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmColor) == 477);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmDuplex) == 479);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmYResolution) == 481);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmTTOption) == 483);
static_assert(offsetof(INFORM_PEAK_PROPERTY_PRINT, dmCollate) == 485);

// bTypeGasGCO at 625 plus one byte gives 626.
static_assert(sizeof(TYPE_GRAD) == 626);
static_assert(offsetof(TYPE_GRAD, bGrad_Version) == 0);
static_assert(offsetof(TYPE_GRAD, szKey_Grad) == 1);
static_assert(offsetof(TYPE_GRAD, iLong_Grad) == 15);
static_assert(offsetof(TYPE_GRAD, iLong_Grad_One) == 19);
static_assert(offsetof(TYPE_GRAD, szName) == 23);
static_assert(offsetof(TYPE_GRAD, szComment) == 94);
static_assert(offsetof(TYPE_GRAD, iMax_Grad) == 591);
static_assert(offsetof(TYPE_GRAD, bGrad_Size) == 595);
static_assert(offsetof(TYPE_GRAD, szNumDoc) == 596);
static_assert(offsetof(TYPE_GRAD, dtDateTimeDoc) == 616);
static_assert(offsetof(TYPE_GRAD, bTypeGCO) == 624);
static_assert(offsetof(TYPE_GRAD, bTypeGasGCO) == 625);

// dConc_Error at 60 plus eight bytes gives 68.
static_assert(sizeof(TYPE_GRAD_ONE) == 68);
static_assert(offsetof(TYPE_GRAD_ONE, bGrad_Version) == 0);
static_assert(offsetof(TYPE_GRAD_ONE, szComp_Name) == 1);
static_assert(offsetof(TYPE_GRAD_ONE, dConc_Grad) == 52);
static_assert(offsetof(TYPE_GRAD_ONE, dConc_Error) == 60);

// bMet_Skylark at 598 plus one byte gives 599.
static_assert(sizeof(TYPE_PACKET) == 599);
static_assert(offsetof(TYPE_PACKET, bPacket_Version) == 0);
static_assert(offsetof(TYPE_PACKET, szKey_Packet) == 1);
static_assert(offsetof(TYPE_PACKET, iLong_Packet) == 15);
static_assert(offsetof(TYPE_PACKET, iLong_Packet_One) == 19);
static_assert(offsetof(TYPE_PACKET, bChrom_Know) == 23);
static_assert(offsetof(TYPE_PACKET, bType_Device) == 24);
static_assert(offsetof(TYPE_PACKET, bType_MultiDet) == 25);
static_assert(offsetof(TYPE_PACKET, szName) == 26);
static_assert(offsetof(TYPE_PACKET, szComment) == 97);
static_assert(offsetof(TYPE_PACKET, iMax_Method) == 594);
static_assert(offsetof(TYPE_PACKET, bMet_Skylark) == 598);

// bLims at 455 plus one byte gives 456.
static_assert(sizeof(TYPE_PASSPORT) == 456);
static_assert(offsetof(TYPE_PASSPORT, bPassport_Version) == 0);
static_assert(offsetof(TYPE_PASSPORT, szKey_Passport) == 1);
static_assert(offsetof(TYPE_PASSPORT, iLong_Passport) == 15);
static_assert(offsetof(TYPE_PASSPORT, iLong_Passport_One) == 19);
static_assert(offsetof(TYPE_PASSPORT, szNameMan) == 23);
static_assert(offsetof(TYPE_PASSPORT, szCom) == 84);
static_assert(offsetof(TYPE_PASSPORT, iMax_Passport) == 450);
static_assert(offsetof(TYPE_PASSPORT, bChrom) == 454);
static_assert(offsetof(TYPE_PASSPORT, bLims) == 455);

// szChrom at 343 plus 260 bytes gives 603.
static_assert(sizeof(TYPE_PASSPORT_ONE) == 603);
static_assert(offsetof(TYPE_PASSPORT_ONE, bPassport_Version) == 0);
static_assert(offsetof(TYPE_PASSPORT_ONE, iNumVial) == 1);
static_assert(offsetof(TYPE_PASSPORT_ONE, iNumProba) == 5);
static_assert(offsetof(TYPE_PASSPORT_ONE, szNumProba) == 9);
static_assert(offsetof(TYPE_PASSPORT_ONE, szProbaPlace) == 30);
static_assert(offsetof(TYPE_PASSPORT_ONE, szProba) == 91);
static_assert(offsetof(TYPE_PASSPORT_ONE, dtDateTimeProba) == 335);
static_assert(offsetof(TYPE_PASSPORT_ONE, szChrom) == 343);

// The double at 51 plus eight bytes gives 59, the row size named in the iNum_Comp comment.
static_assert(sizeof(CONVERGENCE_ROW) == 59);
static_assert(offsetof(CONVERGENCE_ROW, szComp_Name) == 0);
static_assert(offsetof(CONVERGENCE_ROW, dConv) == 51);

// bMet_TimeDay at 3540 plus one byte gives 3541.
static_assert(sizeof(PACKET_ENTRY) == 3541);
static_assert(offsetof(PACKET_ENTRY, bMet_Reserved0) == 0);
static_assert(offsetof(PACKET_ENTRY, iMet_Repeat) == 1);
static_assert(offsetof(PACKET_ENTRY, szMet_Name) == 5);
// 265 + 3264 = 3529 for bMet_TimeOn, and the double follows at 3530.
static_assert(offsetof(PACKET_ENTRY, bMet_Opaque) == 265);
static_assert(offsetof(PACKET_ENTRY, bMet_TimeOn) == 3529);
static_assert(offsetof(PACKET_ENTRY, dtMet_Time) == 3530);
static_assert(offsetof(PACKET_ENTRY, bMet_TimeWeek) == 3538);
static_assert(offsetof(PACKET_ENTRY, bMet_TimeMonth) == 3539);
static_assert(offsetof(PACKET_ENTRY, bMet_TimeDay) == 3540);
