// The report object: a definition, the program's data (variables, datasets), event hooks, and the
// pages prepared from them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/Model.h"
#include "engine/Value.h"

namespace tiberlan::engine {

class PreparedReport;

// A dataset the program feeds: a row count and handlers called as the engine moves.
class UserDataset {
  public:
    explicit UserDataset(QString userName, int rowCount = 1)
        : name_(std::move(userName)), rangeEndCount_(rowCount < 0 ? 0 : rowCount) {}
    const QString& name() const { return name_; }

    // Range end "count": the band prints this many rows. Negative counts clamp to 0.
    int rangeEndCount() const { return rangeEndCount_; }
    void setRangeEndCount(int n) { rangeEndCount_ = n < 0 ? 0 : n; }

    int recNo() const { return recNo_; }  // 0-based current row
    bool eof() const { return recNo_ >= rangeEndCount_; }
    void first();
    void next();
    void prior();

    std::function<void(UserDataset&)> onFirst, onNext, onPrior;

  private:
    QString name_;
    int rangeEndCount_;
    int recNo_ = 0;
};

// Where a printed object instance landed; given to after-print.
struct PrintPlace {
    int page = 0;        // 0-based prepared page
    double top = 0;      // from the top edge of the printable area (below the top margin)
    double pageTop = 0;  // from the top edge of the paper
    double left = 0;     // from the left edge of the printable area
    double height = 0;
    double width = 0;
};

struct PrepareResult {
    bool ok = false;
    bool cancelled = false;
    QString error;
    QStringList warnings;
};

class Report {
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // --- definition ---
    Definition& definition() { return *def_; }
    const Definition& definition() const { return *def_; }
    ReportOptions& options() { return def_->options; }
    // Loads a template (our XML format). On failure returns false, sets *error to
    // "line N: problem" and keeps the current definition untouched.
    bool loadFromFile(const QString& path, QString* error = nullptr);
    bool loadFromData(const QByteArray& xml, QString* error = nullptr);
    bool saveToFile(const QString& path, QString* error = nullptr) const;
    QByteArray saveToData() const;
    void setDefinition(std::unique_ptr<Definition> d);

    Object* findObject(const QString& name) const { return def_->findObject(name); }
    Page* page(int index) const { return def_->page(index); }
    int pageCount() const { return def_->pageCount(); }

    // --- variables (typed data, never evaluated) ---
    void setVariable(const QString& name, const Value& v);
    void setText(const QString& name, const QString& text) { setVariable(name, Value(text)); }
    void setNumber(const QString& name, double d) { setVariable(name, Value(d)); }
    void setInteger(const QString& name, int64_t i) { setVariable(name, Value(i)); }
    void setDateTime(const QString& name, const QDateTime& dt) { setVariable(name, Value(dt)); }
    // A value in report string literal form: 'it''s' -> text it's; 1,5 -> number; else verbatim.
    void setLiteral(const QString& name, const QString& literal);
    Value variable(const QString& name) const;  // Empty when unset
    // Looks a name up as expressions do (case rule of the options); false when unset.
    bool findVariable(const QString& name, Value* out) const;
    void clearVariables();
    // Report string literal: tab/LF/CR -> blank, apostrophes doubled, enclosed in apostrophes.
    // With keepLineBreaks (the multi-line form) the breaks stay and no apostrophes enclose it.
    static QString quoteLiteral(const QString& text, bool keepLineBreaks = false);

    // Decimal separator for numbers shown without a display format (default: system locale).
    QChar decimalSeparator() const { return decimalSeparator_; }
    void setDecimalSeparator(QChar c) { decimalSeparator_ = c; }

    // --- datasets (bound by user name; a band naming an unknown dataset never prints) ---
    UserDataset& registerDataset(const QString& userName, int rowCount = 1);
    UserDataset* dataset(const QString& userName) const;
    QStringList datasetNames() const;   // registered datasets, sorted
    QStringList variableNames() const;  // variables set, sorted

    // --- events ---
    // Called once per printed object instance before it is evaluated and placed; may change the
    // object's visibility, printability, size, text, picture and style.
    std::function<void(Object&)> onBeforePrint;
    std::function<void(Object&, const PrintPlace&)> onAfterPrint;
    // Called after each finished page; return false to cancel the prepare.
    std::function<bool(int pagesDone)> onProgress;

    // --- preparing ---
    PrepareResult prepare();  // discards earlier pages
    const PreparedReport& prepared() const { return *prepared_; }
    std::shared_ptr<PreparedReport> preparedShared() const { return prepared_; }
    int maxPages = 10000;  // a runaway prepare ends with an error here

    // The date and time the current prepare started ([DATE], [TIME]).
    QDateTime startTime() const { return startTime_; }

  private:
    friend class Filler;
    std::unique_ptr<Definition> def_;
    // Hashed: a report sets and reads its variables for every row.
    struct NameHash {
        size_t operator()(const QString& s) const noexcept { return qHash(s); }
    };
    std::unordered_map<QString, Value, NameHash> vars_;
    std::unordered_map<QString, QString, NameHash>
        varsFolded_;  // case-folded name -> name, for case-insensitive look-up
    bool caseVariants_ = false;  // some names differ from each other by case alone
    std::map<QString, std::unique_ptr<UserDataset>> datasets_;
    std::shared_ptr<PreparedReport> prepared_;
    QChar decimalSeparator_;
    QDateTime startTime_;
};

}  // namespace tiberlan::engine
