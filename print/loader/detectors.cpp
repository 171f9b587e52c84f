// Detector modules, detector sets, device models and calculation types, and the detector table
// built from the method and the chromatogram.
#include <algorithm>
#include <cstring>
#include <span>

#include "chrom_module.h"
#include "records/shapes.h"
#include "records/text.h"

namespace {

using tiberlan::records::fromAnsi;

// Pairs the Russian and English form of one text; callers pass both to LangText, Russian first,
// and keep whichever text it returns.
struct BiText {
    const char* ru;
    const char* en;
};

// Module names joined by "$" and detector-set names, indexed by the method's detector-set code;
// a code past the end takes the last entry.
constexpr BiText kModules0[] = {
    {"ПИД$ПФД$ЭЗД", "FID$FPD$ECD"},                      // 0
    {"ДТП +$ДТП -", "TCD +$TCD -"},                      // 1
    {"ПИД$ДТП +$ДТП -", "FID$TCD +$TCD -"},              // 2
    {"ПИД$ПФД", "FID$FPD"},                              // 3
    {"ТИД$ЭЗД", "TID$ECD"},                              // 4
    {"ФИД", "PID"},                                      // 5
    {"ФИД$ЭЗД", "PID$ECD"},                              // 6
    {"ПИД-1$ПИД-2", "FID-1$FID-2"},                      // 7
    {"ПИД$ТИД$ЭЗД", "FID$TID$ECD"},                      // 8
    {"ДТП-1$ДТП-2", "TCD-1$TCD-2"},                      // 9
    {"ПИД$ФИД", "FID$PID"},                              // 10
    {"ПИД$ДТП-1$ДТП-2", "FID$TCD-1$TCD-2"},              // 11
    {"ПИД$ФИД$ЭЗД", "FID$PID$ECD"},                      // 12
    {"ПИД$ТИД$ПФД", "FID$TID$FPD"},                      // 13
    {"ПФД$ДТП +$ДТП -", "FPD$TCD +$TCD -"},              // 14
    {"ПФД$ДТП-1$ДТП-2", "FPD$TCD-1$TCD2"},               // 15
    {"ПИД-1$ПИД-2$ЭЗД", "FID-1$FID-2$ECD"},              // 16
    {"ПИД-1$ПИД-2$ДТП", "FID-1$FID-2$TCD"},              // 17
    {"ПИД$ЭЗД-1$ЭЗД-2", "FID$ECD-1$ECD-2"},              // 18
    {"ПИД-1$ПИД-2$ПИД-3", "FID-1$FID-2$FID-3"},          // 19
    {"ФИД$ТИД", "PID$TID"},                              // 20
    {"ЭЗД-1$ЭЗД-2", "ECD-1$ECD-2"},                      // 21
    {"ПИД-1$ПИД-2$ПФД", "FID-1$FID-2$FPD"},              // 22
    {"ДТП$ЭЗД", "TCD$ECD"},                              // 23: the joiner was missing in English
    {"ТХД$ДТП-1$ДТП-2", "CCD$TCD-1$TCD-2"},              // 24
    {"ПИД$ДТП$ЭЗД", "FID$TCD$ECD"},                      // 25
    {"ТХД$ДТП", "CCD$TCD"},                              // 26
    {"ПИД$ТХД$ДТП", "FID$CCD$TCD"},                      // 27
    {"ТИД$ПФД", "TID$FPD"},                              // 28
    {"ПИД$ПФД$ДТП", "FID$FPD$TCD"},                      // 29
    {"ДТП-1$ДТП-2$ДТП-3", "TCD$TCD$TCD"},                // 30
    {"ПФД-1$ПФД-2", "FPD-1$FPD-2"},                      // 31
    {"ТИД-1$ТИД-2$ТИД-3", "TID-1$TID-2$TID-3"},          // 32: Cyrillic Т throughout
    {"ПИД$ТИД-1$ТИД-2", "FID$TID-1$TID-2"},              // 33
    {"ПИД$ГИД", "FID$HID"},                              // 34
    {"ФИД$ДТП+$ДТП-", "PID$TCD+$TCD-"},                  // 35
    {"ГИД$ПИД", "HID$FID"},                              // 36
    {"ПИД$ДТП-1$ДТП-2$ДТП-3", "FID$TCD-1$TCD-2$TCD-3"},  // 37
    {"ПИД-1$ПИД-2$ДТП-1$ДТП-2", "FID-1$FID-2$TCD-1$TCD-2"},  // 38
    {"ПИД-1$ПИД-2$ПИД-3$ЭЗД", "FID-1$FID-2$FID-3$ECD-3"},    // 39
    {"ПИД-1$ПИД-2$ТИД", "FID-1$FID-2$TID"},                  // 40
    {"ТИД$ЭЗД-1$ЭЗД-2", "TID$ECD-1$ECD-2"},                  // 41
    {"ПИД$МСД", "FID$MSD"},                                  // 42
    {"ПИД-1$ПИД-2$ПФД$ДТП", "FID-1$FID-2$FPD$TCD"},          // 43
};
// Module names for devices 2 and 3, selected by moduleTableText; a set code past 8 takes entry 8.
constexpr BiText kModules2[] = {
    {"ЭЗД$ПФД-Ф$ПФД-С$ПИД 1$ПИД 2", "ECD$FPD-PH$FPD-S$FID 1$FID 2"},  // 0
    {"ЭЗД$ПФД-Ф$ПФД-С$ПИД 1", "ECD$FPD-PH$FPD-S$FID 1"},              // 1
    {"ЭЗД$ТИД", "ECD$TID"},                                           // 2
    {"ФИД", "PID"},                                                   // 3
    {"ДТП-1$ДТП-2", "TCD-1$TCD-2"},                                   // 4
    {"ДТП-1$ДТП-2$ПИД", "TCD-1$TCD-2$FID"},                           // 5
    {"ПИД-1$ПИД-2", "FID-1$FID-2"},                                   // 6
    {"ЭЗД$ФИД", "ECD$PID"},                                           // 7
    {"ПФД-Ф$ПФД-С$ПИД 1", "FPD-PH$FPD-S$FID 1"},                      // 8
};
// Module names for devices 4, 5 and 12. Both columns hold the same text, so the result does not
// change with the language. Any of the method's ADC module flags replaces the entry.
constexpr BiText kModules4[] = {
    {"ЭЗД", "ЭЗД"},  // 0
    {"ПИД", "ПИД"},  // 1
    {"ПФД", "ПФД"},  // 2
    {"ТИД", "ТИД"},  // 3
    {"ФИД", "ФИД"},  // 4
    {"ДТП", "ДТП"},  // 5
    {"ПУ", "ПУ"},    // 6
};
// Module names for device 9; a set code past 6 takes entry 6.
constexpr BiText kModules9[] = {
    {"ЭЗД$ПФД-Ф$ПФД-С$ПИД-1$ПИД-2", "ECD$FPD-PH$FPD-S$FID-1$FID-2"},  // 0
    {"ЭЗД$ПФД-Ф$ПФД-С$ПИД-1$ПИД-2", "ECD$FPD-PH$FPD-S$FID-1$FID-2"},  // 1
    {"ЭЗД$ТИД", "ECD$TID"},                                           // 2
    {"ФИД", "PID"},                                                   // 3
    {"ДТП-1$ДТП-2", "TCD-1$TCD-2"},                                   // 4
    {"ДТП-1$ДТП-2$ПИД-1$ПИД-2", "TCD-1$TCD-2$FID-1$FID-2"},           // 5
    {"ПИД-1$ПИД-2", "FID-1$FID-2"},                                   // 6
};
// Module names for device 13; a set code past 2 takes entry 2.
constexpr BiText kModules13[] = {
    {"ДТП", "TCD"},                  // 0
    {"ДТП-1$ДТП-2", "TCD-1$TCD-2"},  // 1
    {"ДТП", "TCD"},                  // 2
};
// Detector-set names that GetMyltiDetType returns for devices 0, 1 and 14, indexed by the same set
// code as kModules0 and clamped the same way.
constexpr BiText kSets0[] = {
    {"ПИД-ПФД-ЭЗД", "FID-FPD-ECD"},          // 0
    {"ДТП", "TCD"},                          // 1
    {"ПИД-ДТП", "FID-TCD"},                  // 2
    {"ПИД-ПФД", "FID-FPD"},                  // 3
    {"ТИД-ЭЗД", "TID-ECD"},                  // 4
    {"ФИД", "PID"},                          // 5
    {"ФИД-ЭЗД", "PID-ECD"},                  // 6
    {"ПИД-ПИД", "FID-FID"},                  // 7
    {"ПИД-ТИД-ЭЗД", "FID-TID-ECD"},          // 8
    {"ДТП-ДТП", "TCD-TCD"},                  // 9
    {"ПИД-ФИД", "FID-PID"},                  // 10
    {"ПИД-ДТП-ДТП", "FID-TCD-TCD"},          // 11
    {"ПИД-ЭЗД-ФИД", "FID-ECD-PID"},          // 12
    {"ПИД-ТИД-ПФД", "FID-TID-FPD"},          // 13
    {"ПФД-ДТП", "FPD-TCD"},                  // 14
    {"ПФД-ДТП-ДТП", "FPD-TCD-TCD"},          // 15
    {"ПИД-ПИД-ЭЗД", "FID-FID-ECD"},          // 16
    {"ПИД-ПИД-ДТП", "FID-FID-TCD"},          // 17
    {"ПИД-ЭЗД-ЭЗД", "FID-ECD-ECD"},          // 18
    {"ПИД-ПИД-ПИД", "FID-FID-FID"},          // 19
    {"ФИД-ТИД", "PID-TID"},                  // 20
    {"ЭЗД-ЭЗД", "ECD-ECD"},                  // 21
    {"ПИД-ПИД-ПФД", "FID-FID-FPD"},          // 22
    {"ДТП-ЭЗД", "TCD-ECD"},                  // 23
    {"ТХД-ДТП-ДТП", "PID-TCD-TCD"},          // 24
    {"ПИД-ДТП-ЭЗД", "FID-TCD-ECD"},          // 25
    {"ТХД-ДТП", "CCD+TCD"},                  // 26
    {"ПИД-ТХД-ДТП", "FID-CCD-TCD"},          // 27
    {"ТИД-ПФД", "TID-FPD"},                  // 28
    {"ПИД-ПФД-ДТП", "FID-FPD-TCD"},          // 29
    {"ДТП-ДТП-ДТП", "TCD-TCD-TCD"},          // 30
    {"ПФД-ПФД", "FPD-FPD"},                  // 31
    {"ТИД-ТИД-ТИД", "TID-TID-TID"},          // 32
    {"ПИД-ТИД-ТИД", "FID-TID+TID"},          // 33
    {"ДТП-ГИД", "FID-HID"},                  // 34
    {"ФИД-ДТП", "PID-TCD"},                  // 35
    {"ГИД-ПИД", "HID-TCD"},                  // 36
    {"ПИД-ДТП-ДТП-ДТП", "TCD-PID-PID-PID"},  // 37
    {"ПИД-ПИД-ДТП-ДТП", "TCD-TCD-PID-PID"},  // 38
    {"ПИД-ПИД-ПИД-ЭЗД", "TCD-TCD-TCD-ECD"},  // 39
    {"ПИД-ПИД-ТИД", "FID-FID-TID"},          // 40
    {"ТИД-ЭЗД-ЭЗД", "TID-ECD-ECD"},          // 41
    {"ПИД-МСД", "FID-MSD"},                  // 42
    {"ПИД-ПИД-ПФД-ДТП", "FID-FID-PFD-TCD"},  // 43
};
// Set names for devices 2 and 3, row for row with kModules2.
constexpr BiText kSets2[] = {
    {"ПИД1/2-ЭЗД-ПФДС/Ф", "FID1/2-ECD-FPDS/PH"},  // 0
    {"ПИД-ЭЗД-ПФДС/Ф", "FID-ECD-FPDS/PH"},        // 1
    {"ТИД-ЭЗД", "TID-ECD"},                       // 2
    {"ФИД", "PID"},                               // 3
    {"ДТП", "TCD"},                               // 4
    {"ПИД-ДТП", "FID-TCD"},                       // 5
    {"ПИД-ПИД", "FIF-FID"},                       // 6
    {"ФИД-ЭЗД", "PID-ECD"},                       // 7
    {"ПИД-ПФДС/Ф", "FID-FPDS/PH"},                // 8
};
// Set names for devices 4, 5 and 12. Unlike kModules4, the second column here holds different
// text.
constexpr BiText kSets4[] = {
    {"ЭЗД", "ECD"},  // 0
    {"ПИД", "FID"},  // 1
    {"ПФД", "FPD"},  // 2
    {"ТИД", "TID"},  // 3
    {"ФИД", "PID"},  // 4
    {"ДТП", "TCD"},  // 5
    {"ПУ", "PD"},    // 6
};
// Set names for device 9, row for row with kModules9.
constexpr BiText kSets9[] = {
    {"ПИД1/2-ЭЗД-ПФДС/Ф", "FID1/2-ECD-FPDS/PH"},  // 0
    {"ПИД-ЭЗД-ПФДС/Ф", "FID-ECD-FPDS/PH"},        // 1
    {"ТИД-ЭЗД", "TID-ECD"},                       // 2
    {"ФИД", "PID"},                               // 3
    {"ДТП", "TCD"},                               // 4
    {"ПИД-ДТП", "FID-TCD"},                       // 5
    {"ПИД-ПИД", "FID-FID"},                       // 6
};
// Set names for device 13, row for row with kModules13.
constexpr BiText kSets13[] = {
    {"ДТП", "TCD"},          // 0
    {"ДТП-ДТП", "TCD-TCD"},  // 1
    {"ДТП-М", "TCD-M"},      // 2
};

// Device 6 has a single module and set.
constexpr BiText kModule6 = {"ТМ-6", "TM-6"};

// Model names by device code; code 13 has one name for several detectors and one for a single
// detector.
constexpr BiText kDeviceModels[16] = {
    {"Тиберлан-2000", "Tiberlan-2000"},            // 0
    {"Тиберлан-2000М", "Tiberlan-2000M"},          // 1
    {"Тиберлан-3000", "Tiberlan-3000"},            // 2
    {"Тиберлан-3000М", "Tiberlan-3000M"},          // 3
    {"Преобразователь АЦП-1", "ADC-1 converter"},  // 4
    {"Преобразователь АЦП-2", "ADC-2 converter"},  // 5
    {"Тиберлан ТМ-6", "Tiberlan TM-6"},            // 6
    {"Тиберлан-4000", "Tiberlan-4000"},            // 7
    {"Призмо", "Prismo"},                          // 8
    {"Тиберлан-5000", "Tiberlan-5000"},            // 9
    {"Тиберлан-6000", "Tiberlan-6000"},            // 10
    {"Веск", "Vesk"},                              // 11
    {"Преобразователь АЦП-3", "ADC-3 converter"},  // 12
    {"Тиберлан-ТП2", "Tiberlan-TP2"},              // 13 (see kDevice13Single)
    {"Тиберлан-2000Б", "Tiberlan-2000B"},          // 14
    {"Веск-2", "Vesk-2"},                          // 15
};
// Used instead of entry 13 of kDeviceModels when DetectorsCount is 1 or less.
constexpr BiText kDevice13Single = {"Тиберлан-ТП", "Tiberlan-TP"};

// Returned by GetMyltiDetType whenever the chromatogram's set code equals kCompareModuleCode,
// whatever the device.
constexpr BiText kCompareModule = {"Модуль сравнения", "Compare module"};
// These four single names serve two roles. They replace the table entry for devices 4, 5 and 12
// when the matching ADC flag is set. They also name the fourth detector in fourthOrbixName.
constexpr BiText kAdc3Tcd = {"ДТП-3", "TCD-3"};
constexpr BiText kAdc2Tcd = {"ДТП-2", "TCD-2"};
constexpr BiText kAdcEcd = {"ЭЗД", "ECD"};
constexpr BiText kAdcTcd = {"ДТП", "TCD"};

// Detector type codes by the text in a detector name.
constexpr BiText kDetTypes[9] = {
    {"ПИД", "FID"}, {"ЭЗД", "ECD"}, {"ПФД", "FPD"}, {"ТИД", "TID"}, {"ДТП", "TCD"},
    {"ТХД", "CCD"}, {"ФИД", "PID"}, {"ГИД", "HID"}, {"МСД", "MSD"},
};

// Indexed by the method's bType_Calcul; a code past 3 gives no text. Code 3 also gets the internal
// standard appended by GetMainCalcType.
constexpr BiText kMainCalc[4] = {
    {"Нормализация", "Normalization"},
    {"Внутренняя нормализация", "Internal normalization"},
    {"Внешний стандарт", "External standart"},
    {"Внутренний стандарт", "Internal standart"},
};
// An entry with both texts empty. When it is selected, GetAddCalcType adds no suffix, and
// moduleTableText yields no module names for an unknown device.
constexpr BiText kNone = {"", ""};
// Additional calculations for main calculation 1, indexed by bType_CalculAdd. Entry 0 is empty, so
// code 0 adds nothing.
constexpr BiText kAddCalc1[] = {
    kNone,
    {"Сухой газ", "Dry gas"},
    {"Сжиженный газ", "Condensed gas"},
    {"Бензин/Нефть", "Benzine/Oil"},
    {"Бензол", "Benzol"},
    {"Дистилляция", "Distillation"},
    {"Отдувки", "From blow"},
    {"Газ сжиженный", "Gas Condensed"},
};
// Entries 5, 6 and 7 of the second table depend on the standard chosen (below).
constexpr BiText kAddCalc2[] = {
    {"Нет доп.расчета", "Is not present additional calc"},
    {"Этиловый спирт", "Ethyl spirit"},
    {"Горючий газ", "Combustible gas"},
    {"Нефтяной газ", "Oil gas"},
    {"Трансформаторное масло", "Transformer oil"},
    kNone,
    kNone,
    kNone,
    {"Газ попутный нефтяной", "Associated petroleum gas"},
    {"Газ природный МВИ", "Natural gas MIM"},
    {"Газ сжиженный", "Gas Condensed"},
    {"Газ стабилизации", "Stabilization gas"},
    {"Газ природный", "Natural gas"},
    {"Рудничный воздух", "Mine air"},
};
// Used when the main calculation is 2 and the additional one is 5, indexed by bType_GasMGost.
constexpr BiText kMercaptans[] = {
    {"Меркаптаны, ГОСТ Р 50802-95", "Mercaptans, GOST R 50802-95"},
    {"Меркаптаны, ГОСТ Р 50802-2021", "Mercaptans, GOST R 50802-2021"},
    {"Меркаптаны, ГОСТ 32918-2014", "Mercaptans, GOST 32918-2014"},
    {"Меркаптаны, ГОСТ 33690-2015", "Mercaptans, GOST 33690-2015"},
};
// Appended after entry 0 of kMercaptans, separated by a space, only when bCalc_50802Add is set.
constexpr BiText kMercaptansAmendment = {"поправка Русинвест", "Rusinvest amendment"};
// Used for main calculation 2 with additional code 6, indexed by bType_GasGost.
constexpr BiText kNaturalGas[] = {
    {"Газ природный, ГОСТ 31371-2008, часть 7", "Natural Gas, GOST 31371-2008, часть 7 "},
    {"Газ природный, ГОСТ 31371.2-2008, части 1,2", "Natural Gas, GOST 31371.2-2008, части 1,2 "},
    {"Газ природный, ГОСТ 31371.7-2020, Метод А", "Natural Gas, GOST 31371.7-2020, Метод А"},
    {"Газ природный, ГОСТ 31371.7-2020, Метод Б", "Natural Gas, GOST 31371.7-2020, Метод Б"},
    {"Газ природный, ГОСТ 31371.7-2020, Метод В", "Natural Gas, GOST 31371.7-2020, Метод В"},
};
// Used for main calculation 2 with additional code 7, indexed by bType_GasSGost.
constexpr BiText kNaturalGasMercaptans[] = {
    {"Газ природный, меркаптаны, ГОСТ Р 53367-2009", "Natural Gas, mercaptans, GOST R 53367-2009"},
    {"Газ природный, меркаптаны ГОСТ 34723-2021", "Natural Gas, mercaptans, GOST 34723-2021"},
};
// Additional calculations for main calculation 3. Entry 0 is empty.
constexpr BiText kAddCalc3[] = {
    kNone,
    {"Бензол", "Benzol"},
    {"Стандартная добавка", "Standart additive"},
    {"Алкоголь СМЭ", "Alcohol JME"},
    {"ASTM D7900-18", "ASTM D7900-18"},
};

// Compared with the chromatogram's set code, not the method's. On a match, module names come from
// the detAll slots and the module count from bNum_BasWrk, in every function below that checks it.
constexpr std::uint8_t kCompareModuleCode = 50;  // '2': the modules are the working detectors

// Never reads past the end of a non-empty table; any larger code maps to the last row. For
// example, index 50 on the three-row kModules13 returns entry 2.
template <std::size_t N>
const BiText& lastClamped(const BiText (&table)[N], unsigned index) {
    return table[std::min<std::size_t>(index, N - 1)];
}
// Returns null for an index past the end; callers treat null as "no text".
template <std::size_t N>
const BiText* inTable(const BiText (&table)[N], unsigned index) {
    return index < N ? &table[index] : nullptr;
}

// Devices 8, 11 and 15 take their detector names from text fields in the method rather than from
// the tables.
bool isVeskLine(unsigned device) {
    return device == 8 || device == 11 || device == 15;
}

// Splits on every '$', keeping empty pieces. "FID$TCD +$TCD -" gives three lines, "A$$B" gives
// "A", "" and "B", and a trailing '$' adds an empty last line. Empty input gives no lines at all.
std::vector<std::string> splitDollar(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t d = text.find('$', start);
        // When no '$' remains, npos as the count takes the rest of the text.
        lines.emplace_back(text.substr(start, d == std::string_view::npos ? d : d - start));
        if (d == std::string_view::npos) break;
        start = d + 1;
    }
    return lines;
}

