#include "exchange/block_loaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QImageReader>
#include <memory>

#include "exchange/com_str.h"
#include "exchange/memory_worker.h"
#include "exchange/report_operations.h"
#include "lang/lang_text.h"
#include "loader/chrom_module.h"
#include "loader/stream.h"
#include "platform/message_sink.h"
#include "records/validate.h"
#include "reports/data_module1.h"

namespace tiberlan::exchange {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Steps 1 and 2 of every loader: a worker with the configuration and the loader's block open.
std::unique_ptr<TMemoryWorker> openJobBlock(std::uint32_t mainHandle, TMMFFileType kind) {
    auto w = std::make_unique<TMemoryWorker>();
    w->MainHandle = mainHandle;
    if (!w->OpenMappedFile(mmf_CONFIG) || !w->OpenMappedFile(kind)) {
        // A block that is not there is the job's "no data" message; anything else (the lock
        // never came free, no access) also needs its reason.
        if (!w->LastErrorMissing && !w->LastError.empty())
            std::fprintf(stderr, "TiberlanPrint: %s\n", w->LastError.c_str());
        return nullptr;
    }
    return w;
}

Bytes bytesOf(const TMemoryWorker& w) {
    return Bytes(w.MemStream.data(), w.MemStream.size());
}

// A block over the start of a record; never more than the record holds.
template <class T>
void copyOver(T& record, Bytes b) {
    const std::size_t n = tiberlan::records::singleRecordCopy(static_cast<std::int64_t>(b.size()),
                                                              b.size(), sizeof(T));
    if (n) std::memcpy(&record, b.data(), n);
}

template <class T>
bool loadSingleRecord(std::uint32_t handle, TMMFFileType kind, T& record, bool writeBack) {
    auto w = openJobBlock(handle, kind);
    if (!w) return false;
    copyOver(record, bytesOf(*w));
    if (writeBack) w->WriteConfig();
    return true;
}

// Header plus list: the header read as its in-memory size, the elements from the stored header
// end, each read with its stored length. The count is cut to the table and to the elements the
// block holds (a cut-off last element reads with a zero tail); the header's count is set to the
// elements kept, so every consumer counts what is there. False for a block that cannot be right
// (lengths out of range, elements missing).
template <class H, class E>
bool readHeaderPlusList(Bytes bytes, H& head,
                        tiberlan::records::ListBlockCounts (*validate)(const H&, std::uint64_t),
                        const std::function<void(std::int32_t)>& setCount,
                        const std::function<E*(std::size_t n)>& sizeTo) {
    tiberlan::loader::ViewStream s(bytes);
    ReadStruct(s, &head, sizeof(H), sizeof(H));
    const auto v = validate(head, bytes.size());
    const std::size_t kept = v.refused ? 0 : static_cast<std::size_t>(v.elements.kept);
    E* out = sizeTo(kept);
    if (kept > 0) {
        s.seek(v.headerLen);
        for (std::size_t i = 0; i < kept; ++i) ReadStruct(s, &out[i], sizeof(E), v.elements.length);
    }
    setCount(static_cast<std::int32_t>(kept));
    return !v.refused && v.elements.inStream >= v.elements.announced;
}

// Qt refuses to decode pictures above 128 MB by default; the largest picture a block may carry
// is 16384 x 16384 pixels of 4 bytes, and anything beyond that stays refused.
void allowLargestPicture() {
    constexpr int kLargestPictureMB = 16384 * 16384 * 4 / (1024 * 1024);
    if (QImageReader::allocationLimit() < kLargestPictureMB)
        QImageReader::setAllocationLimit(kLargestPictureMB);
}

constexpr const char* kPictureTooLarge =
    "Рисунок слишком велик и в отчет не включен\r\n"
    "A picture is too large and was left out of the report";

// Pictures are the one input whose decoded size the block does not bound: a few bytes of
// run-length data can announce gigabytes of pixels. The pictures of one job together get a
// budget no lab's pictures come near; a picture beyond what is left of it is not decoded.
std::int64_t g_picturePixelsLeft = kJobPicturePixelBudget;
bool g_pictureTooLargeTold = false;

void pictureTooLarge() {
    if (g_pictureTooLargeTold) return;
    g_pictureTooLargeTold = true;
    platform::MessageRequest r;
    r.icon = platform::MessageIcon::Warning;
    r.text = LangText(kPictureTooLarge);
    platform::messageSink().show(r);
}

// Decodes one BMP within the job's budget; a null image when it does not decode or does not
// fit (then the user is told, once a job).
QImage decodePicture(const std::uint8_t* data, std::size_t len) {
    // The size from the picture's own header, before anything is decoded: the core header
    // (12 bytes) has 16-bit sides, the later ones 32-bit (a negative height is top-down).
    constexpr std::size_t kInfoAt = 14;
    if (len < kInfoAt + 12) return {};
    std::uint32_t headerSize = 0;
    std::memcpy(&headerSize, data + kInfoAt, 4);
    std::int64_t width = 0, height = 0;
    // Only a known header tells a size; anything else is left to the decoder to refuse.
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
        headerSize != 64 && headerSize != 108 && headerSize != 124) {
    } else if (headerSize == 12) {
        std::uint16_t w = 0, h = 0;
        std::memcpy(&w, data + kInfoAt + 4, 2);
        std::memcpy(&h, data + kInfoAt + 6, 2);
        width = w;
        height = h;
    } else {
        std::int32_t w = 0, h = 0;
        std::memcpy(&w, data + kInfoAt + 4, 4);
        std::memcpy(&h, data + kInfoAt + 8, 4);
        width = std::abs(std::int64_t{w});
        height = std::abs(std::int64_t{h});
    }
    const std::int64_t pixels = width * height;
    if (pixels > g_picturePixelsLeft) {
        pictureTooLarge();
        return {};
    }
    QImage img;
    if (!img.loadFromData(data, static_cast<int>(std::min<std::size_t>(len, INT32_MAX)), "BMP"))
        return {};
    g_picturePixelsLeft -= std::int64_t(img.width()) * img.height();
    return img;
}

