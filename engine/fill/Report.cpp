/*
 * Implements the report object: the definition is loaded and saved through the XML reader and
 * writer, variables live in an exact-name map with a case-folded index beside it, user datasets
 * are registered by name, and prepare hands the whole report to Filler::run. Replacing the
 * definition also discards prepared pages, so prepared output never outlives the definition it
 * came from. Registered variables and datasets survive a reload; clearVariables resets all
 * variable state at once.
 */
#include "engine/Report.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "engine/Prepared.h"
#include "fill/Filler.h"
#include "xml/DefinitionXml.h"

namespace tiberlan::engine {

void UserDataset::first() {
    recNo_ = 0;
    if (onFirst) onFirst(*this);
}

void UserDataset::next() {
    ++recNo_;
    if (onNext) onNext(*this);
}

// The record number stops at 0, but the onPrior callback still runs even when nothing moved.
void UserDataset::prior() {
    if (recNo_ > 0) --recNo_;
    if (onPrior) onPrior(*this);
}

// The decimal separator comes from the system locale's decimal point, falling back to '.' when
// that is empty; setLiteral uses it to parse numbers.
Report::Report()
    : def_(std::make_unique<Definition>()),
      prepared_(std::make_shared<PreparedReport>()),
      decimalSeparator_(QLocale::system().decimalPoint().isEmpty()
                            ? QLatin1Char('.')
                            : QLocale::system().decimalPoint().front()) {
    // A blank report has one printable page.
    def_->addPage()->name = QStringLiteral("Page1");
}

Report::~Report() = default;

bool Report::loadFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversized file is refused without being read into
    // memory.
    if (f.size() > xml::kMaxFileBytes) {
        if (error) *error = QStringLiteral("%1: file too large").arg(path);
        return false;
    }
    return loadFromData(f.readAll(), error);
}

bool Report::loadFromData(const QByteArray& data, QString* error) {
    QString err;
    std::unique_ptr<Definition> d = xml::readDefinition(data, &err);
    if (!d) {
        if (error) *error = err;
        return false;  // the current definition stays as it was
    }
    setDefinition(std::move(d));
    return true;
}

// A fresh, empty prepared report replaces the old one, because pages built from the previous
// definition no longer match it.
void Report::setDefinition(std::unique_ptr<Definition> d) {
    def_ = std::move(d);
    prepared_ = std::make_shared<PreparedReport>();
}

QByteArray Report::saveToData() const {
    return xml::writeDefinition(*def_);
}

bool Report::saveToFile(const QString& path, QString* error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray data = saveToData();
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves any
    // existing file unchanged.
    if (f.write(data) != data.size() || !f.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// vars_ is keyed by exact name, and varsFolded_ maps each folded name to the spelling set most
// recently. For example, setting "Total" and then "TOTAL" keeps two variables, points "total" at
// "TOTAL" and sets caseVariants_. After that, setting "Total" again must walk the index so that
// "total" points back to "Total".
void Report::setVariable(const QString& name, const Value& v) {
    // Reports set the same names over and over (per row); an existing name needs its folded
    // index touched only when names differing by case alone exist.
    auto it = vars_.find(name);
    if (it != vars_.end()) {
        it->second = v;
        if (!caseVariants_) return;
    } else {
        vars_.emplace(name, v);
    }
    // Names differing only by case are distinct variables; the folded index points at the
    // latest one set.
    auto [f, inserted] = varsFolded_.try_emplace(name.toCaseFolded(), name);
    if (!inserted && f->second != name) {
        caseVariants_ = true;
        f->second = name;
    }
}

void Report::setLiteral(const QString& name, const QString& literal) {
    setVariable(name, Value::fromLiteral(literal, decimalSeparator_));
}

Value Report::variable(const QString& name) const {
    Value v;
    findVariable(name, &v);
    return v;
}

// An exact match wins. The folded fallback is used only when the definition is case-insensitive.
// vars_.at cannot miss, because every folded entry names a key that was put into vars_, and
// clearVariables empties both maps together.
bool Report::findVariable(const QString& name, Value* out) const {
    auto it = vars_.find(name);
    if (it != vars_.end()) {
        *out = it->second;
        return true;
    }
    if (!def_->options.caseSensitive) {
        auto f = varsFolded_.find(name.toCaseFolded());
        if (f != varsFolded_.end()) {
            *out = vars_.at(f->second);
            return true;
        }
    }
    return false;
}

void Report::clearVariables() {
    vars_.clear();
    varsFolded_.clear();
    caseVariants_ = false;
}

QString Report::quoteLiteral(const QString& text, bool keepLineBreaks) {
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    if (keepLineBreaks) return s;
    // Tabs, newlines and carriage returns become spaces, and the text is wrapped in quotes, so
    // it's becomes 'it''s'.
    for (QChar& c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

UserDataset& Report::registerDataset(const QString& userName, int rowCount) {
    // Re-registering a name keeps the same object, so references already handed out stay valid,
    // and only the row count is updated.
    auto& slot = datasets_[userName];
    if (!slot)
        slot = std::make_unique<UserDataset>(userName, rowCount);
    else
        slot->setRangeEndCount(rowCount);
    return *slot;
}

UserDataset* Report::dataset(const QString& userName) const {
    auto it = datasets_.find(userName);
    return it == datasets_.end() ? nullptr : it->second.get();
}

PrepareResult Report::prepare() {
    return Filler::run(*this);
}

QStringList Report::datasetNames() const {
    QStringList out;
    for (const auto& [name, ds] : datasets_) out << name;
    return out;
}

QStringList Report::variableNames() const {
    QStringList out;
    out.reserve(qsizetype(vars_.size()));
    for (const auto& [name, v] : vars_) out << name;
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tiberlan::engine
