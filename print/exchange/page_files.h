#pragma once
// The files of the page exports (BMP and JPEG pictures, one file a page), named alike by the
// print program that writes them and the workstation that looks for them afterwards.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tiberlan::exchange {

inline constexpr int kPageExportBmp = 4;
inline constexpr int kPageExportJpeg = 5;

inline bool isPageExport(int exportType) {
    return exportType == kPageExportBmp || exportType == kPageExportJpeg;
}

// The first page goes to the name given with the type's own extension, page n >= 2 to
// "<name>_<n>.<ext>". A picture extension given with the name is replaced, so that "x.png" gives
// "x.jpg", not "x.png.jpg"; the type's own extension stays as it was written ("x.JPEG").
inline std::string pageFileName(const std::string& requested, int exportType, int page) {
    const auto slash = requested.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = requested.rfind('.');
    std::string base = requested;
    std::string ext = exportType == kPageExportBmp ? "bmp" : "jpg";
    if (dot != std::string::npos && dot > nameAt) {
        std::string given = requested.substr(dot + 1);
        std::transform(given.begin(), given.end(), given.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        constexpr std::string_view pictures[] = {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff"};
        if (std::find(std::begin(pictures), std::end(pictures), given) != std::end(pictures)) {
            const bool own = exportType == kPageExportBmp ? given == "bmp"
                                                          : given == "jpg" || given == "jpeg";
            if (own) ext = requested.substr(dot + 1);
            base = requested.substr(0, dot);
        }
    }
    if (page > 0) base += "_" + std::to_string(page + 1);
    return base + "." + ext;
}

}  // namespace tiberlan::exchange
