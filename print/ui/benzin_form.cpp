/*
 * Builds the gasoline protocol settings dialog from four tab pages of line edits, date rows with
 * check boxes and one multi-line accreditation box. Each control gets an object name, and
 * settings() and setSettings() later find it through findChild by walking kBenzinTextFields and
 * kBenzinDateFields, so a field is saved and restored only when those names match. The constructor
 * restores the stored values and loads the report definition. store() saves at most once per form:
 * done() with Accepted saves, a rejected dialog only marks the values as stored, and closeEvent
 * and the destructor save whatever is still unsaved.
 */
#include "ui/benzin_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "engine/Report.h"
#include "exchange/com_str.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"
#include "reports/export.h"
#include "ui/benzin_report.h"

namespace tiberlan::ui {

namespace {

// Labels hold the Russian and the English text separated by "\r\n" and are passed to LangText
// unchanged.
QString tr2(const char* bilingual) {
    return LangText(bilingual);
}

// A page whose rows are added top to bottom; groups nest their own rows.
class PageBuilder {
  public:
    // The layout is installed on the page itself, which is why p[3]->layout() in the constructor
    // returns this same QVBoxLayout.
    explicit PageBuilder(QWidget* page) : layout_(new QVBoxLayout(page)) {}
    QFormLayout* group(const char* title) {
        auto* box = new QGroupBox(tr2(title));
        auto* form = new QFormLayout(box);
        layout_->addWidget(box);
        return form;
    }
    // Zero margins keep these rows flush with the page edges, while the rows of group() sit inside
    // a titled frame.
    QFormLayout* plain() {
        auto* w = new QWidget;
        auto* form = new QFormLayout(w);
        form->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(w);
        return form;
    }
    // The stretch must be added after the last row, because anything added later would appear
    // below the empty space.
    void finish() { layout_->addStretch(1); }

  private:
    QVBoxLayout* layout_;
};

void addEdit(QFormLayout* form, const char* name, const char* label) {
    auto* e = new QLineEdit;
    // The object name is the key used by settings() and setSettings(); an edit whose name is
    // missing from kBenzinTextFields is shown but never saved or restored.
    e->setObjectName(QString::fromLatin1(name));
    form->addRow(tr2(label), e);
}

// A date with its check box: the box says whether the date was set.
void addDate(QFormLayout* form, const char* name, const char* label) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* check = new QCheckBox;
    // settings() and setSettings() look for the box under the date's name plus "Check"; if either
    // widget is missing, that date is skipped in both directions.
    check->setObjectName(QString::fromLatin1(name) + QStringLiteral("Check"));
    auto* d = new QDateEdit;
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    QObject::connect(check, &QCheckBox::toggled, d, &QWidget::setEnabled);
    // The date starts disabled to match the unchecked box; when setSettings() later checks the
    // box, toggled enables it.
    d->setEnabled(false);
    h->addWidget(check);
    h->addWidget(d, 1);
    form->addRow(tr2(label), row);
}

}  // namespace

