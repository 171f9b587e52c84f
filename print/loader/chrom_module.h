// TChromModule: the chromatogram and the method a report prints, their stream readers and
// writers, the detector table and the names of detectors, devices and calculation types.
//
// Everything that arrives from a stream is checked once, while it is read: a structurally
// corrupt stream is refused whole (the module keeps what it held before), and counts that
// exceed what was stored or what a table holds are clamped in the loaded records themselves,
// so every consumer can trust Chrom.iChrom_NP, iChrom_Ident, iChrom_Group, iNum_Journal,
// lChrom_Long, method.iMax_Comp/iMax_Group and each GradInfo.iNum_PointAll. What was clamped
// or refused is listed in LoadErrors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/chrom.h"
#include "records/method.h"
#include "records/validate.h"
#include "stream.h"

// One detector as the reports show it.
struct TDetector {
    std::string Name;         // display name, UTF-8
    std::int32_t Main = 0;    // index in the module list
    std::int32_t Work = 0;    // chromatogram channel that owns its peaks and signal
    std::int32_t Offset = 0;  // index of its first peak in ChromPeak
    std::int32_t PeakCount = 0;
    bool Visible = false;
    bool Works = false;
    std::int32_t DetType = -1;  // 0 FID .. 8 MSD, -1 unknown
    std::int32_t MaxYTick = 1;
    std::int32_t MinYTick = 0;
};

struct TChromComp {
    TYPE_COMP CompInfo{};
    TYPE_COMP_GRAD GradInfo{};
    std::vector<TYPE_COMP_POINT> GradPointList;  // GradInfo.iNum_PointAll points
};

struct TChromGroup {
    TYPE_GROUP GroupInfo{};
    TYPE_GROUP_GRAD GradInfo{};
    std::vector<TYPE_GROUP_POINT> GradPointList;
};

// Reads one stored record into a buffer of FullSize bytes: zero-fills it, copies the common part
// (at most FullSize, ActualSize and what is left in the stream) and moves to the stored end,
// never past the end of the stream. A negative size reads nothing and gives false.
bool ReadStruct(tiberlan::loader::Stream& Stream, void* Buffer, int FullSize, int ActualSize);

class TChromModule {
  public:
    // Table capacities.
    static constexpr int kMaxPeaks = tiberlan::records::kMaxPeaks;
    static constexpr int kMaxIdents = tiberlan::records::kMaxIdents;
    static constexpr int kMaxGroups = tiberlan::records::kMaxGroups;
    static constexpr int kMaxCompStat = tiberlan::records::kMaxCompStats;
    static constexpr int kMaxComps = tiberlan::records::kMaxComps;
    static constexpr int kMaxMethodGroups = tiberlan::records::kMaxMethodGroups;
    static constexpr int kMaxCalcInfo = tiberlan::records::kMaxCalcText;
    static constexpr int kMaxGraphs = tiberlan::records::kMaxGraphs;
    static constexpr int kMaxGraphPoints = tiberlan::records::kMaxGraphPoints;
    static constexpr int kJournalSlack = 5;  // spare journal entries after the loaded ones
    static constexpr std::uint8_t kChromVersion = tiberlan::records::kChromVersion;
    static constexpr std::uint8_t kMethodVersion = 12;

    enum class MessageKind { Error, Warning };
    // Receives the boxes of this module in the current language, when AllowErrorMessages is set.
    using MessageHandler = std::function<void(MessageKind, const std::string& text)>;

    TChromModule();

    // ---- settings ----
    std::uint32_t MainHandle = 0;
    bool AllowErrorMessages = true;
    int LangIndex = 0;  // 0 Russian, 1 English (set from the language module)
    MessageHandler OnMessage;

    // ---- loaded state ----
    std::string LoadChromFileName, LoadChromFilePath;
    std::array<std::vector<std::int32_t>, 10> Signal;  // column c = c-th working channel
    std::array<TDetector, 10> Detectors;
    std::int32_t DetectorsCount = 0;
    INFORM_CHROM Chrom{};
    std::vector<INFORM_IDENT> ChromIdent;    // kMaxIdents entries
    std::vector<INFORM_PEAK> ChromPeak;      // kMaxPeaks entries, channel after channel
    std::vector<INFORM_GROUP> ChromGroup;    // kMaxGroups entries
    std::vector<COMP_STATIC> ChromCompStat;  // kMaxCompStat entries
    std::vector<INFORM_JOURNAL> ChromJournal;
    TYPE_METHOD method{};
    std::vector<TChromComp> methCOMPS;    // kMaxComps entries
    std::vector<TChromGroup> methGROUPS;  // kMaxMethodGroups entries
    std::string CalcInfo;                 // 8-bit text as stored (ANSI)
    bool OldChrom = false;
    bool AddCalcGraphLoad = false;
    std::int32_t AddCalcGraphCount = 0;
    std::vector<TAB_GRAPH> AddCalcGraphData;                          // kMaxGraphs entries
    std::vector<std::vector<TAB_GRAPH_POINT>> AddCalcGraphDataArray;  // points of each graph
    std::int32_t GradDataTimesMax = 0;
    // What the last load clamped or refused, in English, one line each.
    std::vector<std::string> LoadErrors;
    // The validated counts and indexes of the last chromatogram and method read: section
    // positions, signal columns, bBasWrkMet checked, method component indexes checked.
    tiberlan::records::ChromCounts ChromChecks;
    tiberlan::records::MethodCounts MethodChecks;

