// The report designer: the engine's visual editor of a report's definition.
#pragma once

#include <QString>

#include "engine/Model.h"

class QWidget;

namespace tiberlan::engine {

class Report;

struct DesignOptions {
    QString openFolder;  // where the open dialog starts
    QString saveFolder;  // where the save dialog starts
    QString fileName;    // the file the definition came from: "Save" writes there
    // Defaults of new objects and pages: Arial, height -12 (9 pt at 96 dpi), A4 portrait,
    // 10 mm margins.
    FontSpec defaultFont{QStringLiteral("Arial"), 9.0};
    double defaultMargin = 37.795275590551185;  // 10 mm
    int defaultPaperCode = 9;
    Orientation defaultOrientation = Orientation::Portrait;
    int language = 1;  // 1 Russian, 2 English (other values: Russian)
};

// Opens the report's definition in the designer as a modal window and returns when it closes.
// Edits are made on the report's own definition, so the report holds them afterwards; the
// datasets and variables the program registered are the design-time data of the data tree and
// of the preview.
void designReport(Report& report, const DesignOptions& options, QWidget* parent = nullptr);

}  // namespace tiberlan::engine
