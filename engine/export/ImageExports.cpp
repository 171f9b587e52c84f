// TIFF (all pages in one file) and GIF (one file per page, like BMP and JPEG).
#include <gif_lib.h>
#include <tiffio.h>
#include <unistd.h>

#include <QIODevice>
#include <QImage>
#include <QSaveFile>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "export/Filters.h"

namespace tiberlan::engine::detail {

namespace {

// Output callback for giflib: the device is the user data given to EGifOpen, and the returned
// count is what the device wrote, negative when the write failed.
int gifWrite(GifFileType* gif, const GifByteType* data, int len) {
    auto* dev = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(dev->write(reinterpret_cast<const char*>(data), len));
}

}  // namespace

bool writeGif(const QImage& image, QIODevice& out, QString* error) {
    // Qt picks the palette: the exact colours when there are at most 256, else a reduced set.
    QImage idx = image.convertToFormat(QImage::Format_RGB32)
                     .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table = idx.colorTable();
    int bits = 1;
    while ((1 << bits) < table.size() && bits < 8) ++bits;
    const int colors = 1 << bits;
    std::vector<GifColorType> pal(static_cast<size_t>(colors), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size() && i < colors; ++i)
        pal[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                                   static_cast<GifByteType>(qGreen(table[i])),
                                                   static_cast<GifByteType>(qBlue(table[i]))};
    int err = 0;
    // The QIODevice itself is passed as the user data that gifWrite writes to.
    GifFileType* gif = EGifOpen(&out, gifWrite, &err);
    if (!gif) {
        if (error) *error = QString::fromUtf8(GifErrorString(err));
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(colors, pal.data());
    // The screen and image descriptors cover the whole image with no local colour map; each
    // scanline of the Indexed8 image is one row of palette indexes.
    bool ok = map && EGifPutScreenDesc(gif, idx.width(), idx.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, idx.width(), idx.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < idx.height(); ++y)
        ok =
            EGifPutLine(gif, const_cast<GifByteType*>(idx.constScanLine(y)), idx.width()) == GIF_OK;
    // The error is read before closing, because EGifCloseFile releases gif; the message prefers
    // this write-stage error over the close error.
    const int lastError = gif->Error;
    if (map) GifFreeMapObject(map);
    int closeErr = 0;
    if (EGifCloseFile(gif, &closeErr) != GIF_OK) ok = false;
    if (!ok && error)
        *error = QStringLiteral("GIF: ") +
                 QString::fromUtf8(GifErrorString(lastError ? lastError : closeErr));
    return ok;
}

bool writeTiff(const PreparedReport& r, const QString& fileName, QString* error) {
    // An empty report fails rather than producing a TIFF with no directory.
    if (r.pageCount() == 0) {
        if (error) *error = QStringLiteral("no pages to export");
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // libtiff writes through its own descriptor of the temporary file; QSaveFile renames it.
    const int fd = ::dup(file.handle());
    TIFF* tif = fd >= 0 ? TIFFFdOpen(fd, fileName.toLocal8Bit().constData(), "w") : nullptr;
    if (!tif) {
        if (fd >= 0) ::close(fd);
        if (error) *error = QStringLiteral("cannot write %1").arg(fileName);
        file.cancelWriting();
        return false;
    }
    bool ok = true;
    const int n = r.pageCount();
    for (int p = 0; ok && p < n; ++p) {
        // Each page is rendered at 96 dpi and converted to RGB888 so its scanlines hold the 3
        // samples of 8 bits declared below.
        const QImage img = renderPageImage(r, p, 96.0).convertToFormat(QImage::Format_RGB888);
        const uint32_t w = static_cast<uint32_t>(img.width()),
                       h = static_cast<uint32_t>(img.height());
        // These fields are set for every page before its scanlines, since TIFFWriteDirectory ends
        // one directory and the next page fills a new one.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The page number is 0-based and paired with the total page count.
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(p), static_cast<uint16_t>(n));
        for (uint32_t y = 0; ok && y < h; ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar*>(img.constScanLine(static_cast<int>(y))),
                                   y, 0) >= 0;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    // The temporary file is committed only when every page was written; otherwise it is never
    // renamed, so an existing file at fileName keeps its content.
    if (!ok || !file.commit()) {
        if (ok) file.cancelWriting();
        if (error) *error = QStringLiteral("cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

}  // namespace tiberlan::engine::detail