// A missing slot becomes an empty name, so later names keep their positions.
std::string slotName(std::optional<std::string_view> bytes) {
    return bytes ? fromAnsi(*bytes) : std::string();
}

}  // namespace

// ---- module and set names ----

std::uint8_t TChromModule::GetReal4DetCount() const {
    // Three channels count as four for set codes '%', '&', '\'' and '+'; fourthOrbixName supplies
    // the name of that extra detector. Otherwise the count is bOrbix_NumCans unchanged.
    const std::uint8_t md = method.bType_MultiDet;
    if (method.bOrbix_NumCans == 3 && (md == '%' || md == '&' || md == '\'' || md == '+')) return 4;
    return method.bOrbix_NumCans;
}

// Name of the fourth detector of a module with its own channel count, by the detector-set code.
static const BiText* fourthOrbixName(std::uint8_t multiDet) {
    // Any other set code gives null, which callers turn into an empty fourth name.
    switch (multiDet) {
        case '%':
            return &kAdc3Tcd;
        case '&':
            return &kAdc2Tcd;
        case '\'':
            return &kAdcEcd;
        case '+':
            return &kAdcTcd;
        default:
            return nullptr;
    }
}

std::vector<std::string> TChromModule::GetVeskDetectors() const {
    // Device 8 reads szDetPrismo; devices 11 and 15 read szDetVesk.
    const bool prismo = method.bType_Device == 8;
    // The Prismo field holds only two names.
    const int n = std::min<int>(method.bNumDetModule, 3);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        // Takes slot i from the chosen fixed-size field. At most three names are read, and fewer
        // if bNumDetModule is smaller.
        const auto slot =
            prismo
                ? tiberlan::records::textSlot(method.szDetPrismo, sizeof method.szDetPrismo, 6, i)
                : tiberlan::records::textSlot(method.szDetVesk, sizeof method.szDetVesk, 6, i);
        // Reading stops at the first missing slot, so the list can be shorter than bNumDetModule.
        if (!slot) break;
        names.push_back(fromAnsi(*slot));
    }
    return names;
}

