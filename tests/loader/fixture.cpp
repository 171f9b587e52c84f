/*
 * Builds the shared test chromatogram in code, with every section filled with marker values and
 * every length field set to the current record size. fullStream serializes that module, and
 * StreamBuilder assembles raw streams whose stored record lengths differ from the real ones.
 * fullChrom calls FormDetectorsArray last, after the method fields that the detector table depends
 * on are set.
 */
#include "fixture.h"

#include <cstring>

#include "records/text.h"
#include "stream.h"

namespace loadertest {

using tiberlan::records::setAnsiText;
using tiberlan::records::setFixedText;

// Copies at most storedLen bytes of the record and pads with filler up to storedLen. For example,
// an 8-byte record with storedLen 12 gives 8 bytes plus 4 filler bytes, while storedLen 4 keeps
// only its first 4 bytes.
StreamBuilder& StreamBuilder::raw(const void* p, std::size_t size, std::int64_t storedLen,
                                  std::uint8_t filler) {
    const auto len = static_cast<std::size_t>(storedLen);
    const std::size_t n = std::min(size, len);
    const auto* b = static_cast<const std::uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    data.insert(data.end(), len - n, filler);
    return *this;
}

std::unique_ptr<TChromModule> fullChrom() {
    auto m = std::make_unique<TChromModule>();
    // Messages are off so that loads of damaged streams built from this module stay silent.
    m->AllowErrorMessages = false;
    INFORM_CHROM& c = m->Chrom;
    c.bChrom_Version = 14;
    setFixedText(c.szKey_Chrom, "Tiberlan V2.1");
    // Length fields equal the current sizeof values, so the header already matches what a write
    // produces.
    c.iLong_DatChrom = sizeof(INFORM_CHROM);
    c.iLong_Peak = sizeof(INFORM_PEAK);
    c.iLong_Ident = sizeof(INFORM_IDENT);
    c.iLong_Group = sizeof(INFORM_GROUP);
    c.iLong_Static = sizeof(COMP_STATIC);
    c.iLong_Journal = sizeof(INFORM_JOURNAL);
    c.bType_Device = 0;
    c.bType_MultiDet = 0;  // modules FID, FPD, ECD
    c.bBasWrk[0] = 1;
    c.bBasWrk[2] = 1;
    c.bNum_BasWrk = 2;
    c.dOne_MV = 200;
    c.fChrom_Acp = 25;
    setAnsiText(c.szNameChrom, "Проба №1 «газ»");
    setFixedText(c.szDate, "14.12.26");
    setFixedText(c.szTime, "05:49:56");
    setAnsiText(c.szProba, "Природный газ");
    c.iNumProba = 7;
    c.lChrom_Long = 5;
    c.lChrom_Max[0] = 5000;
    c.lChrom_Min[0] = -40;
    c.lChrom_Max[2] = 700;
    c.lChrom_Min[2] = 3;
    m->Signal[0] = {1, -2, 3, -4, 5};
    m->Signal[1] = {100, 200, 300, 400, 2147483647};
    // The remaining eight columns get five zeros each, so every column has the same length as
    // lChrom_Long.
    for (int i = 2; i < 10; ++i) m->Signal[i].assign(5, 0);

    // -1 marks a channel with no peaks, and each value is a last index. Channel 0 with 3 has 4
    // peaks and channel 2 with 1 has 2, giving the six peaks filled below.
    for (int d = 0; d < 10; ++d) c.iChrom_NP[d] = -1;
    c.iChrom_NP[0] = 3;
    c.iChrom_NP[2] = 1;
    for (int i = 0; i < 6; ++i) {
        INFORM_PEAK& p = m->ChromPeak[i];
        p.lNmax = 10 * i + 1;
        p.dRetime = 1.5 + i;
        p.dArea = 1000.25 * (i + 1);
        // Odd peaks stay unidentified with -1, and even peaks 0, 2 and 4 get components 0, 1 and
        // 2.
        p.iComp = i % 2 ? -1 : i / 2;
        p.wGroup10 = static_cast<std::uint16_t>(i + 1);
    }
    // Last-index values: 1 gives two identifications and 0 gives one group.
    c.iChrom_Ident = 1;
    c.iChrom_Group = 0;
    c.bOut_Static = 1;
    for (int i = 0; i < 2; ++i) {
        m->ChromIdent[i].dConcen = 10.5 + i;
        m->ChromIdent[i].bCanMain = 0;
        m->ChromIdent[i].iMainPeak = i;
        m->ChromIdent[i].iNumIdent = i;
        m->ChromIdent[i].dConcenUser = 0.125 * (i + 1);
        for (int k = 0; k < 16; ++k) m->ChromCompStat[i].dStat[k] = i * 16 + k + 0.5;
    }
    m->ChromGroup[0].dConcen = 33.25;
    m->ChromGroup[0].iNumGroup = 0;
    m->ChromGroup[0].dConcenUser = 1.75;

    c.iNum_Journal = 2;
    // The vector gets kJournalSlack spare entries beyond the two counted in iNum_Journal.
    m->ChromJournal.resize(2 + TChromModule::kJournalSlack);
    m->ChromJournal[0].lTime = 60;
    setAnsiText(m->ChromJournal[0].szName, "Включение детектора");
    m->ChromJournal[0].bType = 1;
    m->ChromJournal[1].lTime = 120;
    setAnsiText(m->ChromJournal[1].szName, "Выключение");
    m->ChromJournal[1].bType = 2;
    m->CalcInfo = tiberlan::records::toAnsi("Итог\tA\tB\r\n1\t2\t3\r\n");
    // The stored length is the byte size of the ANSI text, so it must be taken after toAnsi.
    c.iLong_Calc = static_cast<std::int32_t>(m->CalcInfo.size());

    m->AddCalcGraphCount = 2;
    setAnsiText(m->AddCalcGraphData[0].szTitle, "Кривая 1");
    m->AddCalcGraphData[0].iNumPoints = 3;
    m->AddCalcGraphData[0].dAxisX_Max = 10;
    m->AddCalcGraphDataArray[0] = {{0, 0}, {1, 2.5}, {2, -1e-7}};
    setAnsiText(m->AddCalcGraphData[1].szTitle, "Пустой");
    // The second graph carries the last-graph flag and has no points, which covers an empty point
    // list.
    m->AddCalcGraphData[1].bLastGraph = 1;
    m->AddCalcGraphData[1].iNumPoints = 0;

    TYPE_METHOD& me = m->method;
    me.bMet_Version = 12;
    setFixedText(me.szKey_Method, "Tiberlan v2.1");
    me.iLong_Method = sizeof(TYPE_METHOD);
    me.iLong_Comp = sizeof(TYPE_COMP);
    me.iLong_Group = sizeof(TYPE_GROUP);
    me.iLong_Comp_Grad = sizeof(TYPE_COMP_GRAD);
    me.iLong_Group_Grad = sizeof(TYPE_GROUP_GRAD);
    me.iLong_Comp_Point = sizeof(TYPE_COMP_POINT);
    me.iLong_Group_Point = sizeof(TYPE_GROUP_POINT);
    me.bType_Device = 0;
    me.bType_MultiDet = 0;
    me.bWork_Dets[0] = 1;
    me.bWork_Dets[2] = 1;
    me.bMet_ModDet[0] = 0;
    me.bMet_ModDet[1] = 1;
    me.bMet_ModDet[2] = 2;
    me.bPrint_Det[0] = 1;
    me.bPrint_Det[1] = 1;
    me.bType_Calcul = 3;
    me.bType_CalculAdd = 1;
    me.iComp_IntSt = 1;
    setAnsiText(me.szName, "Метод газ");
    me.iMax_Comp = 2;
    me.iMax_Group = 1;
    setAnsiText(m->methCOMPS[0].CompInfo.szComp_Name, "Метан");
    m->methCOMPS[0].CompInfo.bComp_Solution = 3;
    m->methCOMPS[0].GradInfo.iNum_PointAll = 2;
    m->methCOMPS[0].GradPointList.resize(2);
    m->methCOMPS[0].GradPointList[0].dGrad_Conc = 1.25;
    m->methCOMPS[0].GradPointList[1].dGrad_Conc = 2.5;
    setFixedText(m->methCOMPS[0].GradPointList[1].szDate, "01.02.26");
    setAnsiText(m->methCOMPS[1].CompInfo.szComp_Name, "Бензол");
    m->methCOMPS[1].GradInfo.iNum_PointAll = 0;
    setAnsiText(m->methGROUPS[0].GroupInfo.szGroup_Name, "Сумма C6+");
    m->methGROUPS[0].GroupInfo.dGroup_TimeBeg = 4.5;
    m->methGROUPS[0].GradInfo.iNum_PointAll = 1;
    m->methGROUPS[0].GradPointList.resize(1);
    m->methGROUPS[0].GradPointList[0].dGrad_Conc = 9.75;
    m->GradDataTimesMax = 2;
    // The method size sums the method header, two components with two calibrations and two points
    // (2 + 0), and one group with one calibration and one point.
    c.lSize_Method = static_cast<std::int32_t>(sizeof(TYPE_METHOD) + 2 * sizeof(TYPE_COMP) +
                                               2 * sizeof(TYPE_COMP_GRAD) +
                                               2 * sizeof(TYPE_COMP_POINT) + sizeof(TYPE_GROUP) +
                                               sizeof(TYPE_GROUP_GRAD) + sizeof(TYPE_GROUP_POINT));
    m->FormDetectorsArray();
    return m;
}

std::vector<std::uint8_t> fullStream() {
    tiberlan::loader::MemoryStream s;
    // An empty vector means the save failed, and callers must not treat it as a valid stream.
    if (!fullChrom()->SaveChromToStreamAll(s, true)) return {};
    return s.take();
}

}  // namespace loadertest