    // ---- loading ----
    // Reads a chromatogram stream from its start. False when the format version differs
    // (OldChrom set) or the stream is corrupt; the module then keeps its previous contents.
    bool LoadChromFromStream(tiberlan::loader::Stream& Stream, bool SignalLoad, bool MethodLoad,
                             bool OldMessage);
    // The same on a byte buffer (a file image or a shared-memory block).
    bool LoadChromFromBytes(std::span<const std::uint8_t> Bytes, bool SignalLoad = true,
                            bool MethodLoad = true, bool OldMessage = false);
    bool LoadChromFile(const std::string& AFileName, bool SignalLoad, bool MethodLoad,
                       bool OldMessage);
    // Reads the signal section at the stream position, for the header in Chrom.
    bool LoadChromSignalFromStream(tiberlan::loader::Stream& Stream);
    // Reads a method stream from the position; then rebuilds the detector table.
    bool LoadMethodFromStream(tiberlan::loader::Stream& Stream);
    bool LoadMethodFromBytes(std::span<const std::uint8_t> Bytes);
    bool LoadMethodFile(const std::string& FileName);
    // Shows the reception error box (for loaders that read a block themselves).
    void ReceptionError() const;

    // ---- detectors, modules and calculation types ----
    std::vector<std::string> ModuleString() const;  // one entry per module line
    int DetectorsInModule() const;
    std::uint8_t GetReal4DetCount() const;
    std::vector<std::string> GetVeskDetectors() const;
    void FormDetectorsArray();
    std::string WorkDetList() const;
    std::string GetWorkDetector() const;  // names, each followed by CR LF
    int GetPeakOnChannel(int Channel) const;
    int GetChromPeakCount() const;
    int GetChromPeakCountVisible() const;
    // Peak APeak of detector entry ADetector; a zero record when either is out of range.
    INFORM_PEAK ChromPeakOnDetector(int ADetector, int APeak) const;
    bool ChromPeakOnDetector(int ADetector, int APeak, INFORM_PEAK& Peak) const;
    std::string GetMainCalcType(const std::string& IntStand) const;
    std::string GetCalcType(const std::string& IntStand) const;
    std::string GetAddCalcType() const;
    std::string GetDeviceType(bool MethodPrint) const;
    std::string GetMyltiDetType() const;
    // The detector type code found in a name (Russian or English), -1 when none.
    static int DetTypeOfName(std::string_view Name);

    // ---- writers and signal exports ----
    // The canonical stream: header with current lengths, signal, method, peaks, identifications,
    // groups and statistics. Works on copies; false (nothing usable written) when the loaded
    // signal is shorter than the header says.
    bool SaveChromToStreamFull(tiberlan::loader::Stream& Stream) const;
    // The canonical stream followed by the calculation text, the journal and, when Graphs is
    // set, the graph section: everything the print program reads (the workstation's form).
    bool SaveChromToStreamAll(tiberlan::loader::Stream& Stream, bool Graphs) const;
    // The short form: header, signal and method header only; its counts say so.
    bool SaveChromToStream(tiberlan::loader::Stream& Stream) const;
    bool SaveMethodToStream(tiberlan::loader::Stream& Stream) const;
    // Writes the chromatogram file through a temporary file; sets LoadChromFileName/Path on
    // success only.
    bool SaveChromFile(const std::string& AFileName, bool AFull);
    // Signal text files; false (and the box) on failure.
    bool ExportSignalToText(const std::string& AFileName) const;
    bool ExportSignalToTextAmpersand(const std::string& AFileName) const;
    // Their contents, for callers that write elsewhere; false when the signal is not loaded.
    bool SignalText(std::string& Out) const;
    bool SignalTextAmpersand(std::string& Out) const;

    // The line of a bilingual text for LangIndex.
    const char* LangText(const char* Ru, const char* En) const { return LangIndex == 1 ? En : Ru; }

  private:
    bool saveChrom(tiberlan::loader::Stream& stream, bool all, bool graphs) const;
    void showMessage(MessageKind kind, const std::string& text) const;
    bool exportSignal(const std::string& fileName, bool ampersand) const;
};
