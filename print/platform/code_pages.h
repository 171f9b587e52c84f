#pragma once
// The program's ANSI and OEM code pages: CP1251 and CP866 unless the settings name others.
//
// Settings: current-user key "Software\Orvessa\TiberlanPrint\Settings", string values
// "AnsiCodePage" and "OemCodePage" ("1251", "cp866", "windows-1251", ...). A name that is not
// known leaves that page at its default.
#include <QString>
#include <string_view>

namespace tiberlan::platform {

inline constexpr const char* kSettingsKey = "Software\\Orvessa\\TiberlanPrint\\Settings";

// Reads the settings and makes them the program-wide pages.
void applyCodePageSettings();

// Record text (8-bit, ANSI page) to and from Unicode.
QString fromAnsi(std::string_view bytes);
std::string toAnsi(const QString& text);

}  // namespace tiberlan::platform
