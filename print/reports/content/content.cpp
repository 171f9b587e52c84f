// ChromReportContent: widths, picture, lists and dataset registration.
#include <cmath>
#include <utility>

#include "records/text.h"
#include "reports/content/content_impl.h"

namespace tiberlan::reports {

using namespace detail;

// Fills ChromReportContent's per-job state and wires it into report datasets. ComputeTableWidths,
// PreparePicture and CollectLists store widths, the picture and the lists. RegisterDatasets then
// attaches handlers that write report texts for each cursor row from that state. These handlers
// capture this and Impl by reference, so this object must outlive report preparation.
// PreparePicture must run before RegisterDatasets, because RegisterDatasets reads back the strip
// row count that PreparePicture set.
ChromReportContent::ChromReportContent(const TChromModule& chrom, const INFORM_PRINT& pi,
                                       engine::Report& report, ChromJob job)
    : d_(std::make_unique<Impl>(*this)),
      chrom_(chrom),
      pi_(pi),
      report_(report),
      job_(std::move(job)) {
    // This runs in the body, after every member is initialised, because MethodParamTables keeps a
    // reference to the job_ member.
    d_->methodTables = std::make_unique<MethodParamTables>(chrom_, pi_, report_, job_);
}

// The pointer set in the constructor exists for this object's whole lifetime.
MethodParamTables& ChromReportContent::MethodTables() {
    return *d_->methodTables;
}

ChromReportContent::~ChromReportContent() = default;

void ChromReportContent::ComputeTableWidths() {
    // Type 7 leaves the tables unfitted only during an export.
    const bool type7 = job_.exportMode && job_.exportType == 7;
    widths_ = tiberlan::reports::ComputeTableWidths(pi_, job_.limitPageWidth, type7);
}

void ChromReportContent::PreparePicture(QImage& bitmap) {
    // In these cases strips_ stays false and neither picture dataset is registered here.
    if (job_.designMode || job_.methodPrint || !chrom_.method.bPrint_Chrom) return;
    bitmap = PreparedPicture(bitmap, job_.limitPageWidth);
    engine::UserDataset& solid = report_.registerDataset(ds::ChromPicturePrintSolid, 1);
    engine::UserDataset& parts = report_.registerDataset(ds::BitmapPartDataSet, 0);
    // A null prepared picture counts as height 0 and takes the whole-picture branch.
    const int h = bitmap.isNull() ? 0 : bitmap.height();
    // The picture goes into strips only when it is at least a page high and not printed on a new
    // list. For example, pageHeight 1000 and height 2500 give ceil(2.5)+2 = 5 strip rows.
    strips_ = !chrom_.method.bPrint_NewList && h >= job_.pageHeight;
    d_->picture = std::make_shared<const QImage>(bitmap);
    if (strips_) {
        solid.setRangeEndCount(0);
        parts.setRangeEndCount(StripRowCount(h, job_.pageHeight));
    } else {
        // A missing SolidPicture object, or one that is not a picture, is skipped without error.
        if (engine::Object* o = report_.findObject(QStringLiteral("SolidPicture")))
            if (engine::Picture* p = o->asPicture()) p->setImage(d_->picture);
        solid.setRangeEndCount(1);
        parts.setRangeEndCount(0);
    }
}

void ChromReportContent::CollectLists() {
    const INFORM_CHROM& c = chrom_.Chrom;
    const TYPE_METHOD& m = chrom_.method;
    addCalcCoefs_.clear();
    if (m.bPrint_AddCalc) {
        for (int i = 0; i < 10; ++i) {
            // Only the flagged slots of the ten are listed, in slot order.
            if (!c.bFlag_In[i]) continue;
            addCalcCoefs_.push_back({slotText(c.szCoef_Label, i, 31), double(c.dCoef[i])});
        }
    }
    nonDetected_.clear();
    // Non-detected components are collected only for this pair of calculation types; otherwise the
    // list stays empty and its dataset gets 0 rows.
    if (m.bType_Calcul == 2 && m.bType_CalculAdd == 6) {
        for (int i = 0; i < 10; ++i) {
            if (!c.bFireGas_On[i]) continue;
            nonDetected_.push_back({slotText(c.szFireGas_Comp, i, 25), double(c.dFireGas_Conc[i]),
                                    double(c.dFireGas_ConcU[i])});
        }
    }
    // CalcInfo is decoded from ANSI and split into rows and cells; the column widths are computed
    // from the parsed cells.
    addCalc_ = ParseAddCalcText(QString::fromStdString(records::fromAnsi(chrom_.CalcInfo)));
    addCalcWidths_ = AddCalcColumnWidths(addCalc_, job_.limitPageWidth);
}

void ChromReportContent::RegisterDatasets() {
    Impl& d = *d_;
    const bool chromJob = !job_.methodPrint;
    // The same handler serves First, Next and Prior, so every cursor move recomputes the current
    // row; the returned pointer is kept in Impl for later cursor reads.
    auto reg = [&](const char* name, int rows, std::function<void(engine::UserDataset&)> h) {
        engine::UserDataset& ds = report_.registerDataset(QString::fromUtf8(name), rows);
        ds.onFirst = ds.onNext = ds.onPrior = std::move(h);
        return &ds;
    };
    // Peaks: detector blocks, each re-arming the peak rows of its detector.
    d.peakCols = reg(ds::ChromPeakColumns, 12, [&d](engine::UserDataset&) { d.updatePeaks(); });
    d.peakRows = reg(ds::PeakDataSet, 0, [&d](engine::UserDataset&) { d.updatePeaks(); });
    // A method job gives every chromatogram table 0 rows; the detector count is limited to 0..10.
    const int dets = chromJob ? std::clamp(chrom_.DetectorsCount, 0, 10) : 0;
    d.peakDets = reg(ds::PeakDetectorDataset, dets,
                     [&d](engine::UserDataset& ds) { d.selectDetector(ds.recNo()); });

    const int identCount = chromJob ? listedComponentRows(chrom_, pi_) : 0;
    d.identCols = reg(ds::ChromIdentColumn, 11, [&d](engine::UserDataset&) { d.updateIdent(); });
    d.identRowsDs =
        reg(ds::IdentDataset, identCount, [&d](engine::UserDataset&) { d.updateIdent(); });
    d.groupCols = reg(ds::ChromGroupColumn, 11, [&d](engine::UserDataset&) { d.updateGroups(); });
    d.groupRowsDs = reg(ds::GroupDataset, chromJob ? groupRows(chrom_) : 0,
                        [&d](engine::UserDataset&) { d.updateGroups(); });
    d.journCols = reg(ds::JournalColumn, 4, [&d](engine::UserDataset&) { d.updateJournal(); });
    d.journRowsDs = reg(ds::JournalDataset, chromJob ? journalRows(chrom_) : 0,
                        [&d](engine::UserDataset&) { d.updateJournal(); });
    d.statCols = reg(ds::CompStatColumn, 14, [&d](engine::UserDataset&) { d.updateStats(); });
    d.statRowsDs = reg(ds::IdentStatDataSet, chromJob ? statRows(chrom_) : 0,
                       [&d](engine::UserDataset&) { d.updateStats(); });

    const INFORM_CHROM& c = chrom_.Chrom;
    // The journal title is written only in a real chromatogram job, choosing the no-events line
    // when iNum_Journal is below 1.
    if (chromJob && !job_.designMode) {
        const std::int32_t events = c.iNum_Journal;
        report_.setText(
            QStringLiteral("JournTitle"),
            LangLine(events < 1 ? "Событий нет\r\nNo Events" : "Журнал событий\r\nEvent journal",
                     job_.lang));
    }

    // Lists.
    reg(ds::AddCalcCoefsDataset, c.bProc_AddProc ? AddCalcCoefsCount() : 0,
        [this](engine::UserDataset& ds) {
            // The row count comes from bProc_AddProc, but the list comes from bPrint_AddCalc, so
            // the index is checked against the list itself.
            const int r = ds.recNo();
            if (r < 0 || r >= AddCalcCoefsCount()) return;
            report_.setText(QStringLiteral("AddCalcCoefName"),
                            LiteralShown(addCalcCoefs_[std::size_t(r)].Header));
            report_.setText(QStringLiteral("AddCalcCoefValue"),
                            NumberText(addCalcCoefs_[std::size_t(r)].Value, job_.fmt));
        });
    reg(ds::NotDetectCompsDataSet, int(nonDetected_.size()), [this](engine::UserDataset& ds) {
        const int r = ds.recNo();
        if (r < 0 || r >= int(nonDetected_.size())) return;
        const NonDetectComp& n = nonDetected_[std::size_t(r)];
        report_.setText(QStringLiteral("szFireGas_Comp"), LiteralShown(n.Name));
        report_.setNumber(QStringLiteral("dFireGas_Conc"), n.Conc);
        report_.setNumber(QStringLiteral("dFireGas_ConcU"), n.ConcU);
    });
    // The header says how many chromatograms were averaged; at most 17 names are stored.
    const int middle = std::min<int>(c.bNum_Middle, 17);
    // The factory returns a handler that writes the stored name of the current row into the
    // variable var; rows past the 17 stored names write nothing.
    auto middleName = [this](const char* var) {
        return [this, var](engine::UserDataset& ds) {
            const int r = ds.recNo();
            if (r < 0 || r >= 17) return;
            report_.setText(QString::fromUtf8(var),
                            LiteralShown(slotText(chrom_.Chrom.szChrom_Middle, r, 55)));
        };
    };
    // CompStatChrom, registered next, shares this handler but starts with 0 rows.
    reg(ds::AverageChromatogramsDataSet, chromJob && c.bFlag_MiddleChrom ? middle : 0,
        middleName("AverageChromName"));
    reg(ds::CompStatChrom, 0, middleName("StatChromName"));

    // Additional calculation table.
    auto addCalcCell = [this](engine::UserDataset&) {
        // The row and column datasets share this one handler, which reads both cursors; a dataset
        // not yet registered counts as position 0.
        const int col = d_->addCalcCols ? d_->addCalcCols->recNo() : 0;
        const int row = d_->addCalcRows ? d_->addCalcRows->recNo() : 0;
        report_.setText(QStringLiteral("AddCalcTableValue"), LiteralShown(addCalc_.cell(col, row)));
    };
    d.addCalcRows = reg(ds::AddCalcExcelRowDataSet, addCalc_.rowCount(), addCalcCell);
    // An empty table gives 0 columns as well as 0 rows.
    d.addCalcCols = reg(ds::AddCalcExcelColumnDataSet,
                        addCalc_.rowCount() ? addCalc_.columnCount() : 0, addCalcCell);

    // Graphs of the additional calculation: each row sets the chart up for its own graph.
    const int graphs = chromJob ? std::clamp(chrom_.AddCalcGraphCount, 0,
                                             std::min(int(chrom_.AddCalcGraphData.size()),
                                                      int(chrom_.AddCalcGraphDataArray.size())))
                                : 0;
    // The graph count is clamped to the sizes of both stored vectors, so every in-range g indexes
    // both of them.
    reg(ds::AddCalcGraphsDataSet, graphs, [this, graphs](engine::UserDataset& ds) {
        const int g = ds.recNo();
        if (job_.designMode || g < 0 || g >= graphs) return;
        if (engine::Object* o = report_.findObject(QStringLiteral("AddCalcChart")))
            if (engine::Chart* chart = o->asChart())
                ConfigureAddCalcChart(*chart, chrom_.AddCalcGraphData[std::size_t(g)],
                                      chrom_.AddCalcGraphDataArray[std::size_t(g)]);
    });

    // Each time the method detector cursor moves, five switch datasets are re-registered with 1
    // row when their filter is on, or 0 when it is off.
    d.methodTables->RegisterDatasets();
    // Each method detector row switches its filter and rider lines.
    d.methodTables->OnDetectorRow = [this](const MethodParamTables::DetectorSwitches& s) {
        const std::pair<const char*, bool> rows[] = {
            {"Фильтры-порог выбросов_OutFilterPrint", s.out},
            {"Фильтры-Медиана_MedianFilterPrint", s.median},
            {"Филтры-Среднее_MidFilterPrint", s.mid},
            {"Фильтры-полином_PolFilterPrint", s.pol},
            {"Автопоиск наездника", s.riderAuto}};
        for (const auto& [name, on] : rows)
            report_.registerDataset(QString::fromUtf8(name), on ? 1 : 0);
    };

    // Picture strips: the cursor restarts with the dataset.
    d.strips =
        &report_.registerDataset(QString::fromUtf8(ds::BitmapPartDataSet),
                                 report_.dataset(QString::fromUtf8(ds::BitmapPartDataSet))
                                     ? report_.dataset(ds::BitmapPartDataSet)->rangeEndCount()
                                     : 0);
    // The strip dataset keeps the row count PreparePicture set, or 0 when it never ran; its
    // handler only records the cursor in stripIndex for the strip being printed.
    d.strips->onFirst = d.strips->onNext =
        d.strips->onPrior = [&d](engine::UserDataset& ds) { d.stripIndex = ds.recNo(); };

    // The template editor shows fixed row counts.
    if (job_.designMode) RegisterDesignTimeDatasets(report_);
}

}  // namespace tiberlan::reports
