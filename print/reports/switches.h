#pragma once
// Switch datasets: one-row user datasets that turn sections of a report definition on (1 row)
// or off (0 rows). A definition binds a band to a switch by the switch's user name, which is
// the contract with user templates and is used exactly as listed.
#include <span>
#include <string_view>
#include <vector>

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::reports {

struct SwitchDef {
    const char* name;      // the program's name of the switch
    const char* userName;  // the name templates bind to
};

// A data module holding switches only. Every switch starts with 1 row.
class SwitchModule {
  public:
    explicit SwitchModule(std::span<const SwitchDef> defs);
    std::span<const SwitchDef> defs() const { return defs_; }
    int size() const { return static_cast<int>(defs_.size()); }
    int rowsAt(int i) const { return rows_[static_cast<std::size_t>(i)]; }
    int indexOf(std::string_view name) const;  // -1 when not held here
    void setRowsAt(int i, int rows) { rows_[static_cast<std::size_t>(i)] = rows < 0 ? 0 : rows; }
    void reset();                              // every switch back to 1 row
    void set(std::string_view name, bool on);  // a name this module holds
    // Registers every switch of the module with the report under its user name and row count.
    void apply(engine::Report& report) const;

  private:
    std::span<const SwitchDef> defs_;
    std::vector<int> rows_;
};

// The three switch modules seen as one, by switch name.
struct ReportSwitches {
    SwitchModule* modules[3];

    int rows(std::string_view name) const;  // -1 for an unknown name
    bool on(std::string_view name) const { return rows(name) > 0; }
    void setRows(std::string_view name, int rows);  // unknown names are a programming error
    void set(std::string_view name, bool on) { setRows(name, on ? 1 : 0); }
    const SwitchDef* find(std::string_view name) const;
    // Registers every switch with the report under its user name and its row count.
    void apply(engine::Report& report) const;
};

// All switches, module after module (128, 66 and 8 of them).
std::span<const SwitchDef> reportVisiblesDefs();
std::span<const SwitchDef> methodReportVisiblesDefs();
std::span<const SwitchDef> methodReportVisibles2Defs();
// The switches of the noise and statistics reports (17) and of the RTL report (12).
std::span<const SwitchDef> noiseReportVisiblesDefs();
std::span<const SwitchDef> rtlVisiblesDefs();

}  // namespace tiberlan::reports

class TReportVisibles : public tiberlan::reports::SwitchModule {
  public:
    TReportVisibles() : SwitchModule(tiberlan::reports::reportVisiblesDefs()) {}
};
class TMethodReportVisibles : public tiberlan::reports::SwitchModule {
  public:
    TMethodReportVisibles() : SwitchModule(tiberlan::reports::methodReportVisiblesDefs()) {}
};
class TMethodReportVisibles2 : public tiberlan::reports::SwitchModule {
  public:
    TMethodReportVisibles2() : SwitchModule(tiberlan::reports::methodReportVisibles2Defs()) {}
};
class TNoiseReportVisiblesModule : public tiberlan::reports::SwitchModule {
  public:
    TNoiseReportVisiblesModule() : SwitchModule(tiberlan::reports::noiseReportVisiblesDefs()) {}
};
class TRTLVisibles : public tiberlan::reports::SwitchModule {
  public:
    TRTLVisibles() : SwitchModule(tiberlan::reports::rtlVisiblesDefs()) {}
};

// The switch modules created at program start (null before and after).
extern TNoiseReportVisiblesModule* NoiseReportVisiblesModule;
extern TRTLVisibles* RTLVisibles;
