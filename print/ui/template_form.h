#pragma once
// TTemplateForm "Выбор шаблонов": for each report kind, whether print jobs use a template file
// of their own, and which. Edits a copy; OK copies it back into the choices, Cancel leaves them.
#include <QDialog>
#include <functional>

#include "exchange/report_print_module.h"

class QTableWidget;
class QCheckBox;
class QPushButton;

class TTemplateForm : public QDialog {
    Q_OBJECT
  public:
    explicit TTemplateForm(TTemplates& templates, QWidget* parent = nullptr);
    ~TTemplateForm() override;

    QTableWidget* TempGrid = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QPushButton* BitBtn2 = nullptr;  // Отмена

    // The file dialog (a test replaces it): the chosen file, or empty when cancelled.
    std::function<QString(const QString& folder)> chooseFile;

    QCheckBox* checkBox(int row) const;  // row 1..6
    void TempGridButtonClick(int row);
    void BitBtn1Click();

  protected:
    void done(int result) override;

  private:
    void FormCreate();
    void restorePlacement();
    void savePlacement();
    TTemplates& templates_;
};
