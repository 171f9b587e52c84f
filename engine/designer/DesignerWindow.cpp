/*
 * Implements the report designer's main window and the property table docked beside it. The window
 * keeps one PageView/PageScene tab for each page of the definition, plus docks for the data tree,
 * the outline and the properties. Edits go through the Document `doc_`, which keeps the undo
 * stack. Its changed signal rebuilds the tabs at once when the pages differ, then refreshes the
 * selection, data tree and outline one event-loop turn later. PropertyEditor shows the properties
 * of the selected objects of one kind and writes each edit back through `doc_->setProperty`.
 * `designReport` at the end runs the window in a local event loop until it is destroyed.
 */
#include "designer/DesignerWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "designer/Icons.h"
#include "designer/Texts.h"
#include "engine/Printing.h"
#include "engine/Preview.h"
#include "engine/Properties.h"
#include "engine/Report.h"
#include "expr/Expression.h"

namespace tiberlan::engine::designer {

namespace {

// Zoom levels in percent, in ascending order. stepZoom relies on that order to find the next level
// up or down, and setZoom relies on it to place extra levels in the zoom box.
constexpr int kZoomLevels[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// Clipboard format for designer fragments. copySelection stores Document::copy bytes under it, and
// pasteClipboard ignores clipboard content that lacks it, such as plain text.
const char* const kClipboardMime = "application/x-tiberlan-report-fragment";


// The width bands have on a page.
double contentWidth(const Page* p) {
    // The floor of 40 keeps a positive width for placing objects when margins exceed the paper.
    // For example, a page width of 210 with margins 100 and 120 gives -10, which is raised to 40.
    return std::max(40.0, p->pageWidth() - p->marginLeft - p->marginRight);
}

// Every band of the definition, by name (for cells of vertical bands).
QStringList bandNames(const Definition& d) {
    // Only named bands are listed, so an unnamed band cannot be chosen as a BandRef value.
    QStringList out;
    for (Object* o : d.allObjects())
        if (o->kind() == ObjectKind::Band && !o->name.isEmpty()) out << o->name;
    return out;
}

// Starts at page 1: index 0 is the data page (the "DataPage" tab), which is never offered as a
// page reference.
QStringList pageNames(const Definition& d) {
    QStringList out;
    for (int i = 1; i < d.pageCount(); ++i) out << d.page(i)->name;
    return out;
}

// The data tree: dragging an item carries its text, "[Name]" for a variable.
class DataTree : public QTreeWidget {
  protected:
    // Each item's UserRole data is the text refreshDataTree stored for dragging. Several dragged
    // items are concatenated with no separator, for example "[A][B]".
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        auto* m = new QMimeData;
        QStringList texts;
        for (QTreeWidgetItem* it : items) texts << it->data(0, Qt::UserRole).toString();
        m->setText(texts.join(QString()));
        return m;
    }
};

}  // namespace

// ---------------------------------------------------------------- property editor

PropertyEditor::PropertyEditor(QWidget* parent) : QTableWidget(parent) {
    // Column 0 holds property captions and column 1 holds one editor widget per row. Item
    // selection and item editing are off, so all changes go through those widgets and commit.
    setColumnCount(2);
    setHorizontalHeaderLabels({text("Property"), text("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
}

// Matches the file key stored in UserRole on the caption item by setSelection, not the translated
// caption. Returns -1 when no row has that key.
int PropertyEditor::rowOf(const QString& key) const {
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->data(Qt::UserRole).toString() == key) return r;
    return -1;
}

// Writes one property to every object in `objects_` through the document. On failure the status
// bar gets the message, and `lastError_` keeps the raw error until the next successful commit.
bool PropertyEditor::commit(const QString& key, const QString& value) {
    if (!doc_) return false;
    QString error;
    if (!doc_->setProperty(objects_, key, value, &error)) {
        lastError_ = error;
        emit message(text("BadValue") + QStringLiteral(": ") + messageText(error));
        // The widgets show the value the object really has.
        QTimer::singleShot(0, this, [this] {
            values_.clear();
            auto objects = objects_;
            objects_.clear();
            setSelection(doc_, objects);
        });
        return false;
    }
    lastError_.clear();
    return true;
}

// Builds the value editor for one property row. Each editor writes through commit with the
// property's file key. Editors capture the value they were built with, which setSelection replaces
// whenever the value changes.
QWidget* PropertyEditor::editorFor(const PropertyDecl& d, const QString& value) {
    const QString key = d.key();
    Definition& def = doc_->definition();
    // Lengths are shown converted by lengthForDisplay and must be converted back by
    // lengthFromDisplay before writing.
    const bool isLength = d.type == PropertyType::Length || d.type == PropertyType::SignedLength;
    // `shown` is the text put in the field and `original` is the stored text; they differ only for
    // converted displays such as lengths and multiline text.
    auto lineEdit = [this, key, isLength](const QString& shown, const QString& original) {
        auto* e = new QLineEdit(shown);
        e->setFrame(false);
        e->setCursorPosition(0);
        connect(e, &QLineEdit::editingFinished, this, [this, e, key, shown, original, isLength] {
            // Only a real edit is written: a length shown rounded to mm stays exact otherwise.
            if (e->text() == shown) return;
            if (isLength) {
                commit(key, lengthFromDisplay(e->text()));
                return;
            }
            // An emptied field whose display was the stored text writes that stored text back, so
            // clearing such a field does not empty the property. Fields with a converted display
            // write the empty text.
            commit(key, e->text().isEmpty() && shown == original ? original : e->text());
        });
        return e;
    };
    // Picking from the list commits at once. Text typed into an editable combo is committed when
    // editing ends, and only if it differs from the value the editor was built with.
    auto combo = [this, key](const QStringList& items, const QString& current, bool editable) {
        auto* c = new QComboBox;
        c->setEditable(editable);
        c->addItems(items);
        c->setCurrentText(current);
        connect(c, &QComboBox::textActivated, this, [this, key](const QString& t) { commit(key, t); });
        if (editable)
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, key, c, current] {
                if (c->currentText() != current) commit(key, c->currentText());
            });
        return c;
    };
    // A choice of named values: the list shows names, the file gets the value behind the name.
    auto named = [this, key](const std::vector<std::pair<QString, QString>>& items,
                             const QString& current) {
        auto* c = new QComboBox;
        for (const auto& [fileValue, caption] : items) c->addItem(caption, fileValue);
        int at = c->findData(current);
        if (at < 0) {
            c->addItem(current, current);  // a value the list does not name stays shown as is
            at = c->count() - 1;
        }
        c->setCurrentIndex(at);
        // The index's item data is the file value, not the caption shown, so translated captions
        // never reach the file. Re-picking the current entry writes nothing.
        connect(c, &QComboBox::activated, this, [this, key, c, current](int i) {
            const QString v = c->itemData(i).toString();
            if (v != current) commit(key, v);
        });
        return c;
    };
    // Read-only properties get a disabled label with the value's caption and no commit path.
    if (!d.editable) {
        auto* l = new QLabel(valueCaption(d.type, value));
        l->setEnabled(false);
        return l;
    }
    switch (d.type) {
        case PropertyType::Bool: {
            auto* c = new QCheckBox;
            // Only the exact text "true" checks the box; any other stored text shows unchecked,
            // and the first toggle writes "true" or "false".
            c->setChecked(value == QLatin1String("true"));
            connect(c, &QCheckBox::toggled, this, [this, key](bool on) {
                commit(key, on ? QStringLiteral("true") : QStringLiteral("false"));
            });
            return c;
        }
        case PropertyType::Enum: {
            std::vector<std::pair<QString, QString>> items;
            // Each file value is paired with its translated caption for the named list.
            for (const QString& v : d.choices) items.emplace_back(v, enumCaption(v));
            return named(items, value);
        }
        case PropertyType::Integer:
            // paperCode is the one Integer property shown as a list of paper names. The codes go
            // into the file as decimal text; a code not in paperChoices is kept as an extra entry.
            if (key == QLatin1String("paperCode")) {
                std::vector<std::pair<QString, QString>> items;
                for (const auto& [code, name] : paperChoices())
                    items.emplace_back(QString::number(code), name);
                return named(items, value);
            }
            return lineEdit(value, value);
        case PropertyType::FontFamily: {
            // Editable, so a family missing on this machine still shows as its stored text; only
            // activation commits.
            auto* c = new QFontComboBox;
            c->setEditable(true);
            c->setCurrentText(value);
            connect(c, &QComboBox::textActivated, this, [this, key](const QString& t) { commit(key, t); });
            return c;
        }
        case PropertyType::Dataset:
            // The leading empty entry lets a band's dataset binding be cleared. The names include
            // datasets registered at design time.
            return combo(QStringList{QString()} + doc_->report().datasetNames(), value, true);
        case PropertyType::PageRef:
            // No empty entry here, unlike datasets and bands, though the combo stays editable.
            return combo(pageNames(def), value, true);
        case PropertyType::BandRef:
            return combo(QStringList{QString()} + bandNames(def), value, true);
        case PropertyType::StyleRef: {
            QStringList styles{QString()};
            for (const Style& s : def.styles) styles << s.name;
            return combo(styles, value, true);
        }
        case PropertyType::Format:
            // The current value is listed first, then sample formats of the number, datetime and
            // general kinds.
            return combo({value, QStringLiteral("none"), QStringLiteral("number:0.00"),
                          QStringLiteral("number:#0.###"), QStringLiteral("number:0.00E+00"),
                          QStringLiteral("datetime:dd.mm.yyyy"),
                          QStringLiteral("datetime:dd.mm.yyyy hh:nn:ss"),
                          QStringLiteral("general:8/5")},
                         value, true);
        case PropertyType::Color: {
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(2);
            auto* swatch = new QLabel;
            swatch->setFixedSize(16, 14);
            // A value of nine characters keeps its last six behind '#' for the swatch, so one
            // ending in "336699" is painted #336699. "none" gets only a border, and any other
            // value is passed to the stylesheet as written.
            swatch->setStyleSheet(value == QLatin1String("none")
                                      ? QStringLiteral("border:1px solid gray")
                                      : QStringLiteral("border:1px solid gray; background:%1")
                                            .arg(value.size() == 9 ? QLatin1Char('#') + value.right(6) : value));
            h->addWidget(swatch);
            // The colour's name where it has one; a typed name (either language) or
            // #rrggbb is written as the file's text.
            const QString shown = colorCaption(value);
            auto* e = new QLineEdit(shown);
            e->setFrame(false);
            e->setCursorPosition(0);  // a narrow column shows the name's beginning
            e->setObjectName(QStringLiteral("colorText"));
            connect(e, &QLineEdit::editingFinished, this, [this, e, key, shown] {
                if (e->text() != shown) commit(key, colorFromDisplay(e->text()));
            });
            h->addWidget(e, 1);
            auto* pick = new QToolButton;
            pick->setText(QStringLiteral("…"));
            pick->setToolTip(text("Choose"));
            connect(pick, &QToolButton::clicked, this, [this, key, value] {
                // The dialog starts at white for "none", otherwise at the last six characters of
                // the value read as #rrggbb. A cancelled dialog returns an invalid colour and
                // nothing is written.
                const QColor c = QColorDialog::getColor(
                    value == QLatin1String("none") ? QColor(Qt::white) : QColor(value.right(6).prepend(QLatin1Char('#'))),
                    this, text("Choose"));
                // QColor::name gives "#rrggbb", which is the form written to the file.
                if (c.isValid()) commit(key, c.name());
            });
            auto* none = new QToolButton;
            none->setText(QStringLiteral("∅"));
            none->setToolTip(text("NoColor"));
            // Writes "none" directly, bypassing colorFromDisplay.
            connect(none, &QToolButton::clicked, this, [this, key] { commit(key, QStringLiteral("none")); });
            h->addWidget(pick);
            h->addWidget(none);
            return w;
        }
        case PropertyType::FrameSides: {
            // `lines` becomes the bitmask of framed sides; an unparsable value leaves it 0 and all
            // four buttons unchecked.
            uint8_t lines = 0;
            parseFrameSides(value, &lines, nullptr);
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(1);
            const std::pair<const char*, uint8_t> sides[] = {
                {"L", Frame::Left}, {"T", Frame::Top}, {"R", Frame::Right}, {"B", Frame::Bottom}};
            for (const auto& [label, bit] : sides) {
                auto* b = new QToolButton;
                b->setText(QString::fromLatin1(label));
                b->setCheckable(true);
                b->setChecked(lines & bit);
                b->setObjectName(QStringLiteral("frame") + QString::fromLatin1(label));
                const uint8_t flag = bit;
                // Each toggle starts from the mask captured when the editor was built. For
                // example, with Left and Top set, switching R on writes Left|Top|Right. After the
                // commit the row is rebuilt with the new mask, on success through
                // Document::changed and on failure through commit's deferred rebuild.
                connect(b, &QToolButton::toggled, this, [this, key, lines, flag](bool on) {
                    commit(key, frameSidesText(on ? (lines | flag) : (lines & ~flag)));
                });
                h->addWidget(b);
            }
            h->addStretch(1);
            return w;
        }
        case PropertyType::Length:
        case PropertyType::SignedLength:
            // The rounded display goes to the field, while the exact stored value stays available
            // so an untouched field writes nothing.
            return lineEdit(lengthForDisplay(value), value);
        case PropertyType::Expression: {
            auto* e = lineEdit(value, value);
            // Validates on every keystroke; empty text counts as valid. It only colours the field
            // and reports in the status bar, and writing still happens when editing finishes.
            connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
                QString error;
                const bool ok = t.trimmed().isEmpty() || expr::parse(t, &error);
                e->setStyleSheet(ok ? QString() : QStringLiteral("background:#ffe0e0"));
                emit message(ok ? text("ExpressionOk")
                                : text("ExpressionError") + QStringLiteral(": ") +
                                      messageText(error));
            });
            return e;
        }
        case PropertyType::MultilineText: {
            // Line breaks are shown as ¶ in a read-only single line; the text itself is changed
            // through the EditText action.
            auto* e = lineEdit(QString(value).replace(QLatin1Char('\n'), QStringLiteral("¶")), value);
            e->setReadOnly(true);
            e->setToolTip(text("EditText"));
            return e;
        }
        default:
            return lineEdit(value, value);
    }
}