TBenzinForm::TBenzinForm(QWidget* parent)
    : QDialog(parent), report_(std::make_unique<engine::Report>()) {
    setObjectName(QStringLiteral("BenzinForm"));
    setWindowTitle(tr2("Протокол анализа бензина: настройки\r\nGasoline analysis protocol: settings"));
    pages_ = new QTabWidget;
    QWidget* p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = new QWidget;
        pages_->addTab(p[i], tr2("Страница \r\nPage ") + QString::number(i + 1));
    }

    PageBuilder one(p[0]);
    QFormLayout* f = one.plain();
    addEdit(f, "OrgName",
            "Наименование организации(предприятия), лаборатории\r\nOrganisation (enterprise), "
            "laboratory");
    addEdit(f, "LabName", "Наименование лаборатории\r\nLaboratory");
    f = one.group("Аккредитация лаборатории\r\nAccreditation of the laboratory");
    accreditation_ = new QPlainTextEdit;
    accreditation_->setObjectName(QStringLiteral("Accreditation"));
    accreditation_->setFixedHeight(60);
    f->addRow(accreditation_);
    addEdit(f, "AccreditationAttestat", "Аттестат №\r\nCertificate No.");
    addDate(f, "AccreditationDate", "От\r\nOf");
    f = one.plain();
    addEdit(f, "AdressTelefon",
            "Адрес организации(предприятия), телефон\r\nAddress of the organisation, telephone");
    f = one.group("Утверждено\r\nApproved");
    addEdit(f, "DirectorPost", "Должность руководителя\r\nPosition of the head");
    addDate(f, "DirectorDate", "Дата\r\nDate");
    addEdit(f, "DirectorName", "Расшифровка подписи\r\nName of the signatory");
    one.finish();

    PageBuilder two(p[1]);
    f = two.group("Протокол\r\nProtocol");
    addEdit(f, "ProtocolNumber", "№ протокола\r\nProtocol No.");
    addDate(f, "ProtocolDate", "От\r\nOf");
    addEdit(f, "ProtocolStr", "Страниц\r\nPages");
    addEdit(f, "ProtocolEkz", "Экземпляров\r\nCopies");
    f = two.group("Испытания провел\r\nTested by");
    addEdit(f, "IspPost", "Должность\r\nPosition");
    addEdit(f, "IspName", "Фамилия, И.О.\r\nName");
    f = two.group("Проверил\r\nChecked by");
    addEdit(f, "CheckPost", "Должность\r\nPosition");
    addEdit(f, "CheckName", "Фамилия, И.О.\r\nName");
    two.finish();

    PageBuilder three(p[2]);
    f = three.plain();
    addEdit(f, "ProductName", "Наименование продукции\r\nProduct");
    addEdit(f, "ProductND",
            "Наименование НД, устанавливающего требования к продукции\r\nStandard for the "
            "product");
    addEdit(f, "ProbeAct", "Акт отбора проб\r\nSampling report");
    addEdit(f, "ProbeND", "Наименование НД по отбору проб\r\nSampling standard");
    addEdit(f, "OrganProbe",
            "Наименование органа, производящего отбор проб на испытания\r\nBody that took the "
            "samples");
    addEdit(f, "MethodND",
            "Наименование НД, устанавливающего метод испытаний\r\nStandard of the test method");
    addDate(f, "ProbeDate", "Дата доставки пробы на испытания\r\nDate the sample was delivered");
    addDate(f, "AnalysDate", "Дата проведения анализа\r\nDate of the analysis");
    three.finish();

    PageBuilder four(p[3]);
    auto* equipment = new QGroupBox(
        tr2("Испытательное оборудование и средства измерения, применяемые при проведении "
            "испытания\r\nTest equipment and measuring instruments used"));
    auto* ev = new QVBoxLayout(equipment);
    for (const auto& [prefix, title] :
         {std::pair{"Chrom", "Хроматограф\r\nChromatograph"},
          std::pair{"Reg", "Система регистрации и обработки данных\r\nData acquisition and "
                           "processing system"}}) {
        auto* box = new QGroupBox(tr2(title));
        auto* form = new QFormLayout(box);
        // With the prefixes "Chrom" and "Reg" this yields fields such as "ChromNumber",
        // "ChromDate" and "RegPrim"; the temporary QByteArray lives until addEdit has copied the
        // name.
        const QByteArray n = QByteArray(prefix);
        addEdit(form, (n + "Number").constData(),
                "Учетный(заводской номер)\r\nInventory (serial) number");
        addDate(form, (n + "Date").constData(),
                "Дата проведения поверки(аттестации)\r\n"
                "Date of verification (certification)");
        addEdit(form, (n + "Prim").constData(), "Примечание\r\nNote");
        ev->addWidget(box);
    }
    // This is the layout PageBuilder four created, and adding the box before four.finish() keeps
    // it above the stretch.
    static_cast<QVBoxLayout*>(p[3]->layout())->addWidget(equipment);
    four.finish();

    auto* buttons = new QDialogButtonBox;
    QPushButton* print = buttons->addButton(tr2("Печать\r\nPrint"), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("PrintButton"));
    QPushButton* cancel =
        buttons->addButton(tr2("Отмена\r\nCancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pages_);
    main->addWidget(buttons);

    // This has to run after every control exists, since setSettings() finds them by name; a name
    // not yet created would be silently skipped.
    setSettings(TBenzinSettings::load());
    QString error;
    // A report that fails to load is only logged, and the form still opens.
    if (!LoadBenzinReport(*report_, &error))
        qWarning("BenzinReport: %s", qPrintable(error));
}

// Covers a form destroyed without done() or closeEvent having stored; stored_ keeps this from
// saving a second time.
TBenzinForm::~TBenzinForm() {
    store();
}

TBenzinSettings TBenzinForm::settings() const {
    TBenzinSettings s;
    for (const char* name : kBenzinTextFields)
        if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(name)))
            s.texts[QString::fromLatin1(name)] = e->text();
    const QString lines = accreditation_->toPlainText();
    // Splitting an empty string would give one empty line, so empty text becomes an empty list
    // instead.
    s.accreditation = lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
    for (const char* name : kBenzinDateFields) {
        const QString n = QString::fromLatin1(name);
        auto* d = findChild<QDateEdit*>(n);
        auto* c = findChild<QCheckBox*>(n + QStringLiteral("Check"));
        // The date is recorded even when its box is unchecked, so the value survives; the checked
        // flag says whether it was set.
        if (d && c) s.dates[n] = BenzinDate{d->date(), c->isChecked()};
    }
    return s;
}

