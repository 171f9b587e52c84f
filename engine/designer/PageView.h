// One page of the definition on screen: bands as labelled strips in print order, objects drawn by
// the engine's own renderer, rulers in millimetres, a grid with snapping.
#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "designer/Document.h"


namespace tiberlan::engine {
class PreparedReport;
}

namespace tiberlan::engine::designer {

class PageScene;

// A band's strip in print order, with its nesting depth.
struct BandStrip {
    Band* band = nullptr;
    int depth = 0;
};
std::vector<BandStrip> bandsInPrintOrder(const Page& page);

// The object as the engine draws it, on a page of its own size (text shown as written).
std::shared_ptr<PreparedReport> renderObject(const Definition& def, const Object& object);

class BandItem : public QGraphicsItem {
  public:
    BandItem(PageScene* scene, Band* band, int depth, const QRectF& area);
    Band* band() const { return band_; }
    QRectF area() const { return area_; }  // scene rectangle of the band's design area
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    static constexpr double kLabelHeight = 16;

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;

  private:
    bool onBottomEdge(const QPointF& p) const;
    PageScene* scene_;
    Band* band_;
    int depth_;
    QRectF area_;
    bool resizing_ = false;
    double newHeight_ = 0;
};

class ObjectItem : public QGraphicsItem {
  public:
    ObjectItem(PageScene* scene, Object* object, BandItem* band);
    Object* object() const { return object_; }
    BandItem* bandItem() const { return band_; }
    QRectF boundingRect() const override;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;
    // The object's rectangle in its band (left, top, width, height) as shown now.
    QRectF geometry() const;

  protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override;

  private:
    int handleAt(const QPointF& p) const;  // -1 none; 0..7 clockwise from top-left
    QRectF shape_() const;                 // size rectangle in item coordinates
    PageScene* scene_;
    Object* object_;
    BandItem* band_;
    int handle_ = -1;
    QRectF resizeRect_;     // in band coordinates while resizing
    bool dragging_ = false;  // the mouse went past the drag distance (set on all moved items)
    bool toggled_ = false;   // a Shift+click changed the selection
};

class PageScene : public QGraphicsScene {
    Q_OBJECT
  public:
    PageScene(Document* doc, Page* page, QObject* parent = nullptr);
    Document* document() const { return doc_; }
    Page* page() const { return page_; }
    void rebuild();
    void scheduleRebuild();
    // Rebuilds when edits came while no view showed the page.
    void refreshIfStale();

    double gridStep = 37.795275590551185 / 5;  // 2 mm
    bool snap = true;
    bool showGrid = true;
    double snapped(double v) const;

    std::vector<Object*> selectedObjects() const;  // objects and bands, in definition order
    void selectObjects(const std::vector<Object*>& objects);
    Band* currentBand() const;  // the band of the selection, else the one clicked last
    void setCurrentBand(Band* b) { currentBand_ = b; }
    BandItem* bandAt(const QPointF& scenePos) const;
    // The band an object whose corner lands at `scenePos` goes into (`own`: where it is now).
    BandItem* dropBandAt(const QPointF& scenePos, BandItem* own) const;
    ObjectItem* itemFor(Object* o) const;
    const std::vector<BandItem*>& bandItems() const { return bands_; }
    std::shared_ptr<PreparedReport> pictureOf(Object* o);

    // Moves made with the mouse become one command when the button is released.
    void commitMoves();
    void requestTextEdit(Memo* m) { emit textEditRequested(m); }

  signals:
    void textEditRequested(Memo* memo);

  protected:
    void drawBackground(QPainter* p, const QRectF& rect) override;

  private:
    Document* doc_;
    Page* page_;
    std::vector<BandItem*> bands_;
    std::map<Object*, ObjectItem*> items_;
    Band* currentBand_ = nullptr;
    bool rebuildPending_ = false;
    bool stale_ = false;
    struct Cached {
        std::vector<QString> values;
        std::shared_ptr<PreparedReport> picture;
    };
    std::map<Object*, Cached> pictures_;
};

class PageView : public QGraphicsView {
    Q_OBJECT
  public:
    explicit PageView(PageScene* scene, QWidget* parent = nullptr);
    PageScene* pageScene() const { return scene_; }
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 400;
    void setZoom(int percent);  // kMinZoom..kMaxZoom
    int zoom() const { return zoom_; }
    // In-place editing of a memo's text: Ctrl+Enter or leaving the editor keeps it, Esc drops it.
    void editText(Memo* memo);
    QPlainTextEdit* textEditor() const { return editor_; }
    void commitTextEdit();
    void cancelTextEdit();

  signals:
    void message(const QString& text);
    void zoomStepRequested(int direction);  // Ctrl+wheel
    void contextMenuRequested(const QPoint& globalPos);

  protected:
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void drawForeground(QPainter* p, const QRectF& rect) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void checkEditorText();
    PageScene* scene_;
    int zoom_ = 100;
    QPointer<QPlainTextEdit> editor_;
    QPointer<QLabel> editorError_;
    Memo* editing_ = nullptr;
    bool shown_ = false;
    QPoint pressAt_;
};

// Problems of the [expression] tags of a memo text; empty when all parse.
QString checkMemoText(const QString& text);

}  // namespace tiberlan::engine::designer
