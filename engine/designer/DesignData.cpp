// Design-time data: without a job the program registers the datasets it knows; every other
// dataset the definition binds gets rows, and the variables the rows print get sample values, so
// the designer's preview shows filled tables where a job prints them.
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "engine/Designer.h"
#include "engine/Report.h"
#include "expr/Expression.h"

namespace tiberlan::engine {

namespace {

// Names the engine answers itself: a sample would hide them.
bool systemName(const QString& name) {
    static const QSet<QString> names = {QStringLiteral("PAGE#"), QStringLiteral("TOTALPAGES"),
                                        QStringLiteral("LINE"), QStringLiteral("LINE#"),
                                        QStringLiteral("DATE"), QStringLiteral("TIME")};
    return names.contains(name.toUpper());
}

// The variables a memo text reads: a tag that is a whole name (names may hold '-' or blanks),
// else the names its expression reads.
QStringList readNames(const Memo& m) {
    QStringList out;
    if (!m.expressionsEnabled) return out;
    static const QRegularExpression wholeName(QStringLiteral(R"(^[\w][\w\- ]*$)"));
    for (const expr::TextPart& part : expr::splitTemplate(m.text).parts) {
        if (!part.tag) continue;
        const QString t = part.text.trimmed();
        if (wholeName.match(t).hasMatch() && !t.front().isDigit()) {
            out << t;
            continue;
        }
        QString error;
        if (auto node = expr::parse(part.text, &error)) out << expr::variableNames(*node);
    }
    return out;
}

// One variable printed in a table: the dataset that moves its row and the one that moves its
// column (cells of vertical bands); either may be empty.
struct Binding {
    QString variable, rowSet, columnSet;
};

}  // namespace

Value DesignSamples::defaultValue(const QString&, int row, int column) {
    return Value(static_cast<double>(row + 1) * 10 + column + 0.25);
}

void registerDesignSamples(Report& report, const DesignSamples& samples) {
    const Definition& def = report.definition();
    // Row sets of the bands that vertical bands' cells name.
    QHash<QString, QString> bandSet;
    for (Object* o : def.allObjects())
        if (const Band* b = o->asBand()) bandSet.insert(b->name, b->dataset);

    std::vector<Binding> bindings;
    QSet<QString> seen;
    for (Object* o : def.allObjects()) {
        const Band* b = o->asBand();
        if (b && !b->dataset.isEmpty() && !report.dataset(b->dataset))
            report.registerDataset(b->dataset, samples.rowsOf ? samples.rowsOf(b->dataset) : 1);
        const Memo* m = o->asMemo();
        const Band* band = m && o->parent() ? o->parent()->asBand() : nullptr;
        if (!band) continue;
        const bool vertical = band->bandKind == BandKind::VerticalData;
        const QString rowSet = vertical ? bandSet.value(m->cellOf) : band->dataset;
        const QString columnSet = vertical ? band->dataset : QString();
        for (const QString& name : readNames(*m)) {
            Value set;
            if (systemName(name) || report.findVariable(name, &set)) continue;
            const QString key = name + QLatin1Char('\n') + rowSet + QLatin1Char('\n') + columnSet;
            if (seen.contains(key)) continue;
            seen.insert(key);
            bindings.push_back({name, rowSet, columnSet});
        }
    }
    if (bindings.empty()) return;

    // Every move of a dataset rewrites the samples it drives, from the rows the sets stand on.
    auto sampler = samples.value ? samples.value : &DesignSamples::defaultValue;
    auto shared = std::make_shared<std::vector<Binding>>(std::move(bindings));
    QSet<QString> driving;
    for (const Binding& b : *shared) {
        if (!b.rowSet.isEmpty()) driving.insert(b.rowSet);
        if (!b.columnSet.isEmpty()) driving.insert(b.columnSet);
    }
    Report* rep = &report;
    auto refresh = [rep, shared, sampler](const QString& moved) {
        for (const Binding& b : *shared) {
            if (b.rowSet != moved && b.columnSet != moved) continue;
            const UserDataset* rows = b.rowSet.isEmpty() ? nullptr : rep->dataset(b.rowSet);
            const UserDataset* columns = b.columnSet.isEmpty() ? nullptr : rep->dataset(b.columnSet);
            rep->setVariable(b.variable, sampler(b.variable, rows ? rows->recNo() : 0,
                                                 columns ? columns->recNo() : 0));
        }
    };
    // Texts outside tables: their sample once.
    for (const Binding& b : *shared)
        if (b.rowSet.isEmpty() && b.columnSet.isEmpty()) report.setVariable(b.variable, sampler(b.variable, 0, 0));
    for (const QString& name : driving) {
        UserDataset* ds = report.dataset(name);
        if (!ds) continue;
        // The program's own handlers (if any) run first.
        auto chain = [refresh, name](std::function<void(UserDataset&)> before) {
            return [refresh, name, before](UserDataset& d) {
                if (before) before(d);
                refresh(name);
            };
        };
        ds->onFirst = chain(ds->onFirst);
        ds->onNext = chain(ds->onNext);
        ds->onPrior = chain(ds->onPrior);
        refresh(name);  // what the first row shows before any move
    }
}

}  // namespace tiberlan::engine