// The module text of the method's device, "$"-joined, before the language is chosen.
static BiText moduleTableText(const TYPE_METHOD& m) {
    // The device code chooses the table and the method's set code chooses the row. Device 6 always
    // has one module. Any device not listed returns empty texts.
    const unsigned md = m.bType_MultiDet;
    switch (m.bType_Device) {
        case 0:
        case 1:
        case 14:
            return lastClamped(kModules0, md);
        case 2:
        case 3:
            return lastClamped(kModules2, md);
        case 9:
            return lastClamped(kModules9, md);
        case 13:
            return lastClamped(kModules13, md);
        case 6:
            return kModule6;
        case 4:
        case 5:
        case 12: {
            // The ADC flags are checked in order and a later one overrides an earlier one. For
            // example, with both bModuleADC_3TCD and bModuleADC_TCD set, the text is kAdcTcd.
            BiText t = lastClamped(kModules4, md);
            if (m.bModuleADC_3TCD) t = kAdc3Tcd;
            if (m.bModuleADC_2TCD) t = kAdc2Tcd;
            if (m.bModuleADC_ECD) t = kAdcEcd;
            if (m.bModuleADC_TCD) t = kAdcTcd;
            return t;
        }
        default:
            return kNone;
    }
}

std::vector<std::string> TChromModule::ModuleString() const {
    std::vector<std::string> lines;
    // The sources are tried in a fixed priority. A compare-module chromatogram comes first, then
    // devices 8, 11 and 15, then methods with their own channel count (bFlag_NumCans), and finally
    // the device tables.
    if (Chrom.bType_MultiDet == kCompareModuleCode) {
        // The count comes from the chromatogram's bNum_BasWrk, capped at 10, and the names come
        // from the chromatogram's detAll slots.
        const int n = std::min<int>(Chrom.bNum_BasWrk, 10);
        for (int i = 0; i < n; ++i) lines.push_back(slotName(tiberlan::records::detAll(Chrom, i)));
        return lines;
    }
    if (isVeskLine(method.bType_Device)) return GetVeskDetectors();
    if (method.bFlag_NumCans) {
        // Names 0 to 2 come from the moduleDetOrbix slots and name 3 from the set code. Any
        // further entries, up to 10, stay empty.
        const int n = std::min<int>(GetReal4DetCount(), 10);
        for (int i = 0; i < n; ++i) {
            if (i < 3) {
                lines.push_back(slotName(tiberlan::records::moduleDetOrbix(method, i)));
            } else {
                const BiText* t = i == 3 ? fourthOrbixName(method.bType_MultiDet) : nullptr;
                lines.emplace_back(t ? LangText(t->ru, t->en) : "");
            }
        }
        return lines;
    }
    const BiText t = moduleTableText(method);
    // Each '$'-separated piece of the chosen language's text becomes one module name.
    lines = splitDollar(LangText(t.ru, t.en));
    // The detector arrays hold ten entries.
    if (lines.size() > 10) lines.resize(10);
    return lines;
}

