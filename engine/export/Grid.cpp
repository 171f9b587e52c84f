#include "export/Grid.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tiberlan::engine::detail {

std::optional<double> parseCellNumber(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?([eE][+-]?[0-9]+)?$"));
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 40 || !re.match(t).hasMatch()) return std::nullopt;
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

PageGrid buildGrid(const PreparedPage& page) {
    constexpr double kTolerance = 3.0;  // units; texts this close share a row or a column
    std::vector<const TextItem*> texts;
    for (const auto& it : page.items)
        if (auto* t = std::get_if<TextItem>(&it))
            if (!t->text.trimmed().isEmpty()) texts.push_back(t);
    PageGrid g;
    std::vector<double> lefts;
    for (auto* t : texts) lefts.push_back(t->rect.left());
    std::sort(lefts.begin(), lefts.end());
    for (double x : lefts)
        if (g.columns.empty() || x - g.columns.back() > kTolerance) g.columns.push_back(x);
    auto columnOf = [&](double x) {
        auto it = std::upper_bound(g.columns.begin(), g.columns.end(), x + kTolerance);
        return std::max(0, static_cast<int>(it - g.columns.begin()) - 1);
    };
    std::stable_sort(texts.begin(), texts.end(), [](const TextItem* a, const TextItem* b) {
        return a->rect.top() < b->rect.top();
    });
    for (auto* t : texts) {
        if (g.rows.empty() || t->rect.top() - g.rows.back().top > kTolerance) {
            GridRow r;
            r.top = t->rect.top();
            r.bottom = t->rect.bottom();
            g.rows.push_back(r);
        }
        GridRow& row = g.rows.back();
        row.bottom = std::max(row.bottom, t->rect.bottom());
        const int col = columnOf(t->rect.left());
        auto same = std::find_if(row.cells.begin(), row.cells.end(),
                                 [&](const GridCell& c) { return c.column == col; });
        if (same != row.cells.end()) {
            same->text += QLatin1Char(' ') + t->text;
            same->number.reset();
            continue;
        }
        GridCell c;
        c.column = col;
        c.text = t->text;
        c.font = t->font;
        c.color = t->color;
        c.align = t->hAlign;
        row.cells.push_back(c);
    }
    for (auto& r : g.rows) {
        std::sort(r.cells.begin(), r.cells.end(),
                  [](const GridCell& a, const GridCell& b) { return a.column < b.column; });
        for (auto& c : r.cells) c.number = parseCellNumber(c.text);
    }
    return g;
}

}  // namespace tiberlan::engine::detail
