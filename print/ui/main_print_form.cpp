/*
 * Shows the template editing dialog: a list of the six report kinds, a button that opens the
 * chosen kind's built-in definition in the designer, and one that opens the template assignment
 * window and then writes the assignments to the settings. Before the designer opens, the
 * definition is given design-time data: switch datasets, row counts for tables, and sample values
 * chosen from each variable's name, so the preview shows filled sections. The definition is copied
 * before designing and put back afterwards. The design and assignment steps are function members
 * that the constructor sets and that can be replaced.
 */
#include "ui/main_print_form.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/Designer.h"
#include "engine/Report.h"
#include "exchange/report_print_module.h"
#include "lang/lang_text.h"
#include "reports/content/chrom_content.h"
#include "reports/data_module1.h"
#include "reports/grad/grad_report.h"
#include "reports/switches.h"
#include "ui/template_form.h"
#include "ui/template_kinds.h"

namespace {

// Each caption holds Russian, CR LF, then English, as the template kinds' texts do.
const char* const kCaption = "Редактирование шаблонов отчетов\r\nReport template editing";
const char* const kEdit = "Редактировать шаблон\r\nEdit template";
const char* const kAssign = "Назначить шаблоны\r\nAssign templates";
const char* const kChoose = "Выбор шаблона для редактирования\r\nChoose a template to edit";

// Maps a tree row to its definition in template-kind order, 0 CommonReport through 5 PacketReport.
// It is null without a data module or for an index outside 0..5, so the caller tests it before
// use.
tiberlan::engine::Report* definitionOf(int kind) {
    if (!DataModule1) return nullptr;
    const LazyReport* owners[] = {
        &DataModule1->CommonReport, &DataModule1->NoiseReport, &DataModule1->StaticReport,
        &DataModule1->RTLReport,    &DataModule1->GRAD1Report, &DataModule1->PacketReport};
    return kind >= 0 && kind < 6 ? owners[kind]->get() : nullptr;
}

// Switch datasets start at one row, so the editor's preview shows every section of the
// definition; a job switches sections off only from its own data.
void registerDesignTimeSwitches(int kind, tiberlan::engine::Report& report) {
    using namespace tiberlan::reports;
    auto apply = [&report](std::span<const SwitchDef> defs) { SwitchModule(defs).apply(report); };
    // Kind 0 takes three switch sets, noise and statistics share one, and retention time lock has
    // its own; calibration and packets register none.
    switch (kind) {
        case 0:
            apply(reportVisiblesDefs());
            apply(methodReportVisiblesDefs());
            apply(methodReportVisibles2Defs());
            break;
        case 1:
        case 2: apply(noiseReportVisiblesDefs()); break;
        case 3: apply(rtlVisiblesDefs()); break;
        default: break;
    }
}

// Table rows of the editor's preview, for the tables the report module does not count itself.
int designRows(const QString& dataset) {
    // Built once on the first call; a dataset name must match a key exactly.
    static const QHash<QString, int> rows = {
        {QStringLiteral("Градуировка прибора_GradDataSet"), 5},
        {QStringLiteral("Пакет методик_PacketDataSet"), 5},
        {QStringLiteral("Калибровка совместимости_RTLDataset"), 5},
        {QStringLiteral("Шум-ПГХ-Компоненты_NoisePGHCompDataSet"), 3},
        {QStringLiteral("Статистика_StaticDataset"), 5},
        {QStringLiteral("Колонки Исходников СКО_SKOColumn1"), 4},
        {QStringLiteral("Строки результата СКО_SKORow"), 3},
        {QStringLiteral("Колонки Результатов СКО_SCOColumn2"), 3},
        {QStringLiteral("MethCompDataSet"), 3},
        {QStringLiteral("Группы метода"), 2},
        {QStringLiteral("Таблица программирования температуры 1_TempProgrDataSet1"), 3},
        {QStringLiteral("Таблица программирования температуры 2_TempProgrDataSet2"), 3},
        {QStringLiteral("Изобары давления колонки 1_PressProgrColumn1DataSet"), 3},
        {QStringLiteral("Изобары давления колонки 2_PressProgrColumn2DataSet"), 3},
        {QStringLiteral("Детектора метода_MethDetectorDataset"), 2},
        {QStringLiteral("События интегрирования_IntegerEventDataset"), 3},
        {QStringLiteral("События инверсии_InverseEventDataSet"), 2},
        {QStringLiteral("Клапан Динса-Переключения"), 3},
        {QStringLiteral("GradCompPointDataset"), 3},
        {QStringLiteral("GradGroupPointDataset"), 3},
        {QStringLiteral("Коэффициенты дополнительного расчета_AddCalcCoefsDataset"), 3},
        {QStringLiteral("Хроматограммы усреднения-список"), 3},
        {QStringLiteral("(ПГХ)недектир.компоненты_NotDetectCompsDataSet"), 2},
    };
    // Any dataset not listed gets a single row.
    return rows.value(dataset, 1);
}

// A sample that reads like what a job prints there, by the kind the variable's name tells
// (the program's names carry their type: sz texts, b/i/w flags and counts, d numbers, dt times).
tiberlan::engine::Value designSample(const QString& name, int row, int column) {
    using tiberlan::engine::Value;
    // Every language index other than 2 gives Russian samples.
    const bool russian = LangIndex != 2;
    auto text = [russian](const char* ru, const char* en, int n) {
        return Value(QString::fromUtf8(russian ? ru : en) + QLatin1Char(' ') + QString::number(n));
    };
    // True only when the name starts with the prefix and the next character is upper case, so
    // "bTypeGCO" matches "b" but "base" does not.
    auto prefixed = [&name](const char* p) {
        const QString pre = QString::fromLatin1(p);
        return name.startsWith(pre) && name.size() > pre.size() && name[pre.size()].isUpper();
    };
    // The tests run in order and the first match wins: "dNumber" is a row counter rather than a
    // decimal, and "bTypeName" is text rather than a flag.
    if (name.contains(QLatin1String("Header")) || name.endsWith(QLatin1String("Title")))
        return text("Столбец", "Column", column + 1);
    if (name == QLatin1String("Line") || name.endsWith(QLatin1String("Number")))
        return Value(static_cast<int64_t>(row + 1));
    if (name == QLatin1String("PrintTime")) return Value(QStringLiteral("09:30:00"));
    if (prefixed("sz") || name.endsWith(QLatin1String("Name")) ||
        name.endsWith(QLatin1String("String")) || name.endsWith(QLatin1String("Comment"))) {
        // Names containing Comp read as component names numbered by row; other texts are numbered
        // the same way.
        if (name.contains(QLatin1String("Comp"))) return text("Компонент", "Component", row + 1);
        return text("Текст", "Text", row + 1);
    }
    // Rows step the day and columns the hour from 9:30, so row 1, column 2 is the next day at
    // 11:30.
    if (prefixed("dt"))
        return Value(QDateTime(QDate(2026, 1, 15).addDays(row), QTime(9 + column, 30)));
    // Flags and counts take the row number. Anything unmatched falls through to a decimal: row 0,
    // column 0 gives 12.345 and row 1, column 2 gives 2 × 12.345 + 3 = 27.69, rounded to three
    // decimals.
    if (prefixed("b") || prefixed("i") || prefixed("w") || prefixed("l"))
        return Value(static_cast<int64_t>(row + 1));
    // Concentrations, times, areas: a number with its decimals, different in every cell.
    return Value(std::round(((row + 1) * 12.345 + column * 1.5) * 1000) / 1000);
}

}  // namespace