// For a compare-module chromatogram, the count is bNum_BasWrk capped at 10. Otherwise ModuleString
// is rebuilt and its size is used.
int TChromModule::DetectorsInModule() const {
    if (Chrom.bType_MultiDet == kCompareModuleCode) return std::min<int>(Chrom.bNum_BasWrk, 10);
    return std::min<int>(static_cast<int>(ModuleString().size()), 10);
}

// Returns one display name for the whole detector set. The table rows are chosen as in
// moduleTableText, but from the kSets tables. Only the 3TCD, 2TCD and ECD flags override the name
// for devices 4, 5 and 12.
std::string TChromModule::GetMyltiDetType() const {
    if (Chrom.bType_MultiDet == kCompareModuleCode)
        return LangText(kCompareModule.ru, kCompareModule.en);
    const unsigned md = method.bType_MultiDet;
    BiText t = kNone;
    switch (method.bType_Device) {
        case 0:
        case 1:
        case 14:
            t = lastClamped(kSets0, md);
            break;
        case 2:
        case 3:
            t = lastClamped(kSets2, md);
            break;
        case 9:
            t = lastClamped(kSets9, md);
            break;
        case 13:
            t = lastClamped(kSets13, md);
            break;
        case 6:
            t = kModule6;
            break;
        case 4:
        case 5:
        case 12:
            t = lastClamped(kSets4, md);
            if (method.bModuleADC_3TCD) t = kAdc3Tcd;
            if (method.bModuleADC_2TCD) t = kAdc2Tcd;
            if (method.bModuleADC_ECD) t = kAdcEcd;
            break;
        case 8:
        case 11:
        case 15: {
            std::string joined;
            // Joins the names with CRLF placed only between them, so there is no leading or
            // trailing break.
            for (const auto& n : GetVeskDetectors()) joined += (joined.empty() ? "" : "\r\n") + n;
            return joined;
        }
        default:
            break;
    }
    return LangText(t.ru, t.en);
}

