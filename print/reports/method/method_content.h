// The component and group tables of the method report on CommonReport: their datasets with the
// row variables, the calibration points, the switches of each row and the calibration pictures.
//
// Order of use (ShowMethodReport):
//   MethodReportContent content(chrom, methodPrint, report, switches, counter, pictures, job);
//   content.RegisterDatasets();   // row ranges, handlers
//   content.SetMethodReportVisibles();
//   report.onBeforePrint = [&](Object& o) { ...; content.BeforePrint(o); };
//   report.prepare();
#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "reports/content/chrom_content.h"
#include "reports/method/method_rules.h"
#include "reports/report_types.h"
#include "reports/switches.h"

class TChromModule;

namespace tiberlan::engine {
class Report;
class Object;
class UserDataset;
}  // namespace tiberlan::engine

namespace tiberlan::reports {

// User names of the method table datasets (own names where the workstation gives none).
namespace ds {
inline constexpr const char* MethCompDataSet = "MethCompDataSet";
inline constexpr const char* MethGroupDataset = "Группы метода";
inline constexpr const char* GradCompPointDataset = "GradCompPointDataset";
inline constexpr const char* GradGroupPointDataset = "GradGroupPointDataset";
}  // namespace ds

struct MethodPictures {
    const std::vector<QImage>* comps = nullptr;   // CompGradBitmapList
    const std::vector<QImage>* groups = nullptr;  // GroupGradBitmapList
};

class MethodReportContent {
  public:
    // Everything passed in must outlive this object. `tables` (may be null) receives the current
    // component or group for the density and fugacity tables.
    MethodReportContent(const TChromModule& chrom, const TMethodPrint& print,
                        tiberlan::engine::Report& report, ReportSwitches switches,
                        TCounter& counter, MethodPictures pictures, const ChromJob& job,
                        MethodParamTables* tables = nullptr);

    RowRange Comps() const { return comps_; }
    RowRange Groups() const { return groups_; }

    // The four datasets with their row counts and handlers.
    void RegisterDatasets();
    // The switches set once, before the report is prepared (nothing in design mode).
    void SetMethodReportVisibles();
    // Title variables a method job has no chromatogram for: the working detectors are those of
    // the method. Call after the common variables.
    void SetMethodTitleVariables();
    // Row hooks of the component and group header bands.
    void BeforePrint(tiberlan::engine::Object& object);

    // The row hooks by name, for callers without a band.
    void SetMethCompRowVisibles();
    void SetCompGradPicture();
    void SetMethGroupRowVisibles();
    void SetGroupGradPicture();

  private:
    enum class Kind { Row, Point };
    void compRow(int recNo);
    void groupRow(int recNo);
    void compPoint(int recNo);
    void groupPoint(int recNo);
    void SetMethCompVariables(Kind kind);
    void SetMethGroupVariables(Kind kind);
    void setSwitch(const char* name, bool on);
    void setText(const char* name, const QString& text);
    void setNumber(const char* name, double value);
    void setInteger(const char* name, long long value);
    QString lang(const char* bilingual) const;
    bool active() const;

    const TChromModule& chrom_;
    const TMethodPrint& print_;
    tiberlan::engine::Report& report_;
    ReportSwitches switches_;
    TCounter& counter_;
    MethodPictures pictures_;
    const ChromJob& job_;
    MethodParamTables* tables_;
    DetectorNaming naming_;
    RowRange comps_, groups_;
    tiberlan::engine::UserDataset* compPoints_ = nullptr;
    tiberlan::engine::UserDataset* groupPoints_ = nullptr;
    std::shared_ptr<const QImage> shown_;  // keeps the last picture shared with the pages
};

}  // namespace tiberlan::reports
