// The inner state of ChromReportContent, shared by its sources.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/Model.h"
#include "engine/Report.h"
#include "reports/content/content_internal.h"

namespace tiberlan::reports {

struct ChromReportContent::Impl {
    explicit Impl(ChromReportContent& owner) : o(owner) {}
    // Cells of the report's definition get the look the definition gave them back; objects that
    // are no longer part of it are left alone.
    ~Impl();
    ChromReportContent& o;

    // Datasets served here (null until registered).
    engine::UserDataset* peakCols = nullptr;
    engine::UserDataset* peakRows = nullptr;
    engine::UserDataset* peakDets = nullptr;
    engine::UserDataset* identCols = nullptr;
    engine::UserDataset* identRowsDs = nullptr;
    engine::UserDataset* groupCols = nullptr;
    engine::UserDataset* groupRowsDs = nullptr;
    engine::UserDataset* journCols = nullptr;
    engine::UserDataset* journRowsDs = nullptr;
    engine::UserDataset* statCols = nullptr;
    engine::UserDataset* statRowsDs = nullptr;
    engine::UserDataset* addCalcRows = nullptr;
    engine::UserDataset* addCalcCols = nullptr;
    engine::UserDataset* strips = nullptr;

    std::unique_ptr<MethodParamTables> methodTables;
    int peakOffset = 0;  // index of the current detector's first peak

    // Picture printed in strips: the prepared picture, shared by every strip.
    std::shared_ptr<const QImage> picture;
    int stripIndex = 0;

    // ---- tables (tables.cpp) ----
    int totalPeaks() const;
    bool hostile() const { return o.job_.designMode || o.job_.methodPrint; }
    void selectDetector(int detector);
    void updatePeaks();
    void updateIdent();
    void updateGroups();
    void updateJournal();
    void updateStats();
    QString peakHeader(int col) const;
    QString peakCell(int row, int col) const;
    QString peakSum(int col) const;
    QString identHeader(int col) const;
    QString identCell(int row, int col) const;
    QString identSum(int col) const;
    QString groupHeader(int col) const;
    // Columns 6..11 shared by the identification and group tables: the four concentration
    // names of the chromatogram, height and area.
    QString resultHeader(int col) const;
    QString groupCell(int row, int col) const;
    QString journCell(int row, int col) const;
    QString statCell(int row, int col) const;
    int detectorOfWork(int work) const;
    QString number(double x, int col, const std::uint8_t* formats, int n) const;
    QString text(const QString& s) const { return LiteralShown(s); }

    // ---- variables (variables.cpp) ----
    void setText(const char* name, const QString& value);
    void setLang(const char* name, const char* bilingual);
    void setN(const char* name, double v);
    void setP(const char* name, double v);
    void setI(const char* name, long long v);
    void setR(const char* name, double v);
    void memoText(const char* object, const QString& text);
    void unitCaptions();
    void documentGroup();
    void temperatures();
    void currents();
    void programs();
    void fgc();
    void gases();
    void gasCaptions();
    void sample();
    void processing();
    void sampler();
    void addOnLines();
    QString identAddOnText() const;
    QString unknownText(const QString& sep, const QString& pctSep) const;
    QString L(const char* bilingual) const { return LangLine(bilingual, o.job_.lang); }
    QString G(double x, int p, int d) const { return GeneralText(x, p, d, o.job_.fmt); }
    double pressureFactor() const;

    // ---- events (events.cpp) ----
    // A table cell as the definition styles it; a cell whose text is too wide for its column
    // prints smaller, and gets its own look back before its next instance.
    struct CellLook {
        QString text;
        bool expressions = true;
        QString style;
        engine::FontSpec font;
        std::uint32_t textColor = engine::kBlack;
        std::uint32_t fill = engine::kNoColor;
        engine::Frame frame;
    };
    std::unordered_map<engine::Memo*, CellLook> cellLooks;
    void restoreCell(engine::Memo& memo);
    void fitCell(engine::Memo& memo, bool wrap);
    void loadStrip(engine::Object& obj);
    int currentColumnWidth(const QString& name, bool* isColumnObject) const;
};

}  // namespace tiberlan::reports