// Builds the widgets, installs the default design and assignment steps and fills the list before
// fixing the size at 460 by 300.
TMainPrintForm::TMainPrintForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MainPrintForm"));
    // A fixed dialog with only a system menu, Tahoma 8 pt.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    SpeedButton1 = new QPushButton(LangText(kEdit));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(LangText(kAssign));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    Label1 = new QLabel(QStringLiteral("версия"));
    Label1->setObjectName(QStringLiteral("Label1"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    GroupBox1 = new QGroupBox(LangText(kChoose));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setRootIsDecorated(false);
    auto* box = new QVBoxLayout(GroupBox1);
    box->addWidget(TreeView1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch(1);
    buttons->addWidget(Label1);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    // Opens the engine's designer over whichever window is active when it is called.
    design = [](tiberlan::engine::Report& r, const tiberlan::engine::DesignOptions& o) {
        tiberlan::engine::designReport(r, o, QApplication::activeWindow());
    };
    assignTemplates = [](QWidget* parent) {
        // Without the print module there are no choices to edit, and no window opens.
        if (!ReportPrintModule) return;
        TTemplateForm form(ReportPrintModule->Templates, parent);
        form.exec();
    };
    connect(SpeedButton1, &QPushButton::clicked, this, &TMainPrintForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TMainPrintForm::SpeedButton2Click);
    // A double-click on a kind does what the edit button does.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    setFixedSize(QSize(460, 300));
}

void TMainPrintForm::FormCreate() {
    setWindowTitle(LangText(kCaption));
    // One top-level item per template kind, in kTemplateKinds order; an item's row is the kind
    // passed to definitionOf.
    for (const auto& k : tiberlan::ui::kTemplateKinds)
        new QTreeWidgetItem(TreeView1, {LangText(k.text)});
    TreeView1->expandAll();
    // The first kind starts selected, so the edit button works without a click first.
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    Label1->setText(versionText());
}

void TMainPrintForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centres the dialog on the available area of its screen each time it is shown.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    TreeView1->setFocus();
}

QString TMainPrintForm::versionText() {
    QStringList parts = QApplication::applicationVersion().split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 4; ++i) numbers << QString::number(parts.value(i).toUInt());
    return QStringLiteral("v") + numbers.join(QLatin1Char('.'));
}

