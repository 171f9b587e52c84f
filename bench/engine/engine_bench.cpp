// Preparing and writing the PDF of a table report with page header and footer: 2000 rows of
// 30 units make about 60 A4 pages.
// Counters: pages per second, prepared pages, peak resident memory of the process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "engine/Prepared.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "pdf/PdfWriter.h"

using namespace tiberlan::engine;

namespace {

// One page with 10 mm margins: a page header and footer, and a data band bound to the dataset Rows
// whose child header band is marked to reprint on each new page. Each data row is 30 units high,
// and its four framed cells span 60 + 300 + 180 + 178 = 718 units, the width of the header memo.
const char* kTable =
    R"(<Report version="1"><Page name="Main" marginLeft="10mm" marginTop="10mm" marginRight="10mm" marginBottom="10mm">
  <Band kind="PageHeader" name="PH" height="22"><Memo name="PHM" width="718" height="20" frame="bottom"><Text>Tiberlan v2.1   [DATE]   [TIME]</Text></Memo></Band>
  <Band kind="PageFooter" name="PF" height="20"><Memo name="PFM" left="518" width="200" height="18" hAlign="right"><Text>[PAGE#]/[TOTALPAGES]</Text></Memo></Band>
  <Band kind="Data" name="Rows" dataset="Rows" height="30">
    <Band kind="Header" name="Cols" height="18" reprintOnNewPage="true">
      <Memo name="H1" width="60" height="18" frame="all" bold="true"><Text>№</Text></Memo>
      <Memo name="H2" left="60" width="300" height="18" frame="all" bold="true"><Text>Компонент</Text></Memo>
      <Memo name="H3" left="360" width="180" height="18" frame="all" bold="true"><Text>Время, мин</Text></Memo>
      <Memo name="H4" left="540" width="178" height="18" frame="all" bold="true"><Text>Площадь</Text></Memo>
    </Band>
    <Memo name="C1" width="60" height="30" frame="all"><Text>[Line]</Text></Memo>
    <Memo name="C2" left="60" width="300" height="30" frame="all"><Text>[Name]</Text></Memo>
    <Memo name="C3" left="360" width="180" height="30" frame="all" format="number:0.000"><Text>[Time]</Text></Memo>
    <Memo name="C4" left="540" width="178" height="30" frame="all" hAlign="right"><Text>[Area]</Text></Memo>
  </Band></Page></Report>)";

// Returns the first token after the VmHWM label in /proc/self/status, the kernel's peak resident
// set in kB; "VmHWM:  123456 kB" gives 123456. It returns 0 when the file cannot be opened or the
// line is absent. The mark only rises over the process, so a later benchmark reports at least the
// peak of an earlier one.
long peakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Loads kTable and registers a Rows dataset with the given record count. The same lambda serves
// the first and the next record, so every prepare sees identical values.
void setUp(Report& rep, int rows) {
    rep.loadFromData(QByteArray(kTable));
    UserDataset& ds = rep.registerDataset(QStringLiteral("Rows"), rows);
    // Values come from the record number alone: record 0 gives Name "… 1", Time 0.137 and Area
    // 1234.5678; record 96 gives Area 1234.5678 × 97, and record 97 wraps back to 1234.5678.
    auto move = [&rep](UserDataset& d) {
        rep.setText(QStringLiteral("Name"), QStringLiteral("Компонент %1").arg(d.recNo() + 1));
        rep.setNumber(QStringLiteral("Time"), 0.137 * (d.recNo() + 1));
        rep.setNumber(QStringLiteral("Area"), 1234.5678 * (d.recNo() % 97 + 1));
    };
    ds.onFirst = move;
    ds.onNext = move;
}

// Times only prepare() on one Report; pages keeps the count of the last run. kIsRate divides pages
// × iterations by the elapsed time, so 60 pages over 10 iterations in 2 s reports 300 pages/s.
void BM_Prepare(benchmark::State& state) {
    Report rep;
    setUp(rep, static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        PrepareResult r = rep.prepare();
        if (!r.ok) state.SkipWithError("prepare failed");
        pages = rep.prepared().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
}

// Times prepare plus export into one file in a temporary directory, overwritten by each iteration;
// pdf_kB is read after the loop, while dir still exists, and is the size of the last file.
void BM_PrepareAndPdf(benchmark::State& state) {
    Report rep;
    setUp(rep, static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    for (auto _ : state) {
        PrepareResult r = rep.prepare();
        OutputResult o = exportPdf(rep.prepared(), pdf);
        if (!r.ok || !o.ok) state.SkipWithError("prepare or PDF failed");
        pages = rep.prepared().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
    state.counters["pdf_kB"] = QFile(pdf).size() / 1024.0;
}

// The same through Qt's PDF engine, the writer the engine used before its own.
void BM_PrepareAndPdfThroughQt(benchmark::State& state) {
    Report rep;
    setUp(rep, static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    for (auto _ : state) {
        PrepareResult r = rep.prepare();
        // Opening a QFile WriteOnly truncates the previous output, and the file closes at the end
        // of each iteration, so the size read after the loop is that of one complete file.
        QFile f(pdf);
        QString error;
        // The || chain short-circuits: when prepare fails, the file is neither opened nor written.
        if (!r.ok || !f.open(QIODevice::WriteOnly) ||
            !pdf::writePdfThroughQt(rep.prepared(), f, QString(), &error))
            state.SkipWithError("prepare or PDF failed");
        pages = rep.prepared().pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = peakRssKb() / 1024.0;
    state.counters["pdf_kB"] = QFile(pdf).size() / 1024.0;
}

}  // namespace

// range(0) is the row count passed to setUp.
BENCHMARK(BM_Prepare)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareAndPdf)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
// The Qt writer runs only at 2000 rows.
BENCHMARK(BM_PrepareAndPdfThroughQt)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The offscreen platform is set only when the variable is empty, so a platform chosen in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown command-line flags end the run with status 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