// Walks BMP files stored back to back; `take` gets each picture (null when it does not decode)
// and says whether to go on.
void walkBitmaps(Bytes bytes, const std::function<bool(QImage)>& take) {
    allowLargestPicture();
    std::size_t pos = 0;
    constexpr std::size_t kFileHeader = 14, kSmallestBmp = 14 + 12;
    while (pos < bytes.size()) {
        const Bytes rest = bytes.subspan(pos);
        if (rest.size() < kSmallestBmp || rest[0] != 'B' || rest[1] != 'M') return;
        std::uint32_t fileSize = 0;
        std::memcpy(&fileSize, rest.data() + 2, 4);
        std::size_t len = fileSize;
        const bool last = len < kFileHeader || len > rest.size();
        if (last) len = rest.size();  // no trustworthy length: the rest is this picture
        if (!take(decodePicture(rest.data(), len)) || last) return;
        pos += len;
    }
}

void transferError(const char* text) {
    lang::showError(text);
}

void warning(const char* bilingual) {
    platform::MessageRequest r;
    r.icon = platform::MessageIcon::Warning;
    r.text = LangText(bilingual);
    platform::messageSink().show(r);
}

constexpr const char* kGradError = "Ошибка передачи калибровки\r\nError of transfer of calibration";
constexpr const char* kPacketError = "Ошибка передачи пакета\r\nError of transfer of packet";
constexpr const char* kPassportError =
    "Ошибка передачи паспорта пробы\r\nError of transfer of sample pasport";
constexpr const char* kBenzinError =
    "Ошибка передачи анализа бензина\r\nError transfer benzin analys";

constexpr const char* kPictureUnreadable =
    "Рисунок хроматограммы не удалось прочитать: отчет печатается без него\r\n"
    "The chromatogram picture cannot be read: the report is printed without it";

constexpr std::size_t kPeakPropertySize = sizeof(INFORM_PEAK_PROPERTY_PRINT);  // 487
constexpr std::size_t kShodSize = sizeof(INFORM_METROLOG_PRINT);               // 4835
constexpr std::size_t kShodRowSize = sizeof(CONVERGENCE_ROW);                  // 59

}  // namespace

void ResetPictureBudget() {
    g_picturePixelsLeft = kJobPicturePixelBudget;
    g_pictureTooLargeTold = false;
}

std::vector<QImage> decodeBitmapSequence(Bytes bytes, std::size_t maxPictures) {
    std::vector<QImage> out;
    walkBitmaps(bytes, [&](QImage img) {
        // Picture k belongs to row k: one that does not decode keeps its slot, empty.
        out.push_back(std::move(img));
        return out.size() < maxPictures;
    });
    return out;
}

bool LoadPrintInfo(TDataModule1& dm) {
    // The print settings carry no ready flag: the configuration is not written back.
    return loadSingleRecord(dm.MainHandle, mmf_PRINTINFO, dm.PrintInfo, false);
}

