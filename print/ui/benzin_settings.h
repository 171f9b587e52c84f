#pragma once
// The administrative texts of the gasoline analysis protocol, which the protocol window keeps
// between runs: its edits, the lines of the accreditation text and its seven dates. Kept apart
// from the window so a print run without a display reads and stores them the same way.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>

namespace tiberlan::ui {

// The single-line edits, in the order the report's variables take them.
inline constexpr std::array<const char*, 23> kBenzinTextFields = {
    "OrgName",     "LabName",   "AccreditationAttestat", "AdressTelefon", "DirectorPost",
    "DirectorName", "ProtocolNumber", "ProtocolStr",     "ProtocolEkz",   "ProductName",
    "ProductND",   "ProbeAct",  "ProbeND",               "OrganProbe",    "MethodND",
    "IspPost",     "IspName",   "CheckName",             "ChromNumber",   "ChromPrim",
    "RegNumber",   "RegPrim",   "CheckPost"};
// The date controls.
inline constexpr std::array<const char*, 7> kBenzinDateFields = {
    "AccreditationDate", "DirectorDate", "ProtocolDate", "ProbeDate",
    "AnalysDate",        "ChromDate",    "RegDate"};

struct BenzinDate {
    QDate date;
    bool checked = false;
    bool operator==(const BenzinDate&) const = default;
};

struct TBenzinSettings {
    std::map<QString, QString> texts;  // by control name; a missing name is an empty text
    QStringList accreditation{QStringLiteral("Аккредитована на право проведения испытаний в"),
                              QStringLiteral("...")};
    std::map<QString, BenzinDate> dates;  // by control name; missing: today, not checked

    QString text(const char* name) const;
    BenzinDate date(const char* name) const;

    // The values stored by the last run, under "Software\Orvessa\TiberlanPrint\BenzinForm" of
    // the current user; what was never stored keeps its default.
    static TBenzinSettings load();
    // Stores all 38 values; false when the settings could not be written.
    bool save() const;

    bool operator==(const TBenzinSettings&) const = default;
};

// The registry key of the stored values.
inline constexpr char kBenzinFormKey[] = "Software\\Orvessa\\TiberlanPrint\\BenzinForm";

}  // namespace tiberlan::ui