void PropertyEditor::setSelection(Document* doc, const std::vector<Object*>& objects) {
    // The first object's kind decides which properties are shown. Selected objects of other kinds
    // are dropped and receive no edits.
    std::vector<Object*> chosen;
    // Properties of the first object's kind, applied to every selected object of that kind.
    for (Object* o : objects)
        if (chosen.empty() || o->kind() == chosen.front()->kind()) chosen.push_back(o);
    // The fast path applies when the same document and objects are shown again and the cached
    // values cover every declared property. After a failed commit, `values_` is empty, so this
    // check sends it to the full rebuild.
    if (doc == doc_ && chosen == objects_ && !chosen.empty() &&
        values_.size() == propertiesOf(chosen.front()->kind()).size()) {
        // The same selection after an edit: only the rows whose value changed get a new editor
        // (a thousand-object report answers at once, and the row being typed into stays).
        const auto& decls = propertiesOf(chosen.front()->kind());
        // Values are read from the first object only, although commits go to every object in
        // `objects_`.
        for (size_t i = 0; i < decls.size(); ++i) {
            const QString v = decls[i].get(*chosen.front());
            if (v == values_[i]) continue;
            values_[i] = v;
            // Replacing the cell widget deletes the old editor of that row only; unchanged rows
            // keep theirs.
            setCellWidget(static_cast<int>(i), 1, editorFor(decls[i], v));
        }
        return;
    }
    doc_ = doc;
    objects_ = std::move(chosen);
    values_.clear();
    setRowCount(0);
    // An empty selection or no document leaves an empty table.
    if (objects_.empty() || !doc_) return;
    const Object& first = *objects_.front();
    const auto& decls = propertiesOf(first.kind());
    setRowCount(static_cast<int>(decls.size()));
    int row = 0;
    for (const PropertyDecl& d : decls) {
        values_.push_back(d.get(first));
        auto* name = new QTableWidgetItem(propertyCaption(d.key()));
        name->setData(Qt::UserRole, d.key());
        // The whole name and the attribute as the file writes it (a long name is cut short).
        name->setToolTip(propertyCaption(d.key()) + QStringLiteral(" (") + d.key() + QLatin1Char(')'));
        name->setFlags(Qt::ItemIsEnabled);
        setItem(row, 0, name);
        setCellWidget(row, 1, editorFor(d, d.get(first)));
        ++row;
    }
    resizeColumnToContents(0);
    // Long Russian names leave the values room to be read.
    const int names = viewport()->width() * 45 / 100;
    if (names > 80 && columnWidth(0) > names) setColumnWidth(0, names);
}