// MethodPrint chooses between the method's device code and the chromatogram's. For code 13 the
// result depends on DetectorsCount, which FormDetectorsArray sets, so it reflects the last table
// built. A code past 15 takes entry 15.
std::string TChromModule::GetDeviceType(bool MethodPrint) const {
    const unsigned code = MethodPrint ? method.bType_Device : Chrom.bType_Device;
    if (code == 13) {
        const BiText& t = DetectorsCount > 1 ? kDeviceModels[13] : kDevice13Single;
        return LangText(t.ru, t.en);
    }
    const BiText& t = lastClamped(kDeviceModels, code);
    return LangText(t.ru, t.en);
}

// ---- detector table ----

int TChromModule::DetTypeOfName(std::string_view Name) {
    // Checks the Russian and English type texts from code 8 down to 0 and returns the first match,
    // so the highest code wins. For example, "ЭЗД-2" gives 1 and "TCD +" gives 4. A name with no
    // type text gives -1.
    for (int code = 8; code >= 0; --code) {
        if (Name.find(kDetTypes[code].ru) != std::string_view::npos ||
            Name.find(kDetTypes[code].en) != std::string_view::npos)
            return code;
    }
    return -1;
}

int TChromModule::GetPeakOnChannel(int Channel) const {
    // iChrom_NP appears to hold the last peak index. The count is NP + 1, computed in 64 bits so
    // the +1 cannot overflow, then clamped to the range 0 to kMaxPeaks. NP = 4 gives 5 peaks and
    // NP = -1 gives 0. A channel outside 0 to 9 has no peaks.
    if (Channel < 0 || Channel >= 10) return 0;
    return std::max(0, static_cast<int>(std::min<std::int64_t>(
                           static_cast<std::int64_t>(Chrom.iChrom_NP[Channel]) + 1, kMaxPeaks)));
}

