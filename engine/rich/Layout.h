// Laying out rich text and charts into prepared-report primitives.
#pragma once

#include <QRectF>
#include <QStringList>
#include <vector>

#include "engine/Prepared.h"
#include "rich/Rtf.h"

namespace tiberlan::engine::detail {

// One laid-out line of rich text: its texts, positioned from the object's top-left corner.
struct RichLine {
    double top = 0, height = 0;
    std::vector<TextItem> items;  // font indexes refer to `out`
};

// Lays the document out `width` units wide; adds the fonts it uses to `out`.
std::vector<RichLine> layoutRichText(const RichDocument& doc, double width, PreparedReport& out);

// An axis scale: ticks at minimum + i * step for i = 0 .. count.
struct AxisScale {
    double minimum = 0, maximum = 1, step = 0.2;
    int count = 5;
    bool automatic = true;
};
// The scale an axis uses: its manual values when they are sane, otherwise one fitted to
// [dataMin, dataMax]. Never more than Chart::kMaxTicks steps.
AxisScale axisScale(const ChartAxis& axis, double dataMin, double dataMax, bool* fellBack);

// Draws the chart into `box` (report units); warnings for axis settings that were not usable.
std::vector<Item> layoutChart(const Chart& chart, const QRectF& box, PreparedReport& out,
                              QChar decimalSeparator, QStringList* warnings);

}  // namespace tiberlan::engine::detail
