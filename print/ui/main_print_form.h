#pragma once
// TMainPrintForm "Редактирование шаблонов отчетов": the main window of the program started
// without a job. Opens a built-in report definition in the designer and the template assignment.
#include <QDialog>
#include <functional>

#include "engine/Designer.h"

class QTreeWidget;
class QPushButton;
class QLabel;
class QGroupBox;

namespace tiberlan::engine {
class Report;
}

class TMainPrintForm : public QDialog {
    Q_OBJECT
  public:
    explicit TMainPrintForm(QWidget* parent = nullptr);

    QPushButton* SpeedButton1 = nullptr;  // Редактировать шаблон
    QPushButton* SpeedButton2 = nullptr;  // Назначить шаблоны
    QLabel* Label1 = nullptr;             // version
    QPushButton* BitBtn1 = nullptr;       // OK
    QGroupBox* GroupBox1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;

    // The engine's design operation (a test replaces it).
    std::function<void(tiberlan::engine::Report&, const tiberlan::engine::DesignOptions&)> design;
    // The assignment window, shown modally (a test replaces it); the choices are written to
    // the settings afterwards, whatever closed it.
    std::function<void(QWidget* parent)> assignTemplates;

    void SpeedButton1Click();
    void SpeedButton2Click();

    // Where the designer opens and saves: the program's folder when it can be written, else the
    // user's data folder.
    static QString templateFolder();
    // "v" + major.minor.release.build of the program.
    static QString versionText();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormCreate();
};

namespace tiberlan::ui {
// Shows the template editor as the main window and returns when it is closed.
void RunTemplateEditor();
}  // namespace tiberlan::ui