// ---------------------------------------------------------------- window

DesignerWindow::DesignerWindow(Report& report, const DesignOptions& options, QWidget* parent)
    : QMainWindow(parent), report_(report), options_(options), doc_(report),
      fileName_(options.fileName) {
    // Language 1 is the Russian setting (the command line passes 1 for "ru" and 2 for "en"); only
    // it loads Qt's own base translations.
    setLanguage(options.language);
    // Qt's own dialogs (files, colours, printing) speak the designer's language too.
    if (language() == 1) {
        qtTexts_ = std::make_unique<QTranslator>();
        // A translation file that cannot be found drops the translator, so the destructor removes
        // only one that was installed.
        if (qtTexts_->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts_.get());
        else
            qtTexts_.reset();
    }
    // The preview and progress windows opened from here speak the designer's language; texts
    // the program supplies itself come first.
    previousUiTexts_ = setUiTextProvider({});
    // The known designer texts are the fallback for names the earlier provider leaves empty.
    setUiTextProvider([previous = previousUiTexts_](const QString& name) {
        if (previous)
            if (QString t = previous(name); !t.isEmpty()) return t;
        return knownText(name);
    });
    setObjectName(QStringLiteral("ReportDesigner"));
    resize(1200, 800);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("pageTabs"));
    setCentralWidget(tabs_);

    // The data tree is a drag source only: variables and datasets are dragged into memo texts and
    // never dropped back.
    dataTree_ = new DataTree;
    dataTree_->setObjectName(QStringLiteral("dataTree"));
    dataTree_->setHeaderHidden(true);
    dataTree_->setDragEnabled(true);
    dataTree_->setDragDropMode(QAbstractItemView::DragOnly);
    auto* dataDock = new QDockWidget(text("DataTree"), this);
    dataDock->setObjectName(QStringLiteral("dataDock"));
    dataDock->setWidget(dataTree_);
    addDockWidget(Qt::LeftDockWidgetArea, dataDock);

    outline_ = new QTreeWidget;
    outline_->setObjectName(QStringLiteral("outlineTree"));
    outline_->setHeaderHidden(true);
    // Several outline items can be chosen at once; outlineSelected maps them back to objects on
    // one page.
    outline_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* outlineDock = new QDockWidget(text("Outline"), this);
    outlineDock->setObjectName(QStringLiteral("outlineDock"));
    outlineDock->setWidget(outline_);
    addDockWidget(Qt::LeftDockWidgetArea, outlineDock);
    // Stacks the outline under the data tree in the left dock area.
    splitDockWidget(dataDock, outlineDock, Qt::Vertical);
    connect(outline_, &QTreeWidget::itemSelectionChanged, this, &DesignerWindow::outlineSelected);

    properties_ = new PropertyEditor;
    properties_->setObjectName(QStringLiteral("propertyEditor"));
    auto* propDock = new QDockWidget(text("Properties"), this);
    propDock->setObjectName(QStringLiteral("propertyDock"));
    propDock->setWidget(properties_);
    addDockWidget(Qt::RightDockWidgetArea, propDock);
    resizeDocks({dataDock, propDock}, {230, 330}, Qt::Horizontal);

    status_ = new QLabel(text("Ready"));
    status_->setObjectName(QStringLiteral("statusText"));
    statusBar()->addWidget(status_, 1);
    // Property editor messages (bad values, expression checks) replace the status text.
    connect(properties_, &PropertyEditor::message, status_, &QLabel::setText);

    buildActions();
    // The tabs are compared with the definition's pages pointer by pointer, index by index. A
    // mismatch, such as a page added, removed or undone, rebuilds the tabs synchronously so no
    // view keeps a page that is gone.
    connect(&doc_, &Document::changed, this, [this] {
        // A page added or taken away (undo): the tabs follow at once, before any view looks.
        bool samePages = tabs_->count() == doc_.definition().pageCount();
        for (int i = 0; samePages && i < tabs_->count(); ++i) {
            auto* v = qobject_cast<PageView*>(tabs_->widget(i));
            samePages = v && v->pageScene()->page() == doc_.definition().page(i);
        }
        if (!samePages) rebuildTabs();
        // The refreshes run one event-loop turn later, so a property editor whose commit caused
        // the change is not replaced while its own signal is still being handled.
        QTimer::singleShot(0, this, [this] {
            selectionChanged();
            refreshDataTree();
            refreshOutline();
        });
    });
    // Keeps the " *" in the title in step with the undo stack's clean state.
    connect(&doc_.undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    // Switching tabs shows the new page's selection, or the page itself, in the property table.
    connect(tabs_, &QTabWidget::currentChanged, this, &DesignerWindow::selectionChanged);
    // Initial build: tabs, data tree, outline and title. The data tree and outline fill only
    // because their cached states start out different.
    rebuildTabs();
    refreshDataTree();
    refreshOutline();
    updateTitle();
}

DesignerWindow::~DesignerWindow() {
    // Views and scenes refer to the document: they go first, with nobody told.
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count()) {
        QWidget* w = tabs_->widget(0);
        tabs_->removeTab(0);
        delete w;
    }
    // Restores the provider that was in effect before the window opened.
    setUiTextProvider(std::move(previousUiTexts_));
    if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
}

// Linear lookup by object name among the actions registered in `actions_`; it returns nullptr for
// a name that was never registered, and showContextMenu relies on these names.
QAction* DesignerWindow::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

