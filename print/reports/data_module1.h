#pragma once
// TDataModule1, the report module: for now only the print data of a job, as the block loaders
// fill them. The report definitions, datasets, page setup and report operations join this
// module later; the fields below keep their names and meaning.
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "records/print.h"
#include "reports/benzin_protocol.h"

class TDataModule1 {
  public:
    static constexpr int kMaxPackets = 101;
    static constexpr int kMaxShodRows = 1000;

    TDataModule1();
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    // Single records: a load copies the block over the start of the record; the rest keeps what
    // it held (zero at the first load).
    INFORM_PRINT PrintInfo{};
    INFORM_NOISE_SLOPE Noise{};
    INFORM_STATIC_PRINT Statist{};
    INFORM_RTL RTL{};
    INFORM_PEAK_PROPERTY_PRINT PeakProperty{};
    TBenzinProtocol BenzinResult{};

    // Calibration: header and its elements (GradOne.size() elements were read).
    TYPE_GRAD Grad{};
    std::vector<TYPE_GRAD_ONE> GradOne;

    // Packet: header and up to 101 entries; PacketCount entries were read.
    TYPE_PACKET Packet{};
    std::unique_ptr<std::array<PACKET_ENTRY, kMaxPackets>> PACKETS;
    int PacketCount = 0;

    // Convergence: record and up to 1000 rows; ShodCount rows were read.
    INFORM_METROLOG_PRINT SHOD{};
    std::unique_ptr<std::array<CONVERGENCE_ROW, kMaxShodRows>> ShodData;
    int ShodCount = 0;

    // Sample passport: header and its elements (PasportProbeOne.size() were read).
    TYPE_PASSPORT PasportProbe{};
    std::vector<TYPE_PASSPORT_ONE> PasportProbeOne;

    // Pictures: the chromatogram, the calibration pictures of components and of groups in block
    // order, and the three pictures of the RTL report. A null image: none was loaded.
    QImage ReportBitmap;
    std::vector<QImage> CompGradBitmapList;
    std::vector<QImage> GroupGradBitmapList;
    QImage RTLBitmap1, RTLBitmap2, RTLBitmap3;

    // Workstation window handle that names the blocks; set by the print-job driver.
    std::uint32_t MainHandle = 0;
    // The job exports to a file instead of printing; set by the print-job driver.
    bool ExportMode = false;
};

extern TDataModule1* DataModule1;