bool LoadNoise(TDataModule1& dm) {
    if (!loadSingleRecord(dm.MainHandle, mmf_NOISE, dm.Noise, true)) return false;
    dm.Noise.bNumComp_FGC =
        static_cast<std::uint8_t>(tiberlan::records::validateNoise(dm.Noise).fgcComps);
    return true;
}

bool LoadStatist(TDataModule1& dm) {
    if (!loadSingleRecord(dm.MainHandle, mmf_STATIST, dm.Statist, true)) return false;
    const auto v = tiberlan::records::validateStatist(dm.Statist);
    dm.Statist.bStat_Num = static_cast<std::uint8_t>(v.runs);
    dm.Statist.bStat_NumCalc = static_cast<std::uint8_t>(v.calcRuns);
    return true;
}

bool LoadRTL(TDataModule1& dm) {
    return loadSingleRecord(dm.MainHandle, mmf_RTL, dm.RTL, true);
}

// The peak-property and convergence blocks are acknowledged only once they have been taken: a
// block refused here stays the workstation's, as with every other loader.
bool LoadPeak(TDataModule1& dm) {
    auto w = openJobBlock(dm.MainHandle, mmf_PEAK);
    if (!w) return false;
    const Bytes b = bytesOf(*w);
    if (b.size() < kPeakPropertySize) return false;
    std::memcpy(&dm.PeakProperty, b.data(), kPeakPropertySize);
    w->WriteConfig();
    return true;
}

bool LoadSHOD(TDataModule1& dm) {
    auto w = openJobBlock(dm.MainHandle, mmf_SHOD);
    if (!w) return false;
    const Bytes b = bytesOf(*w);
    if (b.size() < kShodSize) return false;
    std::memcpy(&dm.SHOD, b.data(), kShodSize);
    const auto v = tiberlan::records::validateMetrolog(dm.SHOD, b.size());
    dm.SHOD.iNum_Chrom = v.chroms;
    // Every announced row (up to the table) must be there; a short block is missing data.
    const std::int64_t rows = v.rows.kept;
    if (v.refused || v.rows.inStream < v.rows.announced ||
        static_cast<std::int64_t>(b.size() - kShodSize) < rows * std::int64_t(kShodRowSize)) {
        dm.SHOD.iNum_Comp = dm.ShodCount = 0;
        return false;
    }
    for (std::int64_t i = 0; i < rows; ++i)
        std::memcpy(&(*dm.ShodData)[i], b.data() + kShodSize + i * kShodRowSize, kShodRowSize);
    dm.ShodCount = static_cast<int>(rows);
    dm.SHOD.iNum_Comp = dm.ShodCount;
    w->WriteConfig();
    return true;
}

bool LoadGradFromStream(TDataModule1& dm, Bytes bytes) {
    const bool ok = readHeaderPlusList<TYPE_GRAD, TYPE_GRAD_ONE>(
        bytes, dm.Grad, &tiberlan::records::validateGrad,
        [&](std::int32_t n) { dm.Grad.iMax_Grad = n; },
        [&](std::size_t n) {
            dm.GradOne.assign(n, TYPE_GRAD_ONE{});
            return dm.GradOne.data();
        });
    if (!ok) transferError(kGradError);
    return ok;
}

bool LoadPacketsFromStream(TDataModule1& dm, Bytes bytes) {
    const bool ok = readHeaderPlusList<TYPE_PACKET, PACKET_ENTRY>(
        bytes, dm.Packet, &tiberlan::records::validatePacket,
        [&](std::int32_t n) { dm.Packet.iMax_Method = n; },
        [&](std::size_t n) {
            dm.PacketCount = static_cast<int>(n);
            return dm.PACKETS->data();
        });
    if (!ok) transferError(kPacketError);
    return ok;
}

bool LoadPasportProbeFromStream(TDataModule1& dm, Bytes bytes) {
    const bool ok = readHeaderPlusList<TYPE_PASSPORT, TYPE_PASSPORT_ONE>(
        bytes, dm.PasportProbe, &tiberlan::records::validatePassport,
        [&](std::int32_t n) { dm.PasportProbe.iMax_Passport = n; },
        [&](std::size_t n) {
            dm.PasportProbeOne.assign(n, TYPE_PASSPORT_ONE{});
            return dm.PasportProbeOne.data();
        });
    if (!ok) transferError(kPassportError);
    return ok;
}

bool LoadBenzinProtocolFromStream(TDataModule1& dm, Bytes bytes, std::int32_t ProtocolSize) {
    tiberlan::loader::ViewStream s(bytes);
    if (ProtocolSize < 0) {
        transferError(kBenzinError);
        return false;
    }
    ReadStruct(s, &dm.BenzinResult, sizeof(TBenzinProtocol), ProtocolSize);
    MarkUnreadBenzinValues(dm.BenzinResult,
                           std::min<std::size_t>({sizeof(TBenzinProtocol),
                                                  static_cast<std::size_t>(ProtocolSize),
                                                  bytes.size()}));
    return true;
}