int TChromModule::GetChromPeakCount() const {
    std::int64_t n = 0;
    // Sums all ten channels, not only the channels used by built detectors, accumulating in 64
    // bits.
    for (int ch = 0; ch < 10; ++ch) n += GetPeakOnChannel(ch);
    return static_cast<int>(n);
}

int TChromModule::GetChromPeakCountVisible() const {
    int n = 0;
    // Counts only the detectors built by FormDetectorsArray whose Visible flag is set.
    for (int i = 0; i < DetectorsCount && i < 10; ++i)
        if (Detectors[i].Visible) n += Detectors[i].PeakCount;
    return n;
}

bool TChromModule::ChromPeakOnDetector(int ADetector, int APeak, INFORM_PEAK& Peak) const {
    // Peak is cleared first, so every false return leaves a default INFORM_PEAK.
    Peak = INFORM_PEAK{};
    if (ADetector < 0 || ADetector >= DetectorsCount || ADetector >= 10) return false;
    const TDetector& d = Detectors[ADetector];
    if (APeak < 0 || APeak >= d.PeakCount) return false;
    // Peaks are addressed in one flat array. With Offset 7 and APeak 2, the result is
    // ChromPeak[9]. The size check also guards against a ChromPeak shorter than the offsets imply.
    const std::int64_t index = static_cast<std::int64_t>(d.Offset) + APeak;
    if (index < 0 || index >= static_cast<std::int64_t>(ChromPeak.size())) return false;
    Peak = ChromPeak[static_cast<std::size_t>(index)];
    return true;
}

