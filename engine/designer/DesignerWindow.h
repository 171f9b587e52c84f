// The designer's main window: page tabs, toolbars, the data tree and the property editor.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "designer/Document.h"
#include "designer/PageView.h"
#include "engine/Designer.h"
#include "engine/Properties.h"

class QAction;
class QComboBox;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QMessageBox;
class QTranslator;

namespace tiberlan::engine::designer {

// The declared properties of the selection, one row each, with an editor fitting the type.
class PropertyEditor : public QTableWidget {
    Q_OBJECT
  public:
    explicit PropertyEditor(QWidget* parent = nullptr);
    void setSelection(Document* doc, const std::vector<Object*>& objects);
    // Commits `text` for `key` to every selected object that has it (what the widgets call).
    bool commit(const QString& key, const QString& text);
    int rowOf(const QString& key) const;
    QString lastError() const { return lastError_; }

  signals:
    void message(const QString& text);

  private:
    QWidget* editorFor(const PropertyDecl& d, const QString& value);
    QPointer<Document> doc_;
    std::vector<Object*> objects_;
    std::vector<QString> values_;  // the values the rows show, in declaration order
    QString lastError_;
};

class DesignerWindow : public QMainWindow {
    Q_OBJECT
  public:
    DesignerWindow(Report& report, const DesignOptions& options, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    Document& document() { return doc_; }
    PageView* currentView() const;
    PageScene* currentScene() const;
    PropertyEditor* propertyEditor() const { return properties_; }
    QTreeWidget* dataTree() const { return dataTree_; }
    // Pages, bands and objects; choosing an entry selects it on its page.
    QTreeWidget* outline() const { return outline_; }
    QTabWidget* tabs() const { return tabs_; }
    QAction* action(const QString& objectName) const;

    Object* insertObject(ObjectKind kind);
    Band* insertBand(BandKind kind);
    bool openFile(const QString& path, QString* error = nullptr);
    bool saveFile(const QString& path, QString* error = nullptr);
    QString fileName() const { return fileName_; }
    // Prepares the report with the design-time data and shows it in the preview window
    // (returned, already shown, for tests; null when the prepare failed).
    QWidget* preview(bool modal = true);

    // Answers the close question in tests (QMessageBox::Save / Discard / Cancel).
    std::function<int()> askSave;
    // The question "save the changes?" with its buttons (not shown).
    QMessageBox* saveQuestion();
    // Zoom of every page view in percent; a step goes to the next level of the list.
    void setZoom(int percent);
    int zoom() const { return zoomPercent_; }
    void stepZoom(int direction);
    void fitZoom(bool wholePage);
    // The context menu of the page (objects, bands); tests look at it instead of its showing.
    void showContextMenu(const QPoint& globalPos);
    std::function<void(QMenu*)> contextMenuShown;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildActions();
    void rebuildTabs();
    void refreshDataTree();
    void refreshOutline();
    void outlineSelected();
    void selectionChanged();
    void updateTitle();
    void align(int how);
    void distribute(bool horizontal);
    void copySelection(bool cut);
    void pasteClipboard();
    void openDialog();
    bool save(bool choose);
    void newReport();
    void addRecent(const QString& path);
    void fillRecent();
    void loadImage();
    std::vector<Object*> selection() const;
    int askSaveChanges();

    Report& report_;
    DesignOptions options_;
    Document doc_;
    QString fileName_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* dataTree_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QHash<Object*, QTreeWidgetItem*> outlineItems_;
    std::vector<std::pair<Object*, QString>> outlineShape_;  // what the outline was built from
    PropertyEditor* properties_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* zoom_ = nullptr;
    int zoomPercent_ = 100;
    QMenu* recent_ = nullptr;
    std::vector<QAction*> actions_;
    std::function<QString(const QString&)> previousUiTexts_;  // restored when the window goes
    std::unique_ptr<QTranslator> qtTexts_;                    // Qt's own texts in Russian
    QHash<QString, QStringList> tagNames_;  // variables read by a memo text, by text
    QStringList treeNames_, treeSets_;      // what the data tree shows
};

}  // namespace tiberlan::engine::designer