// The versioned blocks are acknowledged before they are taken apart; a block that cannot be
// taken apart has shown its message and the job goes on with what was read.
static bool loadVersionedBlock(TDataModule1& dm, TMMFFileType kind,
                               bool (*reader)(TDataModule1&, Bytes)) {
    auto w = openJobBlock(dm.MainHandle, kind);
    if (!w) return false;
    w->WriteConfig();
    reader(dm, bytesOf(*w));
    return true;
}

bool LoadGrad(TDataModule1& dm) {
    return loadVersionedBlock(dm, mmf_GRAD, LoadGradFromStream);
}

bool LoadPackets(TDataModule1& dm) {
    return loadVersionedBlock(dm, mmf_PACKET, LoadPacketsFromStream);
}

bool LoadPasportProbe(TDataModule1& dm) {
    return loadVersionedBlock(dm, mmf_PASPORT_PROBE, LoadPasportProbeFromStream);
}

bool LoadProtocol(TDataModule1& dm, ReportOperations& reports, const TComStrEncode& job) {
    auto w = openJobBlock(dm.MainHandle, mmf_PROTOCOL);
    if (!w) return false;
    // Acknowledged before the protocol is shown: a preview may stay open for long, and an
    // error while printing must not keep the block from the workstation.
    w->WriteConfig();
    if (w->Config.ProtocolType != 1) return true;
    if (LoadBenzinProtocolFromStream(dm, bytesOf(*w), w->Config.ProtocolSize))
        reports.ShowBenzinProtolReport(job);
    return true;
}

bool LoadBitmapMemory(TDataModule1& dm) {
    auto w = openJobBlock(dm.MainHandle, mmf_BITMAP);
    if (!w) return false;
    allowLargestPicture();
    const Bytes b = bytesOf(*w);
    const bool tooLargeBefore = g_pictureTooLargeTold;
    QImage img = decodePicture(b.data(), b.size());
    const bool ok = !img.isNull();
    w->WriteConfig();
    // A picture that does not decode must not cost the user the report's numbers: the report
    // is printed without it, and the user is told.
    dm.ReportBitmap = ok ? std::move(img) : QImage();
    if (!ok && tooLargeBefore == g_pictureTooLargeTold) warning(kPictureUnreadable);
    return true;
}

static bool loadBitmapList(TDataModule1& dm, TMMFFileType kind, std::vector<QImage>& list) {
    auto w = openJobBlock(dm.MainHandle, kind);
    if (!w) return false;
    list = decodeBitmapSequence(bytesOf(*w));
    w->WriteConfig();
    return true;
}

bool LoadGradBitmapsCompMemory(TDataModule1& dm) {
    dm.CompGradBitmapList.clear();
    return loadBitmapList(dm, mmf_BITMAPGRAD_COMPS, dm.CompGradBitmapList);
}

bool LoadGradBitmapsGroupMemory(TDataModule1& dm) {
    dm.GroupGradBitmapList.clear();
    return loadBitmapList(dm, mmf_BITMAPGRAD_GROUPS, dm.GroupGradBitmapList);
}

bool LoadRTLBitmaps(TDataModule1& dm) {
    auto w = openJobBlock(dm.MainHandle, mmf_BITMAP_RTL);
    if (!w) return true;  // the RTL pictures are optional
    QImage* pictures[3] = {&dm.RTLBitmap1, &dm.RTLBitmap2, &dm.RTLBitmap3};
    int next = 0;
    walkBitmaps(bytesOf(*w), [&](QImage img) {
        // A picture that does not decode leaves its slot as it was.
        if (!img.isNull()) *pictures[next] = std::move(img);
        return ++next < 3;
    });
    w->WriteConfig();
    return true;
}

bool LoadChromMemory(TChromModule& cm) {
    auto w = openJobBlock(cm.MainHandle, mmf_CHROM);
    if (!w) return false;
    const bool ok = cm.LoadChromFromBytes(bytesOf(*w), true, true, false);
    w->WriteConfig();
    return ok;
}

bool LoadMethodMemory(TChromModule& cm) {
    auto w = openJobBlock(cm.MainHandle, mmf_METHOD);
    if (!w) return false;
    const bool ok = cm.LoadMethodFromBytes(bytesOf(*w));
    w->WriteConfig();
    return ok;
}

}  // namespace tiberlan::exchange
