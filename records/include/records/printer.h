// The printer-settings group that several print blocks repeat (printer index, orientation,
// simple printing and the device-mode values), as one value the page setup applies once.
#pragma once

#include <cstdint>
#include <optional>

#include "records/print.h"

namespace tiberlan::records {

struct PrinterSettings {
    std::int32_t index = -1;       // iPrint_Index
    std::uint8_t orientation = 0;  // bPrint_Orientation
    std::optional<bool> simple;    // bPrintSimple; absent in the convergence block
    std::int32_t dmFields = 0;     // mask of the device-mode values below that are set
    std::int16_t dmOrientation = 0;
    std::int16_t dmPaperSize = 0;
    std::int16_t dmPaperLength = 0;
    std::int16_t dmPaperWidth = 0;
    std::int16_t dmScale = 0;
    std::int16_t dmCopies = 0;
    std::int16_t dmDefaultSource = 0;
    std::int16_t dmPrintQuality = 0;
    std::int16_t dmColor = 0;
    std::int16_t dmDuplex = 0;
    std::int16_t dmYResolution = 0;
    std::int16_t dmTTOption = 0;
    std::int16_t dmCollate = 0;
};

namespace detail {
template <class R>
PrinterSettings devModeOf(const R& r) {
    PrinterSettings s;
    s.index = r.iPrint_Index;
    s.orientation = r.bPrint_Orientation;
    s.dmFields = r.dmFields;
    s.dmOrientation = r.dmOrientation;
    s.dmPaperSize = r.dmPaperSize;
    s.dmPaperLength = r.dmPaperLength;
    s.dmPaperWidth = r.dmPaperWidth;
    s.dmScale = r.dmScale;
    s.dmCopies = r.dmCopies;
    s.dmDefaultSource = r.dmDefaultSource;
    s.dmPrintQuality = r.dmPrintQuality;
    s.dmColor = r.dmColor;
    s.dmDuplex = r.dmDuplex;
    s.dmYResolution = r.dmYResolution;
    s.dmTTOption = r.dmTTOption;
    s.dmCollate = r.dmCollate;
    return s;
}
}  // namespace detail

// From any of INFORM_PRINT, INFORM_NOISE_SLOPE, INFORM_STATIC_PRINT, INFORM_RTL,
// INFORM_METROLOG_PRINT and INFORM_PEAK_PROPERTY_PRINT.
template <class R>
PrinterSettings printerSettings(const R& r) {
    PrinterSettings s = detail::devModeOf(r);
    if constexpr (requires { r.bPrintSimple; }) s.simple = r.bPrintSimple != 0;
    return s;
}

}  // namespace tiberlan::records
