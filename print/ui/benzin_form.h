#pragma once
// TBenzinForm, the settings window of the gasoline analysis protocol: the administrative texts
// on four pages, kept between runs, and the protocol report that it owns and prints.
#include <QDialog>
#include <memory>

#include "reports/benzin_protocol.h"
#include "ui/benzin_settings.h"

class QLineEdit;
class QPlainTextEdit;
class QDateEdit;
class QCheckBox;
class QTabWidget;
struct TComStrEncode;
class TDataModule1;

namespace tiberlan::engine {
class Report;
}

namespace tiberlan::ui {

class TBenzinForm : public QDialog {
    Q_OBJECT
  public:
    // Builds the window and restores the values stored by the last run.
    explicit TBenzinForm(QWidget* parent = nullptr);
    ~TBenzinForm() override;

    // The values of the controls, and the controls set from values.
    TBenzinSettings settings() const;
    void setSettings(const TBenzinSettings& s);

    // ShowBenzinProtolReport: the report's variables from the controls and the workstation's
    // record (dm.BenzinResult), then the protocol printed, previewed or exported as the job and
    // the print settings say.
    void ShowBenzinProtolReport(TDataModule1& dm, const TComStrEncode& job);

    engine::Report& BenzinReport() { return *report_; }
    QTabWidget* pages() const { return pages_; }

  protected:
    // FormClose: the values are stored for the next run.
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

  private:
    void store();
    std::unique_ptr<engine::Report> report_;
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* accreditation_ = nullptr;
    bool stored_ = false;
};

// The protocol job: the window is created with the stored values; a user at the screen sees it,
// may correct the texts and prints with "Печать" ("Отмена" prints nothing and keeps the stored
// values); without a user the protocol prints at once with the stored texts. The window is then
// closed, storing what it shows.
void ShowBenzinProtocol(TDataModule1& dm, const TComStrEncode& job);

}  // namespace tiberlan::ui
