#include "reports/data_module1.h"

TDataModule1* DataModule1 = nullptr;

TDataModule1::TDataModule1()
    : PACKETS(std::make_unique<std::array<PACKET_ENTRY, kMaxPackets>>()),
      ShodData(std::make_unique<std::array<CONVERGENCE_ROW, kMaxShodRows>>()) {}

TDataModule1::~TDataModule1() {
    if (DataModule1 == this) DataModule1 = nullptr;
}