void DesignerWindow::buildActions() {
    // One key serves both icon and caption lookup. Every action made here is registered in
    // `actions_` so action() can find it. `slot` may take the triggered flag, as Grid and Snap do.
    auto make = [this](const char* key, const QString& name, auto slot,
                       QKeySequence shortcut = QKeySequence()) {
        auto* a = new QAction(icon(QString::fromLatin1(key)), text(key), this);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, slot);
        actions_.push_back(a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(text("File"));
    QMenu* edit = menuBar()->addMenu(text("Edit"));
    QMenu* insert = menuBar()->addMenu(text("Insert"));
    QMenu* arrange = menuBar()->addMenu(text("Arrange"));
    QMenu* view = menuBar()->addMenu(text("View"));

    // Icons only on the toolbars (the names are tooltips), so every toolbar fits at 1200
    // pixels and no button moves when the undo caption changes.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(20, 20));
    QToolBar* main = addToolBar(text("File"));
    main->setObjectName(QStringLiteral("mainToolbar"));
    file->addAction(make("New", QStringLiteral("actionNew"), [this] { newReport(); },
                         QKeySequence::New));
    QAction* open = make("Open", QStringLiteral("actionOpen"), [this] { openDialog(); },
                         QKeySequence::Open);
    QAction* save = make("Save", QStringLiteral("actionSave"), [this] { this->save(false); },
                         QKeySequence::Save);
    file->addAction(open);
    file->addAction(save);
    file->addAction(make("SaveAs", QStringLiteral("actionSaveAs"), [this] { this->save(true); },
                         QKeySequence::SaveAs));
    // `recent_` must exist before fillRecent, which does nothing while it is null.
    recent_ = file->addMenu(text("Recent"));
    fillRecent();
    file->addSeparator();
    QAction* prev = make("Preview", QStringLiteral("actionPreview"), [this] { preview(true); },
                         QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addAction(prev);
    file->addSeparator();
    file->addAction(make("Close", QStringLiteral("actionClose"), [this] { close(); }));
    main->addAction(open);
    main->addAction(save);
    main->addAction(prev);
    main->addSeparator();

    // Undo and redo come from the undo stack, so their captions follow the command on top; they
    // are added to `actions_` by hand because `make` did not create them.
    QAction* undo = doc_.undoStack().createUndoAction(this, text("Undo"));
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setIcon(icon(QStringLiteral("Undo")));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = doc_.undoStack().createRedoAction(this, text("Redo"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    redo->setIcon(icon(QStringLiteral("Redo")));
    redo->setShortcut(QKeySequence::Redo);
    actions_.push_back(undo);
    actions_.push_back(redo);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    QAction* cut = make("Cut", QStringLiteral("actionCut"), [this] { copySelection(true); },
                        QKeySequence::Cut);
    QAction* copy = make("Copy", QStringLiteral("actionCopy"), [this] { copySelection(false); },
                         QKeySequence::Copy);
    QAction* paste = make("Paste", QStringLiteral("actionPaste"), [this] { pasteClipboard(); },
                          QKeySequence::Paste);
    // Deletion goes through the document, so it is recorded on the undo stack.
    QAction* del = make("Delete", QStringLiteral("actionDelete"),
                        [this] { doc_.remove(selection()); }, QKeySequence::Delete);
    for (QAction* a : {cut, copy, paste, del}) edit->addAction(a);
    edit->addAction(make("SelectAll", QStringLiteral("actionSelectAll"),
                         [this] {
                             // Only object items of the current page are selected; the scene's
                             // selectionChanged then updates the outline and properties.
                             if (PageScene* s = currentScene())
                                 for (QGraphicsItem* i : s->items())
                                     if (dynamic_cast<ObjectItem*>(i)) i->setSelected(true);
                         },
                         QKeySequence::SelectAll));
    edit->addAction(make("EditText", QStringLiteral("actionEditText"), [this] {
        const auto sel = selection();
        // Acts only when exactly one memo is selected and a page view is current.
        if (sel.size() == 1 && sel[0]->asMemo() && currentView()) currentView()->editText(sel[0]->asMemo());
    }));
    for (QAction* a : {undo, redo, cut, copy, paste, del}) main->addAction(a);

    QToolBar* objects = addToolBar(text("Objects"));
    objects->setObjectName(QStringLiteral("objectToolbar"));
    // Each kind gets an action named "insert" plus its key, for example insertMemo, on both the
    // Insert menu and the objects toolbar.
    const std::pair<const char*, ObjectKind> kinds[] = {
        {"Memo", ObjectKind::Memo},         {"Picture", ObjectKind::Picture},
        {"Line", ObjectKind::Line},         {"Shape", ObjectKind::Shape},
        {"RichText", ObjectKind::RichText}, {"Chart", ObjectKind::Chart},
        {"Subreport", ObjectKind::Subreport}};
    for (const auto& [key, kind] : kinds) {
        const ObjectKind k = kind;
        QAction* a = make(key, QStringLiteral("insert") + QString::fromLatin1(key),
                          [this, k] { insertObject(k); });
        insert->addAction(a);
        objects->addAction(a);
    }
    insert->addSeparator();
    auto* bandButton = new QToolButton;
    bandButton->setObjectName(QStringLiteral("bandButton"));
    bandButton->setText(text("Bands"));
    bandButton->setToolTip(text("Bands"));
    bandButton->setIcon(icon(QStringLiteral("Bands")));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bandButton);
    // Every BandKind value from 0 up to VerticalData gets an action named "insertBand" plus its
    // kind name. The same action sits in the Insert menu and in the band button's popup.
    for (int i = 0; i <= static_cast<int>(BandKind::VerticalData); ++i) {
        const BandKind k = static_cast<BandKind>(i);
        const QByteArray key = bandKindName(k).toLatin1();
        QAction* a = make(key.constData(), QStringLiteral("insertBand") + bandKindName(k),
                          [this, k] { insertBand(k); });
        insert->addAction(a);
        bandMenu->addAction(a);
    }
    bandButton->setMenu(bandMenu);
    objects->addWidget(bandButton);

    // Two rows: files, editing and objects; arranging and view.
    addToolBarBreak();
    QToolBar* arr = addToolBar(text("Arrange"));
    arr->setObjectName(QStringLiteral("arrangeToolbar"));
    const char* alignKeys[] = {"AlignLeft",   "AlignRight",   "AlignTop", "AlignBottom",
                               "AlignHCenter", "AlignVCenter", "SameWidth", "SameHeight"};
    // The index passed to align must match the order of alignKeys, because align's switch uses the
    // same numbering (0 is left, 7 is same height).
    for (int i = 0; i < 8; ++i) {
        QAction* a = make(alignKeys[i], QStringLiteral("action") + QString::fromLatin1(alignKeys[i]),
                          [this, i] { align(i); });
        arrange->addAction(a);
        arr->addAction(a);
    }
    QAction* dh = make("DistributeH", QStringLiteral("actionDistributeH"), [this] { distribute(true); });
    QAction* dv = make("DistributeV", QStringLiteral("actionDistributeV"), [this] { distribute(false); });
    QAction* front = make("Front", QStringLiteral("actionFront"), [this] { doc_.bringToFront(selection()); });
    QAction* back = make("Back", QStringLiteral("actionBack"), [this] { doc_.sendToBack(selection()); });
    for (QAction* a : {dh, dv, front, back}) {
        arrange->addAction(a);
        arr->addAction(a);
    }
    // Shows and raises the property dock even if it was closed, then moves focus into the table.
    QAction* props = make("Properties", QStringLiteral("actionProperties"), [this] {
        if (auto* dock = findChild<QDockWidget*>(QStringLiteral("propertyDock"))) {
            dock->show();
            dock->raise();
        }
        properties_->setFocus();
    });
    edit->addSeparator();
    edit->addAction(props);
    QAction* img = make("LoadImage", QStringLiteral("actionLoadImage"), [this] { loadImage(); });
    arrange->addSeparator();
    arrange->addAction(img);

    QToolBar* viewBar = addToolBar(text("View"));
    viewBar->setObjectName(QStringLiteral("viewToolbar"));
    zoom_ = new QComboBox;
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setToolTip(text("Zoom"));
    for (int z : kZoomLevels) zoom_->addItem(QStringLiteral("%1 %").arg(z), z);
    // The zoom box starts at 100, matching the initial zoom.
    zoom_->setCurrentIndex(zoom_->findData(100));
    // Uses the item's stored percent, so levels inserted by setZoom work the same as listed ones.
    connect(zoom_, &QComboBox::activated, this, [this] { setZoom(zoom_->currentData().toInt()); });
    QAction* zoomIn = make("ZoomIn", QStringLiteral("actionZoomIn"), [this] { stepZoom(1); },
                           QKeySequence::ZoomIn);
    QAction* zoomOut = make("ZoomOut", QStringLiteral("actionZoomOut"), [this] { stepZoom(-1); },
                            QKeySequence::ZoomOut);
    QAction* fitWidth = make("FitWidth", QStringLiteral("actionFitWidth"), [this] { fitZoom(false); });
    QAction* fitPage = make("FitPage", QStringLiteral("actionFitPage"), [this] { fitZoom(true); });
    QMenu* levels = new QMenu(text("Zoom"), this);
    levels->setObjectName(QStringLiteral("zoomMenu"));
    for (int z : kZoomLevels)
        levels->addAction(QStringLiteral("%1 %").arg(z), this, [this, z] { setZoom(z); })
            ->setObjectName(QStringLiteral("zoom%1").arg(z));
    for (QAction* a : {zoomIn, zoomOut}) view->addAction(a);
    view->addMenu(levels);
    for (QAction* a : {fitWidth, fitPage}) view->addAction(a);
    view->addSeparator();
    viewBar->addAction(zoomOut);
    viewBar->addWidget(zoom_);
    viewBar->addAction(zoomIn);
    viewBar->addAction(fitWidth);
    viewBar->addAction(fitPage);
    // Applies to every page tab open now.
    QAction* grid = make("Grid", QStringLiteral("actionGrid"), [this](bool on) {
        for (int i = 0; i < tabs_->count(); ++i)
            if (auto* v = qobject_cast<PageView*>(tabs_->widget(i))) {
                v->pageScene()->showGrid = on;
                v->pageScene()->update();
            }
    });
    grid->setCheckable(true);
    // Grid and snap start switched on.
    grid->setChecked(true);
    QAction* snap = make("Snap", QStringLiteral("actionSnap"), [this](bool on) {
        for (int i = 0; i < tabs_->count(); ++i)
            if (auto* v = qobject_cast<PageView*>(tabs_->widget(i))) v->pageScene()->snap = on;
    });
    snap->setCheckable(true);
    snap->setChecked(true);
    for (QAction* a : {grid, snap}) {
        view->addAction(a);
        viewBar->addAction(a);
    }
}

// Clamps the level to the view's limits and applies it to every tab. A level that is not in the
// box, such as one from fitZoom, is inserted in sorted place: 87 goes between 75 and 100. Inserted
// levels stay in the box.
void DesignerWindow::setZoom(int percent) {
    zoomPercent_ = std::clamp(percent, PageView::kMinZoom, PageView::kMaxZoom);
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* v = qobject_cast<PageView*>(tabs_->widget(i))) v->setZoom(zoomPercent_);
    // The box shows the level even when it is not one of the list (fit width, fit page).
    int index = zoom_->findData(zoomPercent_);
    if (index < 0) {
        index = 0;
        while (index < zoom_->count() && zoom_->itemData(index).toInt() < zoomPercent_) ++index;
        zoom_->insertItem(index, QStringLiteral("%1 %").arg(zoomPercent_), zoomPercent_);
    }
    zoom_->setCurrentIndex(index);
}

// Steps through kZoomLevels only, never through inserted levels: from 87, zooming in gives 100 and
// zooming out gives 75. At 400 or 25 the level stays.
void DesignerWindow::stepZoom(int direction) {
    int next = zoomPercent_;
    if (direction > 0) {
        for (int z : kZoomLevels)
            if (z > zoomPercent_) {
                next = z;
                break;
            }
    } else {
        for (auto it = std::rbegin(kZoomLevels); it != std::rend(kZoomLevels); ++it)
            if (*it < zoomPercent_) {
                next = *it;
                break;
            }
    }
    setZoom(next);
}

// Fits the page width, or the whole scene height as well, into the viewport with 40 pixels kept
// for rulers. For example, an 840-pixel viewport and a page width of 770 give 800/800, which is
// 100%. The result is truncated to a whole percent before clamping.
void DesignerWindow::fitZoom(bool wholePage) {
    PageView* v = currentView();
    if (!v) return;
    const Page* page = v->pageScene()->page();
    // The rulers and a little air around the paper.
    const double width = v->viewport()->width() - 40.0;
    const double height = v->viewport()->height() - 40.0;
    double z = width / std::max(1.0, page->pageWidth() + 30);
    if (wholePage) z = std::min(z, height / std::max(1.0, v->pageScene()->sceneRect().height() - 30));
    setZoom(static_cast<int>(z * 100));
}

// The menu reuses the window's own actions, so their enabled states and shortcuts are shared. If
// the contextMenuShown callback is set, it receives the built menu instead of showing it, and the
// menu is destroyed when this method returns.
void DesignerWindow::showContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contextMenu"));
    for (const char* name : {"actionCut", "actionCopy", "actionPaste", "actionDelete"})
        menu.addAction(action(QString::fromLatin1(name)));
    menu.addSeparator();
    menu.addAction(action(QStringLiteral("actionFront")));
    menu.addAction(action(QStringLiteral("actionBack")));
    QMenu* alignMenu = menu.addMenu(text("Arrange"));
    for (const char* name : {"actionAlignLeft", "actionAlignRight", "actionAlignTop",
                             "actionAlignBottom", "actionAlignHCenter", "actionAlignVCenter",
                             "actionSameWidth", "actionSameHeight", "actionDistributeH",
                             "actionDistributeV"})
        alignMenu->addAction(action(QString::fromLatin1(name)));
    menu.addSeparator();
    menu.addAction(action(QStringLiteral("actionProperties")));
    if (contextMenuShown) {
        contextMenuShown(&menu);
        return;
    }
    menu.exec(globalPos);
}

// Null when there are no tabs or the current tab is not a page view.
PageView* DesignerWindow::currentView() const {
    return qobject_cast<PageView*>(tabs_->currentWidget());
}

PageScene* DesignerWindow::currentScene() const {
    PageView* v = currentView();
    return v ? v->pageScene() : nullptr;
}

// Empty when there is no current scene.
std::vector<Object*> DesignerWindow::selection() const {
    PageScene* s = currentScene();
    return s ? s->selectedObjects() : std::vector<Object*>{};
}

// Replaces every tab with a new view and scene for each page. The index is raised to at least 1 so
// a rebuild lands on a design page rather than the data page. For example, on tab 2 of 3, deleting
// a page leaves 2 tabs and selects tab 1; with only the data page left, index 0.
void DesignerWindow::rebuildTabs() {
    const int current = std::max(1, tabs_->currentIndex());
    // The old views may show pages that are gone: nothing may look at them now.
    properties_->setSelection(&doc_, {});
    // Blocks currentChanged while tabs are removed and added, so selectionChanged does not run
    // against half-built tabs.
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count()) {
        QWidget* w = tabs_->widget(0);
        tabs_->removeTab(0);
        delete w;
    }
    Definition& def = doc_.definition();
    for (int i = 0; i < def.pageCount(); ++i) {
        Page* p = def.page(i);
        auto* scene = new PageScene(&doc_, p);
        auto* view = new PageView(scene);
        // The view owns its scene, so deleting a tab's widget also deletes the scene.
        scene->setParent(view);
        view->setObjectName(QStringLiteral("page%1").arg(i));
        view->setZoom(zoomPercent_);
        connect(view, &PageView::zoomStepRequested, this, &DesignerWindow::stepZoom);
        connect(view, &PageView::contextMenuRequested, this, &DesignerWindow::showContextMenu);
        connect(scene, &QGraphicsScene::selectionChanged, this, &DesignerWindow::selectionChanged);
        connect(view, &PageView::message, status_, &QLabel::setText);
        // Tab 0 is always captioned as the data page; unnamed pages show "Page" and their index.
        const QString title = i == 0 ? text("DataPage")
                                     : (p->name.isEmpty() ? text("Page") + QString::number(i) : p->name);
        tabs_->addTab(view, title);
    }
    tabs_->setCurrentIndex(std::min(current, tabs_->count() - 1));
    // Called by hand because the tab signals were blocked during the rebuild.
    selectionChanged();
}

