// Modal preview of prepared pages.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class QDialog;

namespace tiberlan::engine {

class PreparedReport;
struct PrintSettings;

struct PreviewOptions {
    bool printButton = true;
    bool exportMenu = true;
    QStringList hiddenFilters;  // filter ids not offered in the export menu
    QString title = QStringLiteral("Preview");
};

// Creates the preview window (not shown). The caller may exec() it or show() it.
// The window keeps `report` alive while open.
QDialog* createPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                       const PrintSettings& printSettings, QWidget* parent = nullptr);

// Shows the preview modally and returns when it is closed.
void showPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                 const PrintSettings& printSettings, QWidget* parent = nullptr);

}  // namespace tiberlan::engine
