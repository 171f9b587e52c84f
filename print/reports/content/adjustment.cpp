// The before-print adjustment shared by every report.
#include "engine/Model.h"
#include "reports/content/chrom_content.h"

namespace tiberlan::reports {

// In simple (matrix) printing, a memo gets a white fill, a full black frame, no style and no
// highlight; other objects, and every object outside matrix mode, are left unchanged.
void CommonObjectAdjustment(engine::Object& obj, bool matrixMode) {
    if (!matrixMode) return;
    if (engine::Memo* memo = obj.asMemo()) {
        memo->fill = engine::kWhite;
        memo->frame.lines = engine::Frame::All;
        memo->frame.color = engine::kBlack;
        memo->style.clear();
        memo->highlight = engine::Highlight{};
    }
}

}  // namespace tiberlan::reports
