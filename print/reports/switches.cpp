/*
 * Keeps one row count per switch definition, and every count starts at 1. apply turns each count
 * into a user dataset's range end, which shows or hides a section. ReportSwitches looks a name up
 * in its three modules in order, so when a name appears in more than one module, the first one
 * holding it wins.
 */
#include "reports/switches.h"

#include <QString>
#include <cassert>

#include "engine/Report.h"

TNoiseReportVisiblesModule* NoiseReportVisiblesModule = nullptr;
TRTLVisibles* RTLVisibles = nullptr;

namespace tiberlan::reports {

SwitchModule::SwitchModule(std::span<const SwitchDef> defs) : defs_(defs), rows_(defs.size(), 1) {}

int SwitchModule::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (name == defs_[i].name) return static_cast<int>(i);
    return -1;
}

void SwitchModule::reset() {
    rows_.assign(defs_.size(), 1);
}

void SwitchModule::set(std::string_view name, bool on) {
    const int i = indexOf(name);
    // With assertions compiled out, an unknown name is silently ignored.
    assert(i >= 0 && "unknown switch");
    if (i >= 0) setRowsAt(i, on ? 1 : 0);
}

void SwitchModule::apply(engine::Report& report) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        report.registerDataset(QString::fromUtf8(defs_[i].userName)).setRangeEndCount(rows_[i]);
}

int ReportSwitches::rows(std::string_view name) const {
    for (SwitchModule* m : modules)
        if (const int i = m->indexOf(name); i >= 0) return m->rowsAt(i);
    return -1;
}

void ReportSwitches::setRows(std::string_view name, int rows) {
    for (SwitchModule* m : modules) {
        if (const int i = m->indexOf(name); i >= 0) {
            m->setRowsAt(i, rows);
            return;
        }
    }
    // Reached only when no module holds the name. Without assertions, nothing changes.
    assert(false && "unknown switch");
}

const SwitchDef* ReportSwitches::find(std::string_view name) const {
    for (SwitchModule* m : modules)
        if (const int i = m->indexOf(name); i >= 0) return &m->defs()[static_cast<std::size_t>(i)];
    return nullptr;
}

void ReportSwitches::apply(engine::Report& report) const {
    for (SwitchModule* m : modules) m->apply(report);
}

}  // namespace tiberlan::reports
