// Graphs of the additional calculation, design-time row counts, and the switches each method
// detector row sets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Model.h"
#include "engine/Report.h"
#include "fixture.h"
#include "reports/content/chrom_content.h"

using namespace tiberlan::reports;
namespace engine = tiberlan::engine;

namespace {

// Builds a graph description with placeholder titles and a stored point count; every display flag
// stays zero unless a test sets it.
TAB_GRAPH graph(const char* title, std::int32_t points) {
    TAB_GRAPH g{};
    fixture::setName(g.szTitle, title);
    fixture::setName(g.szAxisX_Title, "x");
    fixture::setName(g.szAxisY_Title, "y");
    g.iNumPoints = points;
    return g;
}

// Keeps the pairs in the given order, so tests list points as they would be read from the stream.
std::vector<TAB_GRAPH_POINT> points(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<TAB_GRAPH_POINT> p;
    for (const auto& [x, y] : xy) p.push_back(TAB_GRAPH_POINT{x, y});
    return p;
}

}  // namespace

TEST(ContentAddCalc, CurveKeepsPointsByTheGraphsRules) {
    // Two points have a zero coordinate, (0,5) and (3,0), and these are what the zero-point rule
    // drops.
    const auto pts = points({{1, 2}, {0, 5}, {3, 0}, {2.5, 0.125}});
    struct Case {
        bool origin, zeros;
        std::int32_t count;
        const char *xs, *ys;
    };
    const Case cases[] = {
        {false, false, 4, "1;2.5;", "2;0.125;"},            // a zero coordinate drops a point
        {false, true, 4, "1;0;3;2.5;", "2;5;0;0.125;"},     // unless zeros are plotted
        {true, false, 4, "0;1;2.5;", "0;2;0.125;"},         // the origin comes first
        {false, true, 2, "1;0;", "2;5;"},                   // the stored count limits
        {false, true, 5000, "1;0;3;2.5;", "2;5;0;0.125;"},  // never more than were read
        {false, true, -3, "", ""},
    };
    for (const Case& c : cases) {
        TAB_GRAPH g = graph("g", c.count);
        g.bFromOrigin = c.origin;
        g.bShowZeroPoints = c.zeros;
        const AddCalcCurve curve = AddCalcGraphCurve(g, pts);
        EXPECT_EQ(curve.xList.toStdString(), c.xs) << c.count;
        EXPECT_EQ(curve.yList.toStdString(), c.ys) << c.count;
        // Each kept point ends in one ';', so the separator count must equal the point vector's
        // size.
        EXPECT_EQ(curve.points.size(), std::size_t(curve.xList.count(u';')));
    }
    // Shortest decimal form, whatever the program's separator.
    TAB_GRAPH g = graph("g", 1);
    // 0.1 + 0.2 prints as 0.3 and 1e-7 as 1E-7, while the stored point keeps the full double.
    const AddCalcCurve c = AddCalcGraphCurve(g, points({{0.1 + 0.2, 1e-7}}));
    EXPECT_EQ(c.xList, QStringLiteral("0.3;"));
    EXPECT_EQ(c.yList, QStringLiteral("1E-7;"));
    ASSERT_EQ(c.points.size(), 1u);
    EXPECT_DOUBLE_EQ(c.points[0].y(), 1e-7);
}