// Mirrors the current scene's selection in the outline and property table.
void DesignerWindow::selectionChanged() {
    PageScene* s = currentScene();
    if (!s) return;
    std::vector<Object*> sel = s->selectedObjects();
    {
        // The outline shows the selection (without choosing it again).
        const QSignalBlocker quiet(outline_);
        outline_->clearSelection();
        QTreeWidgetItem* first = nullptr;
        for (Object* o : sel)
            if (QTreeWidgetItem* it = outlineItems_.value(o)) {
                it->setSelected(true);
                if (!first) first = it;
            }
        if (first) outline_->scrollToItem(first);
    }
    if (sel.empty()) sel.push_back(s->page());  // nothing selected: the page itself
    properties_->setSelection(&doc_, sel);
}

// The tree is rebuilt only when the list of objects and names in allObjects order differs from the
// last one, so ordinary moves and resizes cost only this comparison.
void DesignerWindow::refreshOutline() {
    // Rebuilt only when pages, bands, objects or their names changed.
    std::vector<std::pair<Object*, QString>> shape;
    const Definition& def = doc_.definition();
    for (Object* o : def.allObjects()) shape.emplace_back(o, o->name);
    if (shape == outlineShape_) return;
    outlineShape_ = std::move(shape);
    const QSignalBlocker quiet(outline_);
    outline_->clear();
    outlineItems_.clear();
    auto add = [this](QTreeWidgetItem* parent, Object* o, const QString& label) {
        auto* it = parent ? new QTreeWidgetItem(parent, {label}) : new QTreeWidgetItem(outline_, {label});
        // The object's address is stored in the item so outlineSelected can map a chosen item back
        // to its object.
        it->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(o)));
        outlineItems_.insert(o, it);
        return it;
    };
    // Child bands come before the band's own objects. Band labels are the translated kind plus ":
    // name" when named; object labels are the name plus the translated kind.
    std::function<void(QTreeWidgetItem*, Band*)> addBand = [&](QTreeWidgetItem* parent, Band* b) {
        QString label = text(bandKindName(b->bandKind).toLatin1().constData());
        if (!b->name.isEmpty()) label += QStringLiteral(": ") + b->name;
        QTreeWidgetItem* bi = add(parent, b, label);
        for (const auto& c : b->bands()) addBand(bi, c.get());
        for (const auto& o : b->objects())
            add(bi, o.get(), o->name + QStringLiteral(" (") +
                                 text(elementName(o->kind()).toLatin1().constData()) + QLatin1Char(')'));
    };
    // Page 0, the data page, has no outline entry.
    for (int i = 1; i < def.pageCount(); ++i) {
        Page* p = def.page(i);
        QTreeWidgetItem* pi = add(nullptr, p, p->name.isEmpty() ? text("Page") + QString::number(i) : p->name);
        for (const auto& b : p->bands()) addBand(pi, b.get());
        pi->setExpanded(true);
    }
}

