#pragma once
// Fixtures of the exchange tests: a workstation that writes blocks, sample chromatogram streams,
// print settings and pictures, all built in code.
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "chrom_module.h"
#include "exchange/memory_worker.h"
#include "records/print.h"
#include "stream.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A window handle of its own per test, so tests never read each other's blocks.
inline std::uint32_t freshHandle() {
    static std::uint32_t counter = 0;
    return static_cast<std::uint32_t>(::getpid() % 400000) * 1000 + 1000000000u + ++counter;
}

// The workstation side of one job: writes blocks and the configuration, removes them at the end.
class Workstation {
  public:
    explicit Workstation(std::uint32_t handle) { w.MainHandle = handle; }
    ~Workstation() {
        for (TMMFFileType k : made) w.RemoveMappedFile(k);
    }
    bool put(TMMFFileType kind, const Bytes& bytes) {
        w.MemStream = bytes;
        if (!w.CreateMappedFile(kind)) return false;
        made.push_back(kind);
        return true;
    }
    bool publish() {
        if (!w.CreateMappedFile(mmf_CONFIG)) return false;
        made.push_back(mmf_CONFIG);
        return true;
    }
    TMemConfig readBack() {
        w.ReadConfig();
        return w.Config;
    }
    TMemoryWorker w;
    std::vector<TMMFFileType> made;
};

// A copy of a (possibly packed, unaligned) field, for checks that take their values by reference.
template <class T>
T val(T field) {
    return field;
}

template <class T>
Bytes bytesOf(const T& record) {
    Bytes b(sizeof(T));
    std::memcpy(b.data(), &record, sizeof(T));
    return b;
}

inline Bytes printSettings(std::int32_t version = 16) {
    INFORM_PRINT p{};
    p.iPrint_Version = version;
    p.iPrint_Index = -1;
    return bytesOf(p);
}

// A chromatogram stream of one channel with `points` signal values 0, 10, 20, ... written by the
// chromatogram module's own writer; `version` overwrites the format version byte.
inline Bytes chromStream(int points = 50, std::uint8_t version = 14) {
    auto cm = std::make_unique<TChromModule>();
    cm->Chrom.bNum_BasWrk = 1;
    cm->Chrom.bBasWrk[0] = 1;
    cm->Chrom.lChrom_Long = points;
    cm->Chrom.fChrom_Acp = 10;
    cm->Chrom.dOne_MV = 1;
    for (int i = 0; i < points; ++i) cm->Signal[0].push_back(i * 10);
    tiberlan::loader::MemoryStream s;
    cm->SaveChromToStream(s);
    Bytes out = s.bytes();
    if (!out.empty()) out[0] = version;
    return out;
}

// A complete BMP file of w x h pixels in one colour.
inline Bytes bmp(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return Bytes(data.begin(), data.end());
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace fixtures
