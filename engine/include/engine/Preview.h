// Modal preview of prepared pages.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;
class QDialog;
class QProgressDialog;

namespace tiberlan::engine {

class PreparedReport;
struct PrintSettings;

struct ReportOptions;

struct PreviewOptions {
    bool printButton = true;
    bool exportMenu = true;
    bool saveButton = true;  // save the prepared pages (.tbp)
    bool zoom = true;
    bool navigation = true;
    QStringList hiddenFilters;  // filter ids not offered in the export menu
    QString title;  // empty: the "PreviewTitle" text
    // The name offered for a saved or exported file, without extension (the chosen type's is
    // added); empty: the title's.
    QString fileName;
};

// The engine's own wording (preview buttons, progress, its message boxes). The program may hand
// in the texts of its language by name ("PreviewPrint", "Preparing", ...); a name it leaves
// empty keeps the engine's English text. Returns the provider it replaces, so a window that
// brings texts of its own can chain to it and put it back.
std::function<QString(const QString& name)> setUiTextProvider(
    std::function<QString(const QString& name)> provider);
QString uiText(const char* name, const char* fallback);

// The button set a report's options ask for; printButton also needs a printer (hasPrinters()).
PreviewOptions previewOptionsFor(const ReportOptions& options);

// Creates the preview window (not shown). The caller may exec() it or show() it.
// The window keeps `report` alive while open.
QDialog* createPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                       const PrintSettings& printSettings, QWidget* parent = nullptr);

// Shows the preview modally and returns when it is closed.
void showPreview(std::shared_ptr<const PreparedReport> report, const PreviewOptions& options,
                 const PrintSettings& printSettings, QWidget* parent = nullptr);

// A progress window for a prepare (the report option "show progress"): install handler() as
// Report::onProgress; it shows the pages done and returns false once the user cancels.
class ProgressWindow {
  public:
    explicit ProgressWindow(QWidget* parent = nullptr,
                            const QString& title = QString());
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    std::function<bool(int pagesDone)> handler();
    QProgressDialog* dialog() const { return dialog_.get(); }

  private:
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace tiberlan::engine