TEST(ContentAddCalc, EachGraphRowShowsItsOwnGraph) {
    auto ch = fixture::chromatogram();
    ch->method.bPrint_AddCalc = 1;
    // Two graph rows, each record carrying its own settings and points.
    ch->AddCalcGraphCount = 2;
    TAB_GRAPH a = graph("Plot A", 2);
    a.bShowTitle = 1;
    a.bShowLabels = 1;
    a.bShowGrid = 1;
    a.bShowMarkers = 1;
    // Format 1 gives the one-decimal axis label pattern checked below.
    a.bValueFormat = 1;
    a.dAxisX_Min = 0;
    a.dAxisX_Max = 10;
    a.dAxisX_Inc = 2;
    TAB_GRAPH b = graph("Plot B", 3);
    b.bShowAxisX_Title = 1;
    b.bShowZeroPoints = 1;
    b.bValueFormat = 7;  // keeps the format as it was
    b.dAxisY_Min = 5;
    b.dAxisY_Max = 1;  // not a usable scale: the chart scales itself
    b.dAxisY_Inc = 1;
    fixture::setName(b.szAxisX_Title, "Temperature");
    ch->AddCalcGraphData[0] = a;
    ch->AddCalcGraphData[1] = b;
    ch->AddCalcGraphDataArray[0] = points({{1, 1}, {2, 4}});
    // Graph B stores four points but announces three, so only the first three are drawn. Its
    // zero-x point survives because bShowZeroPoints is set.
    ch->AddCalcGraphDataArray[1] = points({{0, 3}, {5, 6}, {7, 8}, {9, 9}});

    engine::Report report;
    engine::Page* page = report.definition().addPage();
    auto band = std::make_unique<engine::Band>(engine::BandKind::Data);
    band->dataset = QString::fromUtf8(ds::AddCalcGraphsDataSet);
    auto chart = std::make_unique<engine::Chart>();
    chart->name = QStringLiteral("AddCalcChart");
    chart->title = QStringLiteral("Дополнительный расчет. График");
    // The raw pointer stays valid after the band and then the page take ownership, because moving
    // a unique_ptr moves the pointer, not the chart.
    engine::Chart* c = static_cast<engine::Chart*>(band->add(std::move(chart)));
    page->addBand(std::move(band));

    const INFORM_PRINT pi = fixture::printInfo();
    ChromReportContent content(*ch, pi, report, ChromJob{});
    content.CollectLists();
    content.RegisterDatasets();
    engine::UserDataset* graphs = report.dataset(QString::fromUtf8(ds::AddCalcGraphsDataSet));
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(graphs->rangeEndCount(), 2);

    // Moving to a row reconfigures the one chart from that row's graph, so the chart is checked
    // after each move.
    graphs->first();
    EXPECT_EQ(c->title, QStringLiteral("Plot A"));
    EXPECT_TRUE(c->titleVisible);
    EXPECT_TRUE(c->grid);
    EXPECT_FALSE(c->legendVisible);
    EXPECT_EQ(c->xAxis.labelFormat, QStringLiteral("0.0"));
    EXPECT_EQ(c->xAxis.step, 2);
    ASSERT_EQ(c->series.size(), 1u);
    EXPECT_TRUE(c->series[0].markers);
    EXPECT_EQ(c->series[0].points.size(), 2u);

    graphs->next();
    EXPECT_EQ(c->title, QStringLiteral("Plot B"));
    // B sets only the x axis title flag, so the title, y title, labels, grid and markers are all
    // off.
    EXPECT_FALSE(c->titleVisible);
    EXPECT_EQ(c->xAxis.title, QStringLiteral("Temperature"));
    EXPECT_TRUE(c->xAxis.titleVisible);
    EXPECT_FALSE(c->yAxis.titleVisible);
    EXPECT_FALSE(c->xAxis.labelsVisible);
    EXPECT_FALSE(c->grid);
    EXPECT_EQ(c->yAxis.minimum, 5);
    EXPECT_EQ(c->xAxis.labelFormat, QStringLiteral("0.0")) << "format 7 keeps the last one";
    ASSERT_EQ(c->series.size(), 1u);
    EXPECT_FALSE(c->series[0].markers);
    const std::vector<QPointF> expected = {{0, 3}, {5, 6}, {7, 8}};
    EXPECT_EQ(c->series[0].points, expected) << "record 2's own three points";

    // A method job, or a count beyond what was loaded, prints no graph that was not read.
    ch->AddCalcGraphCount = 1 << 30;
    content.RegisterDatasets();
    // An oversized count is limited to 100 rows, and a method-print job registers the graph
    // dataset with no rows.
    EXPECT_EQ(graphs->rangeEndCount(), 100);
    ChromJob methodJob;
    methodJob.methodPrint = true;
    ChromReportContent method(*ch, pi, report, methodJob);
    method.RegisterDatasets();
    EXPECT_EQ(graphs->rangeEndCount(), 0);
}

TEST(ContentDesignTime, TablesShowTheirFixedDesignRows) {
    auto ch = fixture::chromatogram();
    const INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    ChromJob job;
    // In design mode, datasets get fixed row counts for layout rather than the chromatogram's own
    // counts.
    job.designMode = true;
    ChromReportContent content(*ch, pi, report, job);
    content.RegisterDatasets();
    struct Case {
        const char* name;
        int rows;
    };
    const Case cases[] = {{ds::PeakDataSet, 10},      {ds::PeakDetectorDataset, 3},
                          {ds::IdentDataset, 5},      {ds::GroupDataset, 5},
                          {ds::JournalDataset, 10},   {ds::IdentStatDataSet, 5},
                          {ds::ChromPeakColumns, 12}, {ds::CompStatColumn, 14}};
    for (const Case& c : cases) {
        const engine::UserDataset* d = report.dataset(QString::fromUtf8(c.name));
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->rangeEndCount(), c.rows) << c.name;
    }
    // Moving through them in design mode reads no data.
    report.dataset(QString::fromUtf8(ds::PeakDetectorDataset))->first();
    EXPECT_TRUE(report.variable(QStringLiteral("ChromPeakValue")).toText().isEmpty());
}

TEST(ContentMethodDetectors, EachDetectorRowSetsItsFilterAndRiderSwitches) {
    auto ch = fixture::chromatogram();
    TYPE_METHOD& m = ch->method;
    // Detector 0 sets the outlier filter and rider search, and detector 1 the polynomial filter.
    // Each row must therefore switch these sub-datasets to 1 or 0 rows.
    m.bFlag_FiltrOut[0] = 1;
    m.bPeak_RiderAuto[0] = 1;
    m.bFlag_FiltrPol[1] = 1;
    const INFORM_PRINT pi = fixture::printInfo();
    engine::Report report;
    ChromReportContent content(*ch, pi, report, ChromJob{});
    content.RegisterDatasets();
    engine::UserDataset* dets = report.dataset(QString::fromUtf8(ds::MethDetectorDataset));
    ASSERT_NE(dets, nullptr);
    // Two rows, one per detector the fixture's method uses.
    EXPECT_EQ(dets->rangeEndCount(), 2);
    auto rows = [&](const char* name) {
        const engine::UserDataset* d = report.dataset(QString::fromUtf8(name));
        return d ? d->rangeEndCount() : -1;
    };
    dets->first();
    EXPECT_EQ(rows("Фильтры-порог выбросов_OutFilterPrint"), 1);
    EXPECT_EQ(rows("Фильтры-полином_PolFilterPrint"), 0);
    EXPECT_EQ(rows("Автопоиск наездника"), 1);
    // On the second row every switch follows detector 1, and the name comes from the fixture's
    // second detector.
    dets->next();
    EXPECT_EQ(rows("Фильтры-порог выбросов_OutFilterPrint"), 0);
    EXPECT_EQ(rows("Фильтры-полином_PolFilterPrint"), 1);
    EXPECT_EQ(rows("Автопоиск наездника"), 0);
    EXPECT_EQ(report.variable(QStringLiteral("DetectorName")).toText(), QStringLiteral("TCD"));
}