// The first chosen item's page decides the tab. Items on other pages, and page items themselves,
// are left out, so choosing a page only switches to its tab.
void DesignerWindow::outlineSelected() {
    std::vector<Object*> chosen;
    for (QTreeWidgetItem* it : outline_->selectedItems())
        chosen.push_back(reinterpret_cast<Object*>(it->data(0, Qt::UserRole).value<quintptr>()));
    if (chosen.empty()) return;
    Page* page = pageOf(chosen.front());
    const int index = doc_.definition().indexOfPage(page);
    if (index < 0) return;
    if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
    PageScene* s = currentScene();
    if (!s) return;
    std::vector<Object*> onPage;
    for (Object* o : chosen)
        if (o->kind() != ObjectKind::Page && pageOf(o) == page) onPage.push_back(o);
    s->selectObjects(onPage);
    // Scrolls the view to the first object put into the selection.
    if (!onPage.empty())
        if (ObjectItem* item = s->itemFor(onPage.front())) currentView()->ensureVisible(item);
}

// Lists the report's variables together with the names that memo tags read. Parse results are
// cached in `tagNames_` by memo text, so identical texts are parsed once across edits.
void DesignerWindow::refreshDataTree() {
    // Variables the program set, and the names the definition's tags read (each text parsed
    // once: a thousand memos are looked at after every edit).
    QStringList names = report_.variableNames();
    for (Object* o : doc_.definition().allObjects())
        if (Memo* m = o->asMemo()) {
            auto cached = tagNames_.constFind(m->text);
            if (cached == tagNames_.constEnd()) {
                QStringList found;
                for (const expr::TextPart& part : expr::splitTemplate(m->text).parts) {
                    if (!part.tag) continue;
                    QString e;
                    if (auto node = expr::parse(part.text, &e)) found << expr::variableNames(*node);
                }
                cached = tagNames_.insert(m->text, found);
            }
            names << *cached;
        }
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    QStringList sets;
    for (const QString& n : report_.datasetNames()) {
        const UserDataset* ds = report_.dataset(n);
        // Dataset entries read "name (count Rows)"; a name without a dataset shows 0.
        sets << QStringLiteral("%1 (%2 %3)").arg(n).arg(ds ? ds->rangeEndCount() : 0).arg(text("Rows"));
    }
    // Unchanged names and dataset labels leave the tree alone, keeping its expansion and scroll
    // state; the item count check forces the first build.
    if (dataTree_->topLevelItemCount() == 2 && names == treeNames_ && sets == treeSets_) return;
    treeNames_ = names;
    treeSets_ = sets;
    dataTree_->clear();
    auto* vars = new QTreeWidgetItem(dataTree_, {text("Variables")});
    auto* setsItem = new QTreeWidgetItem(dataTree_, {text("Datasets")});
    vars->setFlags(Qt::ItemIsEnabled);
    setsItem->setFlags(Qt::ItemIsEnabled);
    for (const QString& n : names) {
        auto* it = new QTreeWidgetItem(vars, {n});
        // Dragging a variable carries "[Name]", the tag form a memo text uses.
        it->setData(0, Qt::UserRole, QStringLiteral("[%1]").arg(n));
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    const QStringList datasetNames = report_.datasetNames();
    for (int i = 0; i < datasetNames.size(); ++i) {
        // `sets[i]` was built from the same datasetNames order, so labels and names line up by
        // index.
        auto* it = new QTreeWidgetItem(setsItem, {sets[i]});
        it->setData(0, Qt::UserRole, datasetNames[i]);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    vars->setExpanded(true);
    setsItem->setExpanded(true);
    // Dragging an item carries its text: "[Name]" for variables, the user name for datasets.
    dataTree_->setDragDropMode(QAbstractItemView::DragOnly);
}

// Puts a new object of `kind` into the current band, or the page's first band, at a free place,
// then selects it. Without any band it only shows the "Bands" text in the status bar and returns
// null.
Object* DesignerWindow::insertObject(ObjectKind kind) {
    PageScene* s = currentScene();
    if (!s) return nullptr;
    Band* band = s->currentBand();
    if (!band && !s->bandItems().empty()) band = s->bandItems().front()->band();
    if (!band) {
        status_->setText(text("Bands"));
        return nullptr;
    }
    std::unique_ptr<Object> o;
    switch (kind) {
        case ObjectKind::Memo: {
            auto m = std::make_unique<Memo>();
            m->font = options_.defaultFont;
            m->width = 120;
            m->height = 18;
            o = std::move(m);
            break;
        }
        case ObjectKind::Picture:
            o = std::make_unique<Picture>();
            o->width = o->height = 80;
            break;
        case ObjectKind::Line:
            o = std::make_unique<LineObject>();
            o->width = 120;
            o->height = 0;
            break;
        case ObjectKind::Shape:
            o = std::make_unique<Shape>();
            o->width = 80;
            o->height = 40;
            break;
        case ObjectKind::RichText: {
            auto r = std::make_unique<RichText>();
            r->font = options_.defaultFont;
            r->width = 200;
            r->height = 40;
            o = std::move(r);
            break;
        }
        case ObjectKind::Chart: {
            auto c = std::make_unique<Chart>();
            c->font = options_.defaultFont;
            c->width = 300;
            c->height = 180;
            o = std::move(c);
            break;
        }
        case ObjectKind::Subreport: {
            auto sr = std::make_unique<Subreport>();
            sr->width = 200;
            sr->height = 20;
            // A subreport prints another page: the last one that is not this one, else a new one.
            for (int i = doc_.definition().pageCount() - 1; i >= 1 && sr->page.isEmpty(); --i)
                if (doc_.definition().page(i) != s->page()) sr->page = doc_.definition().page(i)->name;
            // With no other page, a new page is copied from the current one with its bands removed
            // and its name cleared. The page and the subreport are inserted inside one undo macro,
            // so a single undo removes both.
            if (sr->page.isEmpty()) {
                doc_.undoStack().beginMacro(text("Subreport"));
                auto page = std::make_unique<Page>(*s->page());
                while (!page->bands().empty()) page->takeBand(0);
                page->name.clear();
                sr->page = doc_.insertPage(std::move(page))->name;
                sr->width = 200;
                sr->height = 20;
                Object* raw = doc_.insertObject(band, std::move(sr));
                doc_.undoStack().endMacro();
                // Inserting a page makes the changed handler rebuild the tabs synchronously,
                // deleting the old scene `s`, so the current scene is fetched again.
                if (PageScene* now = currentScene()) {
                    now->rebuild();
                    now->selectObjects({raw});
                }
                return raw;
            }
            o = std::move(sr);
            break;
        }
        default:
            return nullptr;
    }
    // Height is capped at the band's height, with 18 as the least cap. A 180-high chart in a
    // 24-high band becomes 24, and in a 10-high band becomes 18. A line's height of 0 stays 0.
    o->height = std::min(o->height, std::max(band->height, 18.0));
    // Sizes passed to freePlace are at least 0.5, so a zero-height line still claims space when
    // placed.
    const QPointF at = Document::freePlace(*band, QSizeF(std::max(o->width, 0.5), std::max(o->height, 0.5)),
                                           contentWidth(s->page()), s->gridStep);
    o->left = at.x();
    o->top = at.y();
    Object* raw = doc_.insertObject(band, std::move(o));
    s->rebuild();
    s->selectObjects({raw});
    return raw;
}

// Adds a band of `kind` to the container Document::bandContainerFor picks for the current band.
// Nothing is added on the data page (page 0). A vertical data band starts 80 wide with height 0,
// and other bands start 24 high. Null when the document refuses the band.
Band* DesignerWindow::insertBand(BandKind kind) {
    PageScene* s = currentScene();
    if (!s || s->page() == doc_.definition().page(0)) return nullptr;
    Object* container = Document::bandContainerFor(s->page(), s->currentBand(), kind);
    auto b = std::make_unique<Band>(kind);
    b->height = kind == BandKind::VerticalData ? 0 : 24;
    if (kind == BandKind::VerticalData) b->width = 80;
    Band* raw = doc_.insertBand(container, std::move(b));
    if (raw) {
        s->rebuild();
        s->selectObjects({raw});
    }
    return raw;
}

// Aligns or sizes every selected non-band object to the first selected one; fewer than two objects
// does nothing. For example, right alignment to a reference at left 10 and width 100 moves a
// 40-wide object to left 70; centring moves it to 40.
void DesignerWindow::align(int how) {
    std::vector<Object*> objs;
    for (Object* o : selection())
        if (o->kind() != ObjectKind::Band) objs.push_back(o);
    if (objs.size() < 2) return;
    const Object* ref = objs.front();  // the first selected is the reference
    std::vector<QRectF> rects;
    for (Object* o : objs) {
        QRectF r(o->left, o->top, o->width, o->height);
        switch (how) {
            case 0: r.moveLeft(ref->left); break;
            case 1: r.moveLeft(ref->left + ref->width - o->width); break;
            case 2: r.moveTop(ref->top); break;
            case 3: r.moveTop(ref->top + ref->height - o->height); break;
            case 4: r.moveLeft(ref->left + (ref->width - o->width) / 2); break;
            case 5: r.moveTop(ref->top + (ref->height - o->height) / 2); break;
            case 6: r.setWidth(ref->width); break;
            case 7: r.setHeight(ref->height); break;
            default: break;
        }
        rects.push_back(r);
    }
    doc_.setGeometry(objs, rects);
}

// Spreads three or more objects so the gaps between neighbours are equal while the outermost stay
// put. For example, lefts 0, 50 and 200 with widths 20, 20 and 40 give a span of 240 and a total
// of 80, so the gap is 80 and the lefts become 0, 100 and 200. Overlapping objects give a negative
// gap.
void DesignerWindow::distribute(bool horizontal) {
    std::vector<Object*> objs;
    for (Object* o : selection())
        if (o->kind() != ObjectKind::Band) objs.push_back(o);
    if (objs.size() < 3) return;
    std::sort(objs.begin(), objs.end(), [horizontal](Object* a, Object* b) {
        return horizontal ? a->left < b->left : a->top < b->top;
    });
    // Equal gaps between the first and the last object.
    double total = 0;
    for (Object* o : objs) total += horizontal ? o->width : o->height;
    const Object* first = objs.front();
    const Object* last = objs.back();
    const double span = horizontal ? last->left + last->width - first->left
                                   : last->top + last->height - first->top;
    const double gap = (span - total) / static_cast<double>(objs.size() - 1);
    double at = horizontal ? first->left : first->top;
    std::vector<QRectF> rects;
    for (Object* o : objs) {
        QRectF r(o->left, o->top, o->width, o->height);
        if (horizontal)
            r.moveLeft(at);
        else
            r.moveTop(at);
        at += (horizontal ? o->width : o->height) + gap;
        rects.push_back(r);
    }
    doc_.setGeometry(objs, rects);
}

void DesignerWindow::copySelection(bool cut) {
    const auto sel = selection();
    if (sel.empty()) return;
    // The clipboard takes ownership of the MIME data. A cut removes the objects only after their
    // bytes are stored.
    auto* mime = new QMimeData;
    const QByteArray data = Document::copy(sel);
    mime->setData(QString::fromLatin1(kClipboardMime), data);
    QApplication::clipboard()->setMimeData(mime);
    if (cut) doc_.remove(sel);
}

void DesignerWindow::pasteClipboard() {
    PageScene* s = currentScene();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!s || !mime || !mime->hasFormat(QString::fromLatin1(kClipboardMime))) return;
    // The target band is the current band or the page's first band; it may be null on a page
    // without bands, and Document::paste receives the page as well.
    Band* band = s->currentBand();
    if (!band && !s->bandItems().empty()) band = s->bandItems().front()->band();
    QString error;
    const auto pasted = doc_.paste(band, s->page(), mime->data(QString::fromLatin1(kClipboardMime)),
                                   &error, contentWidth(s->page()), s->gridStep);
    // An error is shown, but whatever was pasted is still selected.
    if (!error.isEmpty()) status_->setText(error);
    s->rebuild();
    s->selectObjects(pasted);
}

// Works only with exactly one Picture selected. The image goes into a clone that replaces the
// object through the document, not into the object itself.
void DesignerWindow::loadImage() {
    const auto sel = selection();
    if (sel.size() != 1 || !sel[0]->asPicture()) return;
    const QString path = QFileDialog::getOpenFileName(this, text("LoadImage"), options_.openFolder,
                                                      text("Images"));
    if (path.isEmpty()) return;
    QImageReader reader(path);
    const QImage img = reader.read();
    if (img.isNull()) {
        QMessageBox::warning(this, text("Title"), text("LoadFailed") + QStringLiteral("\n") + reader.errorString());
        return;
    }
    auto copy = sel[0]->clone();
    copy->asPicture()->setImage(img);
    doc_.replace(sel[0], std::move(copy));
}

bool DesignerWindow::openFile(const QString& path, QString* error) {
    QString e;
    // A definition that fails to load leaves the open one as it is.
    if (!report_.loadFromFile(path, &e)) {
        if (error) *error = e;
        return false;
    }
    fileName_ = path;
    // The undo history is cleared, so the newly loaded definition counts as unmodified.
    doc_.resetHistory();
    rebuildTabs();
    refreshDataTree();
    addRecent(path);
    updateTitle();
    return true;
}

bool DesignerWindow::saveFile(const QString& path, QString* error) {
    if (!report_.saveToFile(path, error)) return false;  // a temporary file, then a rename
    fileName_ = path;
    // Marking the stack clean clears the modified mark; cleanChanged also updates the title.
    doc_.undoStack().setClean();
    addRecent(path);
    updateTitle();
    status_->setText(text("Saved") + QStringLiteral(": ") + path);
    return true;
}

void DesignerWindow::openDialog() {
    if (doc_.isModified()) {
        const int answer = askSaveChanges();
        if (answer == QMessageBox::Cancel) return;
        // Cancelling, or a save that fails or is cancelled, stops the open, so unsaved changes are
        // not dropped.
        if (answer == QMessageBox::Save && !save(false)) return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, text("Open"), options_.openFolder, text("Filter") + QStringLiteral(";;") + text("AllFiles"));
    if (path.isEmpty()) return;
    QString error;
    if (!openFile(path, &error))
        QMessageBox::critical(this, text("Title"), text("LoadFailed") + QStringLiteral("\n") + error);
}

// Save is the default button; the caller owns the returned box.
QMessageBox* DesignerWindow::saveQuestion() {
    auto* box = new QMessageBox(QMessageBox::Question, text("Title"), text("SaveChanges"),
                                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                this);
    box->setObjectName(QStringLiteral("saveQuestion"));
    box->button(QMessageBox::Save)->setText(text("Save"));
    box->button(QMessageBox::Discard)->setText(text("Discard"));
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    box->setDefaultButton(QMessageBox::Save);
    return box;
}

// A set `askSave` callback answers instead of the dialog. Closing the dialog without a button
// gives NoButton, which counts as Cancel.
int DesignerWindow::askSaveChanges() {
    if (askSave) return askSave();
    std::unique_ptr<QMessageBox> box(saveQuestion());
    box->exec();
    const auto answer = box->standardButton(box->clickedButton());
    return answer == QMessageBox::NoButton ? int(QMessageBox::Cancel) : int(answer);
}

// Asks for a path when `choose` is set or the report has no file yet. The suggested name is the
// current file name or the definition name plus ".fr3", and ".fr3" is added when the chosen name
// has no suffix. Returns false when cancelled or when saving fails.
bool DesignerWindow::save(bool choose) {
    QString path = fileName_;
    if (choose || path.isEmpty()) {
        QString start = options_.saveFolder;
        const QString base = !fileName_.isEmpty() ? QFileInfo(fileName_).fileName()
                                                  : doc_.definition().name + QStringLiteral(".fr3");
        if (!start.isEmpty()) start += QLatin1Char('/');
        path = QFileDialog::getSaveFileName(this, text("SaveAs"), start + base,
                                            text("Filter") + QStringLiteral(";;") + text("AllFiles"));
        if (path.isEmpty()) return false;
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".fr3");
    }
    QString error;
    if (!saveFile(path, &error)) {
        QMessageBox::critical(this, text("Title"), text("SaveFailed") + QStringLiteral("\n") + error);
        return false;
    }
    return true;
}