void TBenzinForm::setSettings(const TBenzinSettings& s) {
    for (const char* name : kBenzinTextFields)
        if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(name))) e->setText(s.text(name));
    // Joining with '\n' mirrors the split in settings(), so a restored list comes back with the
    // same lines.
    accreditation_->setPlainText(s.accreditation.join(QLatin1Char('\n')));
    for (const char* name : kBenzinDateFields) {
        const QString n = QString::fromLatin1(name);
        const BenzinDate bd = s.date(name);
        if (auto* d = findChild<QDateEdit*>(n)) d->setDate(bd.date);
        if (auto* c = findChild<QCheckBox*>(n + QStringLiteral("Check"))) c->setChecked(bd.checked);
    }
}

void TBenzinForm::ShowBenzinProtolReport(TDataModule1& dm, const TComStrEncode& job) {
    // The values are read from the controls at print time, so edits made in the dialog are what
    // gets printed.
    SetBenzinReportVariables(*report_, settings(), dm.BenzinResult);
    OutputBenzinReport(dm, *report_, job);
}

void TBenzinForm::store() {
    if (stored_) return;
    stored_ = true;
    // A failed save is only logged; closing and printing go on.
    if (!settings().save())
        qWarning("BenzinForm: the protocol settings could not be stored");
}

void TBenzinForm::closeEvent(QCloseEvent* e) {
    store();
    // After a rejected dialog, done() has already set stored_, so closing the window saves
    // nothing.
    QDialog::closeEvent(e);
}

void TBenzinForm::done(int result) {
    // "Отмена" keeps what was stored before; "Печать" stores the texts it prints.
    if (result == QDialog::Accepted) store();
    else stored_ = true;
    QDialog::done(result);
}

void ShowBenzinProtocol(TDataModule1& dm, const TComStrEncode& job) {
    try {
        TBenzinForm form;
        // Without an interactive user exec() is skipped and the protocol prints straight away with
        // the restored values; a cancelled dialog returns here, and the destructor's store() does
        // nothing because done() already set stored_.
        if (platform::interactive() && form.exec() != QDialog::Accepted) return;
        form.ShowBenzinProtolReport(dm, job);
        // On the accepted path done() has already saved, so this save happens only on the
        // non-interactive path, through this call or failing that the destructor.
        form.close();
    } catch (const std::exception&) {
        // Any std::exception from building the form, from the dialog or from printing ends up
        // here; the form is destroyed during unwinding.
        reports::HandlePrintException();
    }
}

}  // namespace tiberlan::ui
