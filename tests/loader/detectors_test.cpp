// The detector table, module and set names, device models and calculation types.
#include <ostream>
#include <gtest/gtest.h>

#include <functional>

#include "chrom_module.h"
#include "records/text.h"

namespace {

using tiberlan::records::setAnsiText;

// Writes one name into the slot-th cell of a packed array of fixed-width cells, after converting
// the text to ANSI. For example, slot 1 with width 6 starts at byte 6.
void setSlot(char* field, std::size_t width, int slot, const char* utf8) {
    tiberlan::records::setFixedText(field + slot * width, width, tiberlan::records::toAnsi(utf8));
}

// Expected values for one built detector. main and work are the indices compared with Main and
// Work, peakCount and offset give its share of the peak list, and detType is the type code.
struct Expected {
    std::string name;
    int main, work, peakCount, offset;
    bool visible;
    int detType;
};

// One table row: setup changes a fresh module, modules is the expected ModuleString() result, and
// detectors lists the expected entries in order.
struct DetectorCase {
    const char* title;
    std::function<void(TChromModule&)> setup;
    std::vector<std::string> modules;  // ModuleString
    std::vector<Expected> detectors;
};
// Test names in listings show the case, not its bytes.
void PrintTo(const DetectorCase& c, std::ostream* os) { *os << c.title; }

// Every case starts from: device 0, set code 0, no peaks, Russian.
const DetectorCase kCases[] = {
    {"modules 0 and 2 of three work",
     [](TChromModule& m) {
         // Channels 0 and 2 work, and bMet_ModDet maps each to its own channel. iChrom_NP 3 gives
         // 4 peaks at offset 0, and iChrom_NP 1 gives 2 peaks at offset 4, right after the first
         // detector's peaks.
         m.method.bWork_Dets[0] = m.method.bWork_Dets[2] = 1;
         m.method.bMet_ModDet[1] = 1;
         m.method.bMet_ModDet[2] = 2;
         m.Chrom.iChrom_NP[0] = 3;
         m.Chrom.iChrom_NP[2] = 1;
         m.method.bPrint_Det[0] = 1;  // Visible follows the entry's own index
         // The second entry has index 1 and reads bPrint_Det[1], which stays 0, so it is expected
         // invisible despite this flag.
         m.method.bPrint_Det[2] = 1;
     },
     {"ПИД", "ПФД", "ЭЗД"},
     {{"ПИД", 0, 0, 4, 0, true, 0}, {"ЭЗД", 2, 2, 2, 4, false, 1}}},
    {"comparison module names its working detectors",
     [](TChromModule& m) {
         // Set code 50 in the chromatogram header selects the comparison module. Module names then
         // come from the header's szDet_All and detector names from the method's szDet_All. Peak
         // counts 1 and 3 follow from iChrom_NP 0 and 2.
         m.Chrom.bType_MultiDet = 50;
         m.Chrom.bNum_BasWrk = 2;
         setSlot(m.Chrom.szDet_All, 6, 0, "ПИД1");
         setSlot(m.Chrom.szDet_All, 6, 1, "ДТП2");
         setSlot(m.method.szDet_All, 6, 0, "ПИД-А");
         setSlot(m.method.szDet_All, 6, 1, "ДТП-Б");
         m.method.bWork_Dets[0] = m.method.bWork_Dets[1] = 1;
         m.method.bMet_ModDet[1] = 1;
         m.Chrom.iChrom_NP[0] = 0;
         m.Chrom.iChrom_NP[1] = 2;
     },
     {"ПИД1", "ДТП2"},
     {{"ПИД-А", 0, 0, 1, 0, false, 0}, {"ДТП-Б", 1, 1, 3, 1, false, 4}}},
    {"converter: a later module override wins",
     [](TChromModule& m) {
         // Both ADC override flags are set; the expected single ECD entry shows the later override
         // decides.
         m.method.bType_Device = 4;
         m.method.bType_MultiDet = 1;
         m.method.bModuleADC_3TCD = 1;
         m.method.bModuleADC_ECD = 1;
         m.method.bWork_Dets[0] = 1;
     },
     {"ЭЗД"},
     {{"ЭЗД", 0, 0, 0, 0, false, 1}}},
    {"converter names stay Russian in English",
     [](TChromModule& m) {
         // With LangIndex 1 the expected names are still the Russian ones for this device.
         m.LangIndex = 1;
         m.method.bType_Device = 12;
         m.method.bType_MultiDet = 5;
         m.method.bWork_Dets[0] = 1;
     },
     {"ДТП"},
     {{"ДТП", 0, 0, 0, 0, false, 4}}},
    {"own channel count with the fourth detector by code",
     [](TChromModule& m) {
         // The own channel count 3 takes three module names from szModuleDetOrbix. The set code
         // adds a fourth module, and detector 3 maps to channel 3 with the TCD type.
         m.method.bFlag_NumCans = 1;
         m.method.bOrbix_NumCans = 3;
         m.method.bType_MultiDet = '%';
         setSlot(m.method.szModuleDetOrbix, 6, 0, "ПИД-1");
         setSlot(m.method.szModuleDetOrbix, 6, 1, "ПИД-2");
         setSlot(m.method.szModuleDetOrbix, 6, 2, "ЭЗД");
         m.method.bWork_Dets[0] = m.method.bWork_Dets[1] = m.method.bWork_Dets[3] = 1;
         m.method.bMet_ModDet[1] = 1;
         m.method.bMet_ModDet[3] = 3;
     },
     {"ПИД-1", "ПИД-2", "ЭЗД", "ДТП-3"},
     {{"ПИД-1", 0, 0, 0, 0, false, 0},
      {"ПИД-2", 1, 1, 0, 0, false, 0},
      {"ДТП-3", 3, 3, 0, 0, false, 4}}},
    {"Prismo holds two names even when three are asked",
     [](TChromModule& m) {
         // Three detectors are asked for and all three work flags are set, yet only two entries
         // are expected. The second keeps Work 0 because its bMet_ModDet is left unset.
         m.method.bType_Device = 8;
         m.method.bNumDetModule = 3;
         setSlot(m.method.szDetPrismo, 6, 0, "ПИД");
         setSlot(m.method.szDetPrismo, 6, 1, "ДТП");
         m.method.bWork_Dets[0] = m.method.bWork_Dets[1] = m.method.bWork_Dets[2] = 1;
     },
     {"ПИД", "ДТП"},
     {{"ПИД", 0, 0, 0, 0, false, 0}, {"ДТП", 1, 0, 0, 0, false, 4}}},
    {"Vesk with three detectors",
     [](TChromModule& m) {
         // Only detector 2 works and it maps to channel 4, whose iChrom_NP 2 gives 3 peaks.
         m.method.bType_Device = 11;
         m.method.bNumDetModule = 5;
         setSlot(m.method.szDetVesk, 6, 0, "ТХД");
         setSlot(m.method.szDetVesk, 6, 1, "ДТП");
         setSlot(m.method.szDetVesk, 6, 2, "ПИД");
         m.method.bWork_Dets[2] = 1;
         m.method.bMet_ModDet[2] = 4;
         m.Chrom.iChrom_NP[1] = 0;
         m.Chrom.iChrom_NP[4] = 2;
     },
     {"ТХД", "ДТП", "ПИД"},
     {{"ПИД", 2, 4, 3, 1, false, 0}}},
    {"set code past the table takes the last entry",
     [](TChromModule& m) {
         // Set code 60 lies past the set table, and the expected four module names are those of
         // its last entry.
         m.method.bType_MultiDet = 60;
         m.method.bWork_Dets[3] = 1;
         m.method.bMet_ModDet[3] = 3;
     },
     {"ПИД-1", "ПИД-2", "ПФД", "ДТП"},
     {{"ДТП", 3, 3, 0, 0, false, 4}}},
    {"English set 23 has both detectors",
     [](TChromModule& m) {
         m.LangIndex = 1;
         m.method.bType_MultiDet = 23;
         m.method.bWork_Dets[0] = m.method.bWork_Dets[1] = 1;
         m.method.bMet_ModDet[1] = 1;
     },
     {"TCD", "ECD"},
     {{"TCD", 0, 0, 0, 0, false, 4}, {"ECD", 1, 1, 0, 0, false, 1}}},
    {"Russian set 32 names match their type",
     [](TChromModule& m) {
         m.method.bType_MultiDet = 32;
         m.method.bWork_Dets[0] = 1;
     },
     {"ТИД-1", "ТИД-2", "ТИД-3"},
     {{"ТИД-1", 0, 0, 0, 0, false, 3}}},
    {"channel code past the arrays has no peaks",
     [](TChromModule& m) {
         // Channel code 200 is past every per-channel array, so iChrom_NP[0] is not used: the peak
         // count is 0 while Work keeps 200.
         m.method.bWork_Dets[0] = 1;
         m.method.bMet_ModDet[0] = 200;
         m.Chrom.iChrom_NP[0] = 5;
     },
     {"ПИД", "ПФД", "ЭЗД"},
     {{"ПИД", 0, 200, 0, 0, false, 0}}},
};

class DetectorTable : public ::testing::TestWithParam<DetectorCase> {};

// Each case builds its own module, so no state carries over from one case to the next.
// FormDetectorsArray must run after setup, because the table is built from the fields that setup
// writes.
TEST_P(DetectorTable, Builds) {
    const DetectorCase& c = GetParam();
    auto m = std::make_unique<TChromModule>();
    c.setup(*m);
    m->FormDetectorsArray();
    EXPECT_EQ(m->ModuleString(), c.modules);
    // ASSERT so a wrong count stops before indexing Detectors past what was built.
    ASSERT_EQ(m->DetectorsCount, static_cast<int>(c.detectors.size()));
    for (std::size_t i = 0; i < c.detectors.size(); ++i) {
        const Expected& e = c.detectors[i];
        const TDetector& d = m->Detectors[i];
        EXPECT_EQ(d.Name, e.name) << i;
        EXPECT_EQ(d.Main, e.main) << i;
        EXPECT_EQ(d.Work, +e.work) << i;
        EXPECT_EQ(d.PeakCount, e.peakCount) << i;
        EXPECT_EQ(d.Offset, e.offset) << i;
        EXPECT_EQ(d.Visible, e.visible) << i;
        EXPECT_EQ(d.DetType, +e.detType) << i;
        // Only working detectors are expected in the table, so each entry must report Works.
        EXPECT_TRUE(d.Works);
    }
}

// gtest accepts only letters, digits and underscores in test names, so every other byte of the
// title becomes an underscore. The cast to unsigned char keeps isalnum defined for bytes above
// 127.
INSTANTIATE_TEST_SUITE_P(Cases, DetectorTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.title;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The tick range is read through the detector's channel mapping. Detector 1 maps to channel 2, so
// it gets channel 2's 900 and -30.
TEST(Detectors, TicksComeFromTheDetectorsChannel) {
    auto m = std::make_unique<TChromModule>();
    m->method.bWork_Dets[1] = 1;
    m->method.bMet_ModDet[1] = 2;
    m->Chrom.lChrom_Max[2] = 900;
    m->Chrom.lChrom_Min[2] = -30;
    m->FormDetectorsArray();
    ASSERT_EQ(m->DetectorsCount, 1);
    EXPECT_EQ(m->Detectors[0].MaxYTick, 900);
    EXPECT_EQ(m->Detectors[0].MinYTick, -30);
    // FormDetectorsArray rebuilds the table. A channel code past the arrays gives the default
    // range, max 1 and min 0.
    m->method.bMet_ModDet[1] = 10;
    m->FormDetectorsArray();
    EXPECT_EQ(m->Detectors[0].MaxYTick, 1);
    EXPECT_EQ(m->Detectors[0].MinYTick, 0);
}

// Byte codes can ask for 50 or 255 detectors, but both the module count and the built table are
// expected to stop at 10.
TEST(Detectors, CountsFromUint8CodesStayWithinTen) {
    auto m = std::make_unique<TChromModule>();
    m->Chrom.bType_MultiDet = 50;
    m->Chrom.bNum_BasWrk = 50;
    std::fill(std::begin(m->method.bWork_Dets), std::end(m->method.bWork_Dets), 1);
    m->FormDetectorsArray();
    EXPECT_EQ(m->DetectorsInModule(), 10);
    EXPECT_EQ(m->DetectorsCount, 10);
    m->Chrom.bType_MultiDet = 0;
    m->method.bFlag_NumCans = 1;
    m->method.bOrbix_NumCans = 255;
    m->FormDetectorsArray();
    EXPECT_EQ(m->DetectorsInModule(), 10);
    EXPECT_EQ(m->DetectorsCount, 10);
}

// Reuses the first case: 4 peaks on channel 0 and 2 on channel 2, so 6 in all. Only the first
// detector is visible, so the visible count is 4.
TEST(Detectors, QueriesOverTheTable) {
    auto m = std::make_unique<TChromModule>();
    kCases[0].setup(*m);
    m->FormDetectorsArray();
    EXPECT_EQ(m->WorkDetList(), "ПИД / ЭЗД");
    EXPECT_EQ(m->GetWorkDetector(), "ПИД\r\nЭЗД\r\n");
    EXPECT_EQ(m->GetPeakOnChannel(0), 4);
    EXPECT_EQ(m->GetPeakOnChannel(1), 0);
    EXPECT_EQ(m->GetPeakOnChannel(10), 0);
    EXPECT_EQ(m->GetChromPeakCount(), 6);
    EXPECT_EQ(m->GetChromPeakCountVisible(), 4);
    // Peak 1 of detector 1 is global index 5, its offset 4 plus 1, so the marker must come back
    // through ChromPeakOnDetector.
    m->ChromPeak[5].lNmax = 77;
    INFORM_PEAK p;
    EXPECT_TRUE(m->ChromPeakOnDetector(1, 1, p));
    EXPECT_EQ(+p.lNmax, 77);
    // Detector 1 has peaks 0 and 1 only, and negative detector or peak indices are rejected as
    // well.
    EXPECT_FALSE(m->ChromPeakOnDetector(1, 2, p));
    EXPECT_FALSE(m->ChromPeakOnDetector(-1, 0, p));
    EXPECT_FALSE(m->ChromPeakOnDetector(0, -1, p));
}

TEST(Detectors, TypeFromName) {
    EXPECT_EQ(TChromModule::DetTypeOfName("ПИД-ДТП"), 4);
    EXPECT_EQ(TChromModule::DetTypeOfName("FID"), 0);
    EXPECT_EQ(TChromModule::DetTypeOfName("TCD-MSD"), 8);
    // A name with no known detector part, or an empty name, gives -1.
    EXPECT_EQ(TChromModule::DetTypeOfName("ПУ"), -1);
    EXPECT_EQ(TChromModule::DetTypeOfName(""), -1);
}

// One naming case: LangIndex, then the expected set name and the device names read from the
// chromatogram header (false) and from the method (true).
struct NameCase {
    const char* title;
    std::function<void(TChromModule&)> setup;
    int lang;
    std::string setName, device, methodDevice;
};
// Test names in listings show the case, not its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.title; }

const NameCase kNames[] = {
    {"set from the table", [](TChromModule& m) { m.method.bType_MultiDet = 2; }, 0, "ПИД-ДТП",
     "Тиберлан-2000", "Тиберлан-2000"},
    {"comparison module", [](TChromModule& m) { m.Chrom.bType_MultiDet = 50; }, 1, "Compare module",
     "Tiberlan-2000", "Tiberlan-2000"},
    {"converter set ignores the plain TCD override",
     [](TChromModule& m) {
         m.method.bType_Device = 5;
         m.method.bType_MultiDet = 1;
         m.method.bModuleADC_TCD = 1;
         // A device code of 200 in the header is still expected to give a device name.
         m.Chrom.bType_Device = 200;
     },
     0, "ПИД", "Веск-2", "Преобразователь АЦП-2"},
    {"converter set with the ECD override",
     [](TChromModule& m) {
         m.method.bType_Device = 5;
         m.method.bModuleADC_ECD = 1;
         m.Chrom.bType_Device = 13;
     },
     1, "ECD", "Tiberlan-TP", "ADC-2 converter"},
    {"device 13 with two detectors",
     [](TChromModule& m) {
         m.Chrom.bType_Device = 13;
         m.method.bType_Device = 13;
         m.method.bType_MultiDet = 1;
         m.method.bWork_Dets[0] = m.method.bWork_Dets[1] = 1;
     },
     0, "ДТП-ДТП", "Тиберлан-ТП2", "Тиберлан-ТП2"},
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, SetAndDevice) {
    const NameCase& c = GetParam();
    auto m = std::make_unique<TChromModule>();
    m->LangIndex = c.lang;
    c.setup(*m);
    m->FormDetectorsArray();
    EXPECT_EQ(m->GetMyltiDetType(), c.setName);
    EXPECT_EQ(m->GetDeviceType(false), c.device);
    EXPECT_EQ(m->GetDeviceType(true), c.methodDevice);
}

INSTANTIATE_TEST_SUITE_P(Cases, Names, ::testing::ValuesIn(kNames), [](const auto& info) {
    std::string n = info.param.title;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Fields map in order to bType_Calcul, bType_CalculAdd, the three gas codes and bCalc_50802Add.
// intStand is the internal-standard name passed to GetCalcType.
struct CalcCase {
    int main, add, gasM, gas, gasS, amendment, lang;
    const char* intStand;
    std::string expected;
};

// Calculation type 3 appends the internal-standard name, and an unknown type 7 gives an empty
// string. Addition 6 with gas code 9, or addition 8 under type 1, adds nothing after the main
// name.
const CalcCase kCalc[] = {
    {3, 0, 0, 0, 0, 0, 1, "Benzene IS", "Internal standart - Benzene IS"},
    {3, 2, 0, 0, 0, 0, 0, "Бензол", "Внутренний стандарт - Бензол, Стандартная добавка"},
    {2, 5, 0, 0, 0, 1, 0, "", "Внешний стандарт, Меркаптаны, ГОСТ Р 50802-95 поправка Русинвест"},
    {2, 5, 1, 0, 0, 1, 1, "", "External standart, Mercaptans, GOST R 50802-2021"},
    {2, 6, 0, 4, 0, 0, 1, "", "External standart, Natural Gas, GOST 31371.7-2020, Метод В"},
    {2, 6, 0, 0, 0, 0, 1, "", "External standart, Natural Gas, GOST 31371-2008, часть 7 "},
    {2, 7, 0, 0, 1, 0, 0, "", "Внешний стандарт, Газ природный, меркаптаны ГОСТ 34723-2021"},
    {2, 0, 0, 0, 0, 0, 0, "", "Внешний стандарт, Нет доп.расчета"},
    {2, 13, 0, 0, 0, 0, 1, "", "External standart, Mine air"},
    {2, 6, 0, 9, 0, 0, 0, "", "Внешний стандарт"},
    {1, 0, 0, 0, 0, 0, 0, "", "Внутренняя нормализация"},
    {1, 3, 0, 0, 0, 0, 1, "", "Internal normalization, Benzine/Oil"},
    {1, 8, 0, 0, 0, 0, 0, "", "Внутренняя нормализация"},
    {0, 3, 0, 0, 0, 0, 0, "", "Нормализация"},
    {7, 1, 0, 0, 0, 0, 0, "", ""},
};

// Every row gets a fresh module, and the failure message names the main and additional codes so
// the failing row can be found.
TEST(CalcTypes, Table) {
    for (const CalcCase& c : kCalc) {
        auto m = std::make_unique<TChromModule>();
        m->LangIndex = c.lang;
        m->method.bType_Calcul = static_cast<std::uint8_t>(c.main);
        m->method.bType_CalculAdd = static_cast<std::uint8_t>(c.add);
        m->method.bType_GasMGost = static_cast<std::uint8_t>(c.gasM);
        m->method.bType_GasGost = static_cast<std::uint8_t>(c.gas);
        m->method.bType_GasSGost = static_cast<std::uint8_t>(c.gasS);
        m->method.bCalc_50802Add = static_cast<std::uint8_t>(c.amendment);
        EXPECT_EQ(m->GetCalcType(c.intStand), c.expected) << c.main << "/" << c.add;
    }
}

}  // namespace