void DesignerWindow::newReport() {
    if (doc_.isModified()) {
        const int answer = askSaveChanges();
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Save && !save(false)) return;
    }
    // The new definition gets one page named "Page1" with the default paper code, paper size,
    // orientation and one margin value for all four sides.
    auto d = std::make_unique<Definition>();
    d->name = text("NewReport");
    Page* p = d->addPage();
    p->name = QStringLiteral("Page1");
    p->paperCode = options_.defaultPaperCode;
    paperSizeFromCode(p->paperCode, &p->paperWidth, &p->paperHeight);
    p->orientation = options_.defaultOrientation;
    p->marginLeft = p->marginTop = p->marginRight = p->marginBottom = options_.defaultMargin;
    report_.setDefinition(std::move(d));
    fileName_.clear();
    doc_.resetHistory();
    rebuildTabs();
    refreshDataTree();
    updateTitle();
}

QWidget* DesignerWindow::preview(bool modal) {
    // A memo being typed into is committed first so the preview includes it.
    if (PageView* v = currentView()) v->commitTextEdit();
    const PrepareResult r = report_.prepare();
    if (!r.ok) {
        QMessageBox::warning(this, text("Title"), text("PrepareFailed") + QStringLiteral("\n") + r.error);
        return nullptr;
    }
    PreviewOptions po = previewOptionsFor(report_.options());
    // The print button is kept only when the options allow it and a printer exists.
    po.printButton = po.printButton && hasPrinters();
    po.title = text("Preview");
    // Modal preview returns after it closes. Otherwise the dialog deletes itself on close and is
    // returned to the caller.
    if (modal) {
        showPreview(report_.preparedShared(), po, PrintSettings{}, this);
        return nullptr;
    }
    QDialog* d = createPreview(report_.preparedShared(), po, PrintSettings{}, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d;
}

// Keeps up to eight absolute paths in the designer's settings, newest first; reopening a listed
// file moves it to the front instead of duplicating it.
void DesignerWindow::addRecent(const QString& path) {
    QSettings s(QStringLiteral("Orvessa"), QStringLiteral("TiberlanReportDesigner"));
    QStringList list = s.value(QStringLiteral("recent")).toStringList();
    const QString abs = QFileInfo(path).absoluteFilePath();
    list.removeAll(abs);
    list.prepend(abs);
    while (list.size() > 8) list.removeLast();
    s.setValue(QStringLiteral("recent"), list);
    fillRecent();
}

// Rebuilds the Recent menu from the settings. Each entry opens its path through openFile and
// reports a failure in a dialog; the menu is disabled when empty.
void DesignerWindow::fillRecent() {
    if (!recent_) return;
    recent_->clear();
    QSettings s(QStringLiteral("Orvessa"), QStringLiteral("TiberlanReportDesigner"));
    for (const QString& path : s.value(QStringLiteral("recent")).toStringList()) {
        QAction* a = recent_->addAction(path);
        connect(a, &QAction::triggered, this, [this, path] {
            QString error;
            if (!openFile(path, &error))
                QMessageBox::critical(this, text("Title"), text("LoadFailed") + QStringLiteral("\n") + error);
        });
    }
    recent_->setEnabled(!recent_->isEmpty());
}

void DesignerWindow::updateTitle() {
    QString t = text("Title") + QStringLiteral(" — ") +
                (fileName_.isEmpty() ? doc_.definition().name : QFileInfo(fileName_).fileName());
    // The " *" marks changes not yet saved.
    if (doc_.isModified()) t += QStringLiteral(" *");
    setWindowTitle(t);
}

void DesignerWindow::closeEvent(QCloseEvent* e) {
    // Committing a pending text edit first lets it count as a change, so the save question covers
    // it.
    if (PageView* v = currentView()) v->commitTextEdit();
    if (doc_.isModified()) {
        const int answer = askSaveChanges();
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save(false))) {
            // Ignoring the event keeps the window open after Cancel or a failed save.
            e->ignore();
            return;
        }
    }
    e->accept();
}

}  // namespace tiberlan::engine::designer

namespace tiberlan::engine {

// Opens the designer application-modal. The window deletes itself on close, and the local event
// loop quits when it is destroyed, so this call returns only after the designer has closed.
void designReport(Report& report, const DesignOptions& options, QWidget* parent) {
    auto* w = new designer::DesignerWindow(report, options, parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    loop.exec();
}

}  // namespace tiberlan::engine
