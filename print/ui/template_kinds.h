#pragma once
// The six report kinds of template management, in the order of the editor's tree and of the
// assignment grid (template slots 1..6).
#include <array>

namespace tiberlan::ui {

struct TemplateKind {
    const char* text;        // bilingual: Russian, CR LF, English
    const char* definition;  // the report definition of TDataModule1
};

inline constexpr std::array<TemplateKind, 6> kTemplateKinds = {{
    {"Хроматограмма и Методика\r\nChromatogram and Method", "CommonReport"},
    {"Шумы\r\nNoise", "NoiseReport"},
    {"Статистика\r\nStatistic", "StaticReport"},
    {"Фиксация времен удерживания\r\nRetention time lock", "RTLReport"},
    {"Градуировка\r\nCalibration", "GRAD1Report"},
    {"Пакеты\r\nPackets", "PacketReport"},
}};

}  // namespace tiberlan::ui