QString TMainPrintForm::templateFolder() {
    const QString exe = QApplication::applicationDirPath();
    // Only the program folder's own writability decides; files inside it are not checked.
    if (QFileInfo(exe).isWritable()) return exe;
    // Installed programs live in folders a user cannot write to: templates go to the user's
    // data folder then.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Creates the data folder when it does not exist yet, so the designer can save there.
    QDir().mkpath(data);
    return data;
}

void TMainPrintForm::SpeedButton1Click() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Only a selected top-level item counts; with nothing selected the button does nothing.
    if (!item || item->parent() || !item->isSelected()) return;
    const int kind = TreeView1->indexOfTopLevelItem(item);
    tiberlan::engine::Report* report = definitionOf(kind);
    if (!report) return;
    tiberlan::engine::DesignOptions o;
    o.openFolder = o.saveFolder = templateFolder();
    // Interface language 2 opens the designer in its language 2, and every other one in language
    // 1.
    o.language = LangIndex == 2 ? 2 : 1;
    if (DataModule1) DataModule1->DesignMode = true;  // datasets serve design-time data
    // Only kind 0 registers the report module's own design-time datasets.
    if (kind == 0) tiberlan::reports::RegisterDesignTimeDatasets(*report);
    registerDesignTimeSwitches(kind, *report);
    if (kind == 4) {
        // The calibration's coded fields read as a job prints them (their first codes).
        const int lang = LangIndex;
        // Gives the calibration's three coded fields the texts of their first codes (0 for the
        // concentration caption, 1 for both types); a type without a text leaves its field
        // unchanged.
        report->setText(QStringLiteral("bGrad_Size"), tiberlan::reports::GradConcentrationCaption(0, lang));
        if (const auto gco = tiberlan::reports::GradTypeGCOText(1, lang))
            report->setText(QStringLiteral("bTypeGCO"), *gco);
        if (const auto gas = tiberlan::reports::GradTypeGasGCOText(1, lang))
            report->setText(QStringLiteral("bTypeGasGCO"), *gas);
    }
    // Every other dataset the definition binds, and samples in the rows of its tables.
    tiberlan::engine::DesignSamples samples;
    // The row counts and cell samples above fill the tables of the remaining datasets.
    samples.rowsOf = designRows;
    samples.value = designSample;
    tiberlan::engine::registerDesignSamples(*report, samples);
    // The designer edits a copy: whatever happens there (discard, a new or another report),
    // the built-in definition is the same the next time it is opened.
    auto original = std::make_unique<tiberlan::engine::Definition>(report->definition());
    design(*report, o);
    report->setDefinition(std::move(original));
}

void TMainPrintForm::SpeedButton2Click() {
    // On Cancel the assignment window leaves the choices unchanged, so the same values are written
    // back.
    assignTemplates(this);
    if (ReportPrintModule) ReportPrintModule->WriteInfoToReg();
}

namespace tiberlan::ui {

void RunTemplateEditor() {
    TMainPrintForm form;
    form.exec();
}

}  // namespace tiberlan::ui
