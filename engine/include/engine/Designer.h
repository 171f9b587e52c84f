// The report designer: the engine's visual editor of a report's definition.
#pragma once

#include <QString>
#include <functional>

#include "engine/Model.h"
#include "engine/Value.h"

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

// Design-time data for the designer's preview and data tree.
struct DesignSamples {
    // Rows of a dataset the definition binds and the program did not register (null: 1 row).
    std::function<int(const QString& dataset)> rowsOf;
    // The sample of `variable` in a row and column (0-based; column 0 outside vertical bands);
    // null: defaultValue.
    std::function<Value(const QString& variable, int row, int column)> value;
    static Value defaultValue(const QString& variable, int row, int column);
};

// Registers every dataset the report's definition binds that is not registered yet, and gives
// each variable a memo reads that the program has not set a sample value; in the rows (and
// columns) of tables the sample follows the row as the preview moves through them. Meant for a
// report the designer opens without a job.
void registerDesignSamples(Report& report, const DesignSamples& samples = {});

}  // namespace tiberlan::engine
