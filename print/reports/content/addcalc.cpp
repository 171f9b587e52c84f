// Graphs of the additional calculation, and the design-time row counts of the table datasets.
#include <QLocale>

#include "engine/Model.h"
#include "engine/Report.h"
#include "reports/content/content_internal.h"

namespace tiberlan::reports {

using namespace detail;

// Builds the chart of an additional-calculation graph and registers fixed row counts for the
// template editor. AddCalcGraphCurve writes the kept points as semicolon lists and then reads
// those lists back into points. ConfigureAddCalcChart copies the graph's settings into the chart
// and plots those re-read points. The plotted values are therefore exactly the text values,
// including the optional origin point. RegisterDesignTimeDatasets works on its own and shares no
// state with the two graph functions.
AddCalcCurve AddCalcGraphCurve(const TAB_GRAPH& graph, const std::vector<TAB_GRAPH_POINT>& points) {
    // The lists are written with a point as separator, so they read back on any system.
    const FormatSettings plain;
    AddCalcCurve c;
    if (graph.bFromOrigin) {
        c.xList = c.yList = QStringLiteral("0;");
    }
    // A negative stored count becomes 0, and a count above the points read is cut down; for
    // example, iNumPoints 50 with 30 points read uses 30.
    const std::int32_t stored = graph.iNumPoints;
    const std::size_t n =
        std::min<std::size_t>(std::size_t(std::max<std::int32_t>(stored, 0)), points.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = points[i].x, y = points[i].y;
        // The origin prefix was added before this filter, so it stays even when zero points are
        // hidden.
        if (!graph.bShowZeroPoints && (x == 0 || y == 0)) continue;
        c.xList += ShortestText(x, plain) + u';';
        c.yList += ShortestText(y, plain) + u';';
    }
    // SkipEmptyParts drops the empty piece after the final ';'. For example, an origin graph with
    // the point (1.5, 2) gives "0;1.5;" and "0;2;", which read back as (0,0) and (1.5,2).
    const QStringList xs = c.xList.split(u';', Qt::SkipEmptyParts);
    const QStringList ys = c.yList.split(u';', Qt::SkipEmptyParts);
    // The C locale reads '.', the separator that the default FormatSettings wrote.
    const QLocale c_locale = QLocale::c();
    // If the lists differ in length, the extra entries of the longer one are ignored.
    for (qsizetype i = 0; i < xs.size() && i < ys.size(); ++i)
        c.points.emplace_back(c_locale.toDouble(xs[i]), c_locale.toDouble(ys[i]));
    return c;
}

void ConfigureAddCalcChart(engine::Chart& chart, const TAB_GRAPH& graph,
                           const std::vector<TAB_GRAPH_POINT>& points) {
    chart.title = FieldText(graph.szTitle);
    chart.titleVisible = graph.bShowTitle != 0;
    chart.xAxis.title = FieldText(graph.szAxisX_Title);
    chart.xAxis.titleVisible = graph.bShowAxisX_Title != 0;
    chart.yAxis.title = FieldText(graph.szAxisY_Title);
    chart.yAxis.titleVisible = graph.bShowAxisY_Title != 0;
    const bool labels = graph.bShowLabels != 0;
    chart.xAxis.labelsVisible = chart.yAxis.labelsVisible = labels;
    chart.grid = graph.bShowGrid != 0;
    chart.legendVisible = false;
    // The stored scale; the chart scales an axis itself when its values make no sense.
    chart.xAxis.autoScale = chart.yAxis.autoScale = false;
    chart.xAxis.minimum = graph.dAxisX_Min;
    chart.xAxis.maximum = graph.dAxisX_Max;
    chart.xAxis.step = graph.dAxisX_Inc;
    chart.yAxis.minimum = graph.dAxisY_Min;
    chart.yAxis.maximum = graph.dAxisY_Max;
    chart.yAxis.step = graph.dAxisY_Inc;
    // The index picks 0, 1 or 2 decimals for both axes.
    static const char* formats[3] = {"0", "0.0", "0.00"};
    if (graph.bValueFormat <= 2)
        chart.xAxis.labelFormat = chart.yAxis.labelFormat =
            QString::fromLatin1(formats[graph.bValueFormat]);
    // One curve: circle markers or a plain line, as the graph asks.
    const std::uint32_t color =
        chart.series.empty() ? engine::ChartSeries{}.color : chart.series.front().color;
    // Clearing leaves exactly one curve; the colour taken just above keeps the template's first
    // series colour, or the default colour when there was none.
    chart.series.clear();
    engine::ChartSeries& s = chart.addSeries(QStringLiteral("1"));
    s.color = color;
    s.markers = graph.bShowMarkers != 0;
    s.points = AddCalcGraphCurve(graph, points).points;
}

void RegisterDesignTimeDatasets(engine::Report& report) {
    struct Count {
        const char* name;
        int rows;
    };
    static const Count counts[] = {
        {ds::ChromPeakColumns, 12}, {ds::PeakDataSet, 10},    {ds::PeakDetectorDataset, 3},
        {ds::ChromIdentColumn, 11}, {ds::IdentDataset, 5},    {ds::ChromGroupColumn, 11},
        {ds::GroupDataset, 5},      {ds::JournalColumn, 4},   {ds::JournalDataset, 10},
        {ds::CompStatColumn, 14},   {ds::IdentStatDataSet, 5}};
    // Each entry registers its dataset name with the given design-time row count.
    for (const Count& c : counts) report.registerDataset(QString::fromUtf8(c.name), c.rows);
}

}  // namespace tiberlan::reports
