/*
 * Shows a six-row grid, one row per report kind in template-kind order, with the kind's name, a
 * use check box, the chosen template file and a button that picks that file. Rows are built from
 * the TTemplates passed in, whose slots run 1..6 while grid rows run 0..5, and only OK copies the
 * grid back into them. The window's position and size are restored from a registry key of the
 * current user on opening and stored again when the dialog finishes.
 */
#include "ui/template_form.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "lang/lang_text.h"
#include "platform/registry.h"
#include "ui/main_print_form.h"
#include "ui/template_kinds.h"

namespace {

const char* const kCaption = "Выбор шаблонов\r\nTemplate selection";
const char* const kTemplate = "Шаблон\r\nTemplate";
const char* const kUse = "Включить\r\nUse";
const char* const kFile = "Файл шаблона\r\nTemplate file";
const char* const kCancel = "Отмена\r\nCancel";
const char* const kFilter = "Шаблоны FastReport ( *.fr3) (*.fr3)\r\nFastReport templates ( *.fr3) (*.fr3)";
// Holds Left, Top, Width and Height of the window between runs.
const char* const kPlacementKey = "Software\\Orvessa\\TiberlanPrint\\TemplateForm";

}  // namespace

TTemplateForm::TTemplateForm(TTemplates& templates, QWidget* parent)
    : QDialog(parent), templates_(templates) {
    setObjectName(QStringLiteral("TemplateForm"));
    setWindowTitle(LangText(kCaption));
    setMaximumHeight(400);
    // Columns: kind name, use check box, file name, browse button.
    TempGrid = new QTableWidget(6, 4);
    TempGrid->setObjectName(QStringLiteral("TempGrid"));
    TempGrid->setHorizontalHeaderLabels(
        {LangText(kTemplate), LangText(kUse), LangText(kFile), QString()});
    TempGrid->verticalHeader()->hide();
    TempGrid->verticalHeader()->setDefaultSectionSize(21);
    TempGrid->horizontalHeader()->setFixedHeight(22);
    TempGrid->setColumnWidth(0, 200);
    TempGrid->setColumnWidth(1, 62);
    TempGrid->setColumnWidth(2, 264);
    TempGrid->setColumnWidth(3, 30);
    // Only the file column takes the extra width when the window grows.
    TempGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    TempGrid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: black; }"));
    TempGrid->setSelectionMode(QAbstractItemView::NoSelection);

    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), LangText(kCancel));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    panel->addWidget(BitBtn1);
    panel->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TempGrid, 1);
    layout->addLayout(panel);
    connect(BitBtn1, &QPushButton::clicked, this, &TTemplateForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    chooseFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, LangText(kCaption), folder, LangText(kFilter));
    };
    FormCreate();
    // The kind names are never cut: fonts here are wider than the 200 pixels were made for.
    TempGrid->resizeColumnToContents(0);
    TempGrid->setColumnWidth(0, std::max(200, TempGrid->columnWidth(0) + 8));
    // Width is the four columns plus 40; height is 7 * 21 + 80 = 227. A valid stored geometry then
    // replaces this size.
    resize(TempGrid->columnWidth(0) + 62 + 264 + 30 + 40, 7 * 21 + 80);
    restorePlacement();
}

TTemplateForm::~TTemplateForm() = default;

void TTemplateForm::FormCreate() {
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    // i is the template slot 1..6 and row its grid row; the button's lambda captures the slot.
    for (int i = 1; i <= 6; ++i) {
        const int row = i - 1;
        auto* name = new QTableWidgetItem(QStringLiteral("    ") +
                                          LangText(tiberlan::ui::kTemplateKinds[row].text));
        name->setFlags(Qt::ItemIsEnabled);  // not editable
        TempGrid->setItem(row, 0, name);
        // The check box sits in a centring holder widget, which is why checkBox finds it with
        // findChild rather than taking the cell widget itself.
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setAlignment(Qt::AlignCenter);
        auto* check = new QCheckBox;
        check->setObjectName(QStringLiteral("check%1").arg(i));
        check->setChecked(templates_.CheckTemplates[i]);
        h->addWidget(check);
        TempGrid->setCellWidget(row, 1, holder);
        // The file name is filled only by the dialog, never typed.
        auto* file = new QTableWidgetItem(templates_.FileTemplates[i]);
        file->setFlags(Qt::ItemIsEnabled);
        TempGrid->setItem(row, 2, file);
        auto* buttonHolder = new QWidget;
        auto* bh = new QHBoxLayout(buttonHolder);
        bh->setContentsMargins(0, 0, 0, 0);
        bh->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("file%1").arg(i));
        button->setFixedSize(20, 20);
        button->setIcon(fileIcon);
        connect(button, &QToolButton::clicked, this, [this, i] { TempGridButtonClick(i); });
        bh->addWidget(button);
        TempGrid->setCellWidget(row, 3, buttonHolder);
    }
}

QCheckBox* TTemplateForm::checkBox(int row) const {
    // A row outside 1..6 gives no holder and so a null result.
    QWidget* holder = TempGrid->cellWidget(row - 1, 1);
    return holder ? holder->findChild<QCheckBox*>() : nullptr;
}

void TTemplateForm::TempGridButtonClick(int row) {
    // A slot outside 1..6 is ignored; an empty result from the dialog, as on cancel, keeps the
    // file name already shown.
    if (row < 1 || row > 6) return;
    const QString file = chooseFile(TMainPrintForm::templateFolder());
    if (!file.isEmpty()) TempGrid->item(row - 1, 2)->setText(file);
}

void TTemplateForm::BitBtn1Click() {
    for (int i = 1; i <= 6; ++i) {
        // The only place the choices change: all six slots are overwritten from the grid, edited
        // or not.
        templates_.CheckTemplates[i] = checkBox(i)->isChecked();
        templates_.FileTemplates[i] = TempGrid->item(i - 1, 2)->text();
    }
    accept();
}

void TTemplateForm::done(int result) {
    // OK and Cancel both end here, so each stores the placement.
    savePlacement();
    QDialog::done(result);
}

void TTemplateForm::restorePlacement() {
    tiberlan::platform::Registry reg;
    if (!reg.openKey(QString::fromLatin1(kPlacementKey), false)) return;
    const auto l = reg.readInteger(QStringLiteral("Left")), t = reg.readInteger(QStringLiteral("Top"));
    const auto w = reg.readInteger(QStringLiteral("Width")), h = reg.readInteger(QStringLiteral("Height"));
    // All four values must be present, the width above 100 and the height above 50; the height is
    // capped at the dialog's maximum of 400, so a stored 500 by 600 comes back as 500 by 400.
    if (l && t && w && h && *w > 100 && *h > 50) setGeometry(*l, *t, *w, std::min(*h, 400));
}

void TTemplateForm::savePlacement() {
    tiberlan::platform::Registry reg;
    if (!reg.openKey(QString::fromLatin1(kPlacementKey), true)) return;
    // geometry excludes the window frame, matching setGeometry in restorePlacement, so the window
    // reopens at the same size.
    const QRect g = geometry();
    reg.writeInteger(QStringLiteral("Left"), g.x());
    reg.writeInteger(QStringLiteral("Top"), g.y());
    reg.writeInteger(QStringLiteral("Width"), g.width());
    reg.writeInteger(QStringLiteral("Height"), g.height());
}