INFORM_PEAK TChromModule::ChromPeakOnDetector(int ADetector, int APeak) const {
    // A failed lookup returns a default peak, which callers cannot tell apart from a real peak
    // with default values.
    INFORM_PEAK p{};
    ChromPeakOnDetector(ADetector, APeak, p);
    return p;
}

// Name of module j of a module with its own channel count.
static std::string orbixName(const TChromModule& m, int j) {
    // Uses the same naming rule as the bFlag_NumCans branch of ModuleString: slots for modules 0
    // to 2, the set code for module 3, and empty text after that.
    if (j < 3) return slotName(tiberlan::records::moduleDetOrbix(m.method, j));
    const BiText* t = j == 3 ? fourthOrbixName(m.method.bType_MultiDet) : nullptr;
    return t ? m.LangText(t->ru, t->en) : "";
}

void TChromModule::FormDetectorsArray() {
    // Offset is accumulated with += below, so every rebuild must start from freshly reset entries.
    for (auto& d : Detectors) d = TDetector{};
    DetectorsCount = 0;
    const std::vector<std::string> lines = ModuleString();
    const bool compare = Chrom.bType_MultiDet == kCompareModuleCode;
    const int modules = DetectorsInModule();
    int i = 0;
    // j walks the module positions and i packs the working modules into Detectors[0..i). The two
    // differ as soon as a module is skipped.
    for (int j = 0; j < modules && i < 10; ++j) {
        if (method.bWork_Dets[j] == 0) continue;
        TDetector& d = Detectors[i];
        // Name sources differ from ModuleString in one case: a compare-module chromatogram takes
        // its names from the method's detAll slots here.
        if (compare)
            d.Name = slotName(tiberlan::records::detAll(method, j));
        else if (!method.bFlag_NumCans)
            d.Name = j < static_cast<int>(lines.size()) ? lines[j] : "";
        else
            d.Name = orbixName(*this, j);
        // Main keeps the module position; Work is the data channel that bMet_ModDet maps it to.
        d.Main = j;
        d.Work = method.bMet_ModDet[j];
        d.Works = true;
        // Peaks are stored channel after channel, so a detector's first peak follows the peaks
        // of every lower channel.
        if (d.Work < 10) {
            d.PeakCount = GetPeakOnChannel(d.Work);
            for (int ch = 0; ch < d.Work; ++ch) d.Offset += GetPeakOnChannel(ch);
            d.MaxYTick = Chrom.lChrom_Max[d.Work];
            d.MinYTick = Chrom.lChrom_Min[d.Work];
        }
        // bPrint_Det is indexed by packed position i, not by module position j.
        d.Visible = method.bPrint_Det[i] != 0;
        d.DetType = DetTypeOfName(d.Name);
        // Updated on every step, so DetectorsCount always equals the number of detectors packed so
        // far.
        DetectorsCount = ++i;
    }
}

