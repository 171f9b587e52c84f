/*
 * A catalogue of the shared block kinds, with one row per TMMFFileType holding its enumerator
 * name, its mapping base name, and member pointers to its size field and ready flag in TMemConfig.
 * blockKind indexes the table by value, blockKindByName searches it by enumerator name, and
 * blockName builds the name under which a block is opened or created.
 */
#include "mem_config.h"

namespace tiberlan::exchange {

namespace {
using C = TMemConfig;
// In enumeration order; index = value.
const BlockKind kKinds[kMMFFileTypeCount] = {
    {mmf_NONE, "mmf_NONE", nullptr, nullptr, nullptr},
    {mmf_CHROM, "mmf_CHROM", "TiberlanChrFile", &C::ChromFileSize, &C::ChromReady},
    {mmf_METHOD, "mmf_METHOD", "TiberlanMethodFile", &C::MethodFileSize, &C::MethodReady},
    {mmf_STATIST, "mmf_STATIST", "TiberlanStatistFile", &C::StatistFileSize, &C::StatistReady},
    {mmf_NOISE, "mmf_NOISE", "TiberlanNoiseFile", &C::NoiseFileSize, &C::NoiseReady},
    {mmf_RTL, "mmf_RTL", "TiberlanRTLFile", &C::RTLFileSize, &C::RTLReady},
    {mmf_GRAD, "mmf_GRAD", "TiberlanGradFile", &C::GradFileSize, &C::GradReady},
    {mmf_PROTOCOL, "mmf_PROTOCOL", "TiberlanProtocolFile", &C::ProtocolSize, &C::ProtocolReady},
    {mmf_CONFIG, "mmf_CONFIG", "TiberlanConfigFile", nullptr, nullptr},
    {mmf_BITMAP, "mmf_BITMAP", "TiberlanBitmapFile", &C::BitmapFileSize, &C::BitmapReady},
    {mmf_PRINTINFO, "mmf_PRINTINFO", "TiberlanPrintInfoFile", &C::PrintInfoFileSize, nullptr},
    {mmf_BITMAPGRAD_COMPS, "mmf_BITMAPGRAD_COMPS", "TiberlanGradBitmapFile",
     &C::GradBitmapsFileSize, &C::GradBitmapsReady},
    {mmf_BITMAPGRAD_GROUPS, "mmf_BITMAPGRAD_GROUPS", "TiberlanGradBitmapFile2",
     &C::GradBitmapsFileSize2, &C::GradBitmapsReady2},
    {mmf_BITMAP_RTL, "mmf_BITMAP_RTL", "TiberlanBitmapRTL", &C::RTLBitmapsFileSize,
     &C::RTLBitmapsReady},
    {mmf_PACKET, "mmf_PACKET", "TiberlanProtocolFile", &C::PacketFileSize, &C::PacketReady},
    {mmf_SHOD, "mmf_SHOD", "TiberlanShodFile", &C::ShodFileSize, &C::ShodReady},
    {mmf_PEAK, "mmf_PEAK", "TiberlanPeakFile", &C::PeakFileSize, &C::PeakReady},
    {mmf_GROUPPRINT, "mmf_GROUPPRINT", "TiberlanGroupPrintFile", &C::GroupPrintFileSize,
     &C::GroupPrintReady},
    {mmf_CHROM_SINGLE, "mmf_CHROM_SINGLE", "TiberlanChrFile", &C::ChromSingleFileSize,
     &C::ChromSingleReady},
    {mmf_PRINTER_DATA, "mmf_PRINTER_DATA", "TiberlanPrinterData", &C::PrinterDataFileSize,
     &C::PrinterDataReady},
    {mmf_PASPORT_PROBE, "mmf_PASPORT_PROBE", "TiberlanPasportProbeFile", &C::PasportProbeFileSize,
     &C::PasportProbeReady},
};
}  // namespace

const BlockKind* blockKind(TMMFFileType type) {
    const int i = static_cast<int>(type);
    // Catches values cast from outside the enumeration, such as 21 or -1.
    if (i < 0 || i >= kMMFFileTypeCount) return nullptr;
    return &kKinds[i];
}

std::optional<TMMFFileType> blockKindByName(std::string_view typeName) {
    // An exact, case-sensitive match on the enumerator text, e.g. "mmf_CHROM".
    for (const BlockKind& k : kKinds)
        if (typeName == k.typeName) return k.type;
    return std::nullopt;
}

std::string blockName(TMMFFileType type, std::uint32_t mainHandle) {
    const BlockKind* k = blockKind(type);
    // mmf_NONE and values outside the enumeration give an empty name.
    if (!k || !k->baseName) return {};
    std::string name = k->baseName;
    // For example, mmf_CHROM with handle 1234 gives "TiberlanChrFile1234", and with handle 0 it
    // gives "TiberlanChrFile".
    if (mainHandle != 0) name += std::to_string(mainHandle);
    return name;
}

}  // namespace tiberlan::exchange