std::string TChromModule::WorkDetList() const {
    std::string text;
    auto add = [&](const std::string& name) {
        if (!text.empty()) text += " / ";
        text += name;
    };
    // With the channel-count flag set, names follow FormDetectorsArray's rules and the module
    // count follows DetectorsInModule. Otherwise the ModuleString lines are used.
    if (method.bFlag_NumCans) {
        const bool compare = Chrom.bType_MultiDet == kCompareModuleCode;
        const int modules = DetectorsInModule();
        for (int j = 0; j < modules; ++j) {
            if (!method.bWork_Dets[j]) continue;
            add(compare ? slotName(tiberlan::records::detAll(method, j)) : orbixName(*this, j));
        }
        return text;
    }
    const std::vector<std::string> lines = ModuleString();
    for (std::size_t j = 0; j < lines.size() && j < 10; ++j)
        if (method.bWork_Dets[j]) add(lines[j]);
    return text;
}

std::string TChromModule::GetWorkDetector() const {
    std::string text;
    const std::vector<std::string> lines = ModuleString();
    for (std::size_t j = 0; j < lines.size() && j < 10; ++j)
        if (method.bWork_Dets[j]) text += lines[j] + "\r\n";
    return text;
}

// ---- calculation types ----

std::string TChromModule::GetMainCalcType(const std::string& IntStand) const {
    // A code past 3 gives an empty string. For code 3, an IntStand of "X" yields "Internal
    // standart - X" in English.
    const BiText* t = inTable(kMainCalc, method.bType_Calcul);
    if (!t) return "";
    std::string s = LangText(t->ru, t->en);
    if (method.bType_Calcul == 3) s += " - " + IntStand;
    return s;
}

std::string TChromModule::GetAddCalcType() const {
    const unsigned add = method.bType_CalculAdd;
    std::string name;
    const BiText* t = nullptr;
    // The main calculation type chooses the table. Types 0 and above 3 get no additional text. For
    // type 2, codes 5, 6 and 7 read the standard-specific tables, which is why those kAddCalc2
    // rows are empty.
    switch (method.bType_Calcul) {
        case 1:
            t = inTable(kAddCalc1, add);
            break;
        case 3:
            t = inTable(kAddCalc3, add);
            break;
        case 2:
            if (add == 5) {
                t = inTable(kMercaptans, method.bType_GasMGost);
                // The amended name is built here and t is cleared, so the line after the switch
                // does not overwrite it.
                if (t && method.bType_GasMGost == 0 && method.bCalc_50802Add) {
                    name = std::string(LangText(t->ru, t->en)) + " " +
                           LangText(kMercaptansAmendment.ru, kMercaptansAmendment.en);
                    t = nullptr;
                }
            } else if (add == 6) {
                t = inTable(kNaturalGas, method.bType_GasGost);
            } else if (add == 7) {
                t = inTable(kNaturalGasMercaptans, method.bType_GasSGost);
            } else {
                t = inTable(kAddCalc2, add);
            }
            break;
        default:
            break;
    }
    if (t) name = LangText(t->ru, t->en);
    // An empty name, from an empty row or an out-of-range code, adds nothing; otherwise the name
    // is prefixed with ", ".
    return name.empty() ? "" : ", " + name;
}

std::string TChromModule::GetCalcType(const std::string& IntStand) const {
    // For example, main type 1 with additional code 1 gives "Internal normalization, Dry gas" in
    // English.
    return GetMainCalcType(IntStand) + GetAddCalcType();
}
