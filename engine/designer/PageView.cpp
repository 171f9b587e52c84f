/*
 * Presents one page of the report definition as an editable QGraphicsScene. PageScene lays out one
 * BandItem per band in print order, as strips stacked down the page each with a label above, and
 * one ObjectItem per object inside its band. Items turn mouse input into Document calls, so every
 * edit becomes an undo step; the Document's changed signal then rebuilds every item. That rebuild
 * is deferred and coalesced, and skipped while no view of the page is visible. Rendered object
 * pictures are cached per object and dropped when their property key changes. PageView adds zoom,
 * rulers, a context menu, keyboard moves, dropping of text tags and an in-place memo text editor.
 */
#include "designer/PageView.h"

#include <QApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

#include "designer/Texts.h"
#include "engine/Prepared.h"
#include "engine/Properties.h"
#include "engine/Render.h"
#include "engine/Report.h"
#include "expr/Expression.h"

namespace tiberlan::engine::designer {

namespace {

// Also the hit tolerance around each handle in handleAt, and the margin by which
// ObjectItem::boundingRect grows, so that handles drawn on the edge are repainted.
constexpr double kHandle = 5;  // handle size in units
constexpr double kGap = 6;     // space below each band

// Indexed directly by `static_cast<int>(bandKind)` in BandItem::paint, so it needs an entry for
// every band kind value.
const QColor kBandColors[] = {QColor(0xf4, 0xe6, 0xc8), QColor(0xf4, 0xe6, 0xc8),
                              QColor(0xdd, 0xe8, 0xf6), QColor(0xdd, 0xe8, 0xf6),
                              QColor(0xe2, 0xf2, 0xdd), QColor(0xf0, 0xe0, 0xf0),
                              QColor(0xf0, 0xe0, 0xf0), QColor(0xe6, 0xe6, 0xe6)};

// The translated kind name, then ": name" and "  [dataset]" when those are set. For example, a
// Data band named Orders over dataset Sales reads "<kind text>: Orders  [Sales]".
QString bandLabel(const Band& b) {
    QString label = text(bandKindName(b.bandKind).toLatin1().constData());
    if (!b.name.isEmpty()) label += QStringLiteral(": ") + b.name;
    if (!b.dataset.isEmpty()) label += QStringLiteral("  [") + b.dataset + QLatin1Char(']');
    return label;
}

// Lists a data band in print order: its header one level deeper, the band itself at `depth`, its
// nested Data bands recursively one level deeper, then its footer. Child bands of other kinds are
// not listed. The const_cast is there because BandStrip holds a non-const Band*.
void addData(const Band& b, int depth, std::vector<BandStrip>& out) {
    if (Band* h = b.header()) out.push_back({h, depth + 1});
    out.push_back({const_cast<Band*>(&b), depth});
    for (const auto& c : b.bands())
        if (c->bandKind == BandKind::Data) addData(*c, depth + 1, out);
    if (Band* f = b.footer()) out.push_back({f, depth + 1});
}

}  // namespace

// Collects the page's top-level bands kind by kind in this fixed order, keeping page order within
// a kind. Data bands bring their headers, footers and nested data bands through addData. Top-level
// bands of a kind not in the list are left out.
std::vector<BandStrip> bandsInPrintOrder(const Page& page) {
    std::vector<BandStrip> out;
    auto kinds = [&](BandKind k) {
        for (const auto& b : page.bands())
            if (b->bandKind == k) {
                if (k == BandKind::Data)
                    addData(*b, 0, out);
                else
                    out.push_back({b.get(), 0});
            }
    };
    for (BandKind k : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::Data,
                       BandKind::VerticalData, BandKind::ReportSummary, BandKind::PageFooter})
        kinds(k);
    return out;
}

// Renders a lone object for the designer to paint. It builds a throwaway one-page definition with
// zero margins and a paper 2 units larger than the object (at least 10). Styles are copied so that
// style references still resolve. A ReportTitle band that does not stretch holds a clone of the
// object, and the prepared result of running that definition is returned.
std::shared_ptr<PreparedReport> renderObject(const Definition& def, const Object& object) {
    const double w = std::fabs(object.width), h = std::fabs(object.height);
    auto d = std::make_unique<Definition>();
    d->styles = def.styles;
    Page* p = d->addPage();
    p->paperCode = 0;
    p->paperWidth = std::max(w + 2, 10.0);
    p->paperHeight = std::max(h + 2, 10.0);
    p->marginLeft = p->marginTop = p->marginRight = p->marginBottom = 0;
    auto band = std::make_unique<Band>(BandKind::ReportTitle);
    band->height = h + 1;
    band->stretch = false;
    auto c = object.clone();
    // A negative width or height runs back from left/top, so the clone starts at the far end. For
    // example, width -30 gives left 30, and the object covers 0 to 30 on the paper.
    c->left = object.width < 0 ? w : 0;
    c->top = object.height < 0 ? h : 0;
    // Forced on, so that an object hidden in the report still gets a picture; ObjectItem::paint
    // marks it with a grey veil instead.
    c->visible = c->printable = true;
    c->cellOf.clear();
    if (Memo* m = c->asMemo()) {
        m->expressionsEnabled = false;  // the author sees the tags as written
        // Without stretching, the picture keeps the designed height rather than growing with its
        // text.
        m->stretch = false;
        m->highlight = Highlight();
    } else if (RichText* rt = c->asRichText()) {
        rt->stretch = false;
    }
    band->add(std::move(c));
    p->addBand(std::move(band));
    Report r;
    r.setDefinition(std::move(d));
    r.prepare();
    return r.preparedShared();
}

// Parses each [tag] of the memo text as an expression and collects one "[tag]: error" line per
// failure, joined by newlines. Literal parts are skipped, and an empty result means every tag
// parsed.
QString checkMemoText(const QString& t) {
    const expr::TextTemplate tpl = expr::splitTemplate(t);
    QStringList problems;
    for (const expr::TextPart& part : tpl.parts) {
        if (!part.tag) continue;
        QString e;
        if (!expr::parse(part.text, &e)) problems << QStringLiteral("[%1]: %2").arg(part.text, e);
    }
    return problems.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- bands

BandItem::BandItem(PageScene* scene, Band* band, int depth, const QRectF& area)
    : scene_(scene), band_(band), depth_(depth), area_(area) {
    // A z value of -1 keeps bands under the objects, which stay at the default 0, so clicks reach
    // objects first.
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setZValue(-1);
}

// Covers the label strip above the area, plus 1 unit to each side and 3 below for the outline pen.
QRectF BandItem::boundingRect() const {
    return QRectF(area_.left() - 1, area_.top() - kLabelHeight, area_.width() + 2,
                  area_.height() + kLabelHeight + 3);
}

// The label strip is indented 12 units per nesting depth and darkened when selected. While
// resizing, the area is drawn at newHeight_, so the new height shows live before it is committed.
void BandItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QColor c = kBandColors[static_cast<int>(band_->bandKind)];
    const QRectF label(area_.left() + depth_ * 12, area_.top() - kLabelHeight,
                       area_.width() - depth_ * 12, kLabelHeight);
    p->fillRect(label, isSelected() ? c.darker(130) : c);
    p->setPen(QColor(0x40, 0x40, 0x40));
    QFont f = makeFont(FontSpec{QStringLiteral("Arial"), 7.5}, 96);
    p->setFont(f);
    p->drawText(label.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandLabel(*band_));
    const double h = resizing_ ? newHeight_ : area_.height();
    const QRectF area(area_.left(), area_.top(), area_.width(), h);
    p->fillRect(area, QColor(255, 255, 255));
    p->setPen(QPen(c.darker(isSelected() ? 170 : 120), 0));
    p->drawRect(area);
    if (depth_ > 0) p->fillRect(QRectF(area_.left(), area_.top() - kLabelHeight, 3, kLabelHeight + h), c.darker(140));
    // A grid line every fifth grid step; no grid at all when the step is 1 or less.
    if (scene_->showGrid && scene_->gridStep > 1) {
        p->setPen(QPen(QColor(0xd8, 0xd8, 0xd8), 0));
        for (double x = area.left() + scene_->gridStep * 5; x < area.right();
             x += scene_->gridStep * 5)
            p->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        for (double y = area.top() + scene_->gridStep * 5; y < area.bottom();
             y += scene_->gridStep * 5)
            p->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
}

// True within 3 units above or below the bottom edge and inside the band's horizontal extent; this
// is the grip for resizing the band.
bool BandItem::onBottomEdge(const QPointF& pt) const {
    return std::fabs(pt.y() - area_.bottom()) <= 3 && pt.x() >= area_.left() &&
           pt.x() <= area_.right();
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e) {
    setCursor(onBottomEdge(e->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// Every press makes this the current band. A left press on the bottom edge starts a resize. A left
// press inside the design area is ignored, so the view's rubber band takes it. Any other press is
// on the label, or uses another button, and selects the band: Ctrl adds it to the selection and
// Shift toggles it.
void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    scene_->setCurrentBand(band_);
    if (e->button() == Qt::LeftButton && onBottomEdge(e->pos())) {
        resizing_ = true;
        newHeight_ = area_.height();
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && e->pos().y() >= area_.top()) {
        // The empty design area starts a rubber band (the view selects the band on a click).
        e->ignore();
        return;
    }
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) scene_->clearSelection();
    setSelected(e->modifiers() & Qt::ShiftModifier ? !isSelected() : true);
    e->accept();
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    if (!resizing_) return;
    prepareGeometryChange();
    // The height follows the mouse snapped to the grid and never drops below 0.
    newHeight_ = std::max(0.0, scene_->snapped(e->pos().y() - area_.top()));
    update();
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    if (!resizing_) return;
    resizing_ = false;
    // Committed as text through setProperty, so the resize is one undo step. The rebuild that
    // follows the changed signal replaces this item.
    scene_->document()->setProperty(band_, QStringLiteral("height"), lengthText(newHeight_));
}

// ---------------------------------------------------------------- objects

ObjectItem::ObjectItem(PageScene* scene, Object* object, BandItem* band)
    : scene_(scene), object_(object), band_(band) {
    setFlags(ItemIsSelectable | ItemIsMovable);
    setAcceptHoverEvents(true);
    // Placed where the definition has it: snapping is for what the user moves, so it starts
    // only after the item stands.
    setPos(band->area().topLeft() + QPointF(object->left, object->top));
    // ItemPositionChange is only delivered to itemChange once this flag is set.
    setFlag(ItemSendsGeometryChanges);
}

// The rectangle drawn, relative to pos(). During a resize it uses the live size of resizeRect_. It
// is normalised, so a line with negative width or height still gets a proper rectangle.
QRectF ObjectItem::shape_() const {
    const QRectF r = handle_ >= 0 ? QRectF(0, 0, resizeRect_.width(), resizeRect_.height())
                                  : QRectF(0, 0, object_->width, object_->height);
    return r.normalized();
}

QRectF ObjectItem::boundingRect() const {
    return shape_().adjusted(-kHandle, -kHandle, kHandle, kHandle);
}

// The rectangle relative to the band. During a resize this is resizeRect_, which is already
// band-relative; otherwise it is the dragged position with the object's size.
QRectF ObjectItem::geometry() const {
    if (handle_ >= 0) return resizeRect_;
    const QPointF at = pos() - band_->area().topLeft();
    return QRectF(at.x(), at.y(), object_->width, object_->height);
}

void ObjectItem::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF r = shape_();
    // No picture during a resize, because the cached one has the old size.
    if (handle_ < 0) {
        if (auto pic = scene_->pictureOf(object_); pic && pic->pageCount() > 0) {
            p->save();
            p->translate(r.topLeft());
            // Clipped one unit beyond the object so the picture cannot spill over its neighbours.
            p->setClipRect(QRectF(0, 0, r.width() + 1, r.height() + 1));
            renderPage(*pic, 0, *p);
            p->restore();
        }
    }
    p->setBrush(Qt::NoBrush);
    // Subreports and pictures get their name as a label; a subreport also names its target page
    // after an arrow.
    if (object_->kind() == ObjectKind::Subreport || object_->kind() == ObjectKind::Picture) {
        p->setPen(QPen(QColor(0x60, 0x60, 0xa0), 0));
        QString label = object_->name;
        if (const Subreport* s = object_->asSubreport()) label += QStringLiteral(" → ") + s->page;
        p->setFont(makeFont(FontSpec{QStringLiteral("Arial"), 7}, 96));
        p->drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, label);
    }
    if (!object_->visible) p->fillRect(r, QColor(128, 128, 128, 40));
    p->setPen(QPen(isSelected() ? QColor(0x20, 0x60, 0xe0) : QColor(0xb0, 0xb0, 0xb0), 0,
                   isSelected() ? Qt::SolidLine : Qt::DotLine));
    // Lines are framed only when selected; every other object always has a dotted or solid frame.
    if (object_->kind() != ObjectKind::Line || isSelected()) p->drawRect(r);
    if (isSelected()) {
        p->setBrush(QColor(0x20, 0x60, 0xe0));
        const double xs[] = {r.left(), r.center().x(), r.right()};
        const double ys[] = {r.top(), r.center().y(), r.bottom()};
        // Eight handles on the corners and edge midpoints; the centre is skipped.
        for (double x : xs)
            for (double y : ys)
                if (!(x == r.center().x() && y == r.center().y()))
                    p->drawRect(QRectF(x - kHandle / 2, y - kHandle / 2, kHandle, kHandle));
    }
}

// Returns handle 0 to 7, clockwise from the top-left corner; this order matches the cursor table
// in hoverMoveEvent and the switch in mouseMoveEvent. Each handle reacts within kHandle on either
// side, so only selected items have handles, and -1 means none was hit.
int ObjectItem::handleAt(const QPointF& pt) const {
    if (!isSelected()) return -1;
    const QRectF r = QRectF(0, 0, object_->width, object_->height).normalized();
    const QPointF hs[] = {r.topLeft(),     {r.center().x(), r.top()},    r.topRight(),
                          {r.right(), r.center().y()}, r.bottomRight(),
                          {r.center().x(), r.bottom()}, r.bottomLeft(),
                          {r.left(), r.center().y()}};
    for (int i = 0; i < 8; ++i)
        if (std::fabs(pt.x() - hs[i].x()) <= kHandle && std::fabs(pt.y() - hs[i].y()) <= kHandle)
            return i;
    return -1;
}

void ObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* e) {
    // Corners get diagonal cursors and edge midpoints straight ones. For example, handle 0
    // (top-left) gets SizeFDiag and handle 2 (top-right) gets SizeBDiag.
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int h = handleAt(e->pos());
    setCursor(h < 0 ? Qt::SizeAllCursor : shapes[h]);
}

QVariant ObjectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    // Snaps only while the whole item is being dragged. Snapping is done relative to the band's
    // origin, so the grid starts at the band corner. For example, with the band at x 38 and step
    // 8, scene x 50 is local 12, which rounds to 16, giving scene x 54.
    if (change == ItemPositionChange && scene_->snap && dragging_ && handle_ < 0) {
        const QPointF origin = band_->area().topLeft();
        const QPointF p = value.toPointF() - origin;
        return QPointF(scene_->snapped(p.x()), scene_->snapped(p.y())) + origin;
    }
    return QGraphicsItem::itemChange(change, value);
}

void ObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* e) {
    scene_->setCurrentBand(band_->band());
    dragging_ = false;
    toggled_ = false;
    // The toggle bypasses the base handler, so no drag starts from this press.
    if (e->button() == Qt::LeftButton && e->modifiers() & Qt::ShiftModifier) {
        // Shift adds to the selection (or takes out); the release must not reselect.
        setSelected(!isSelected());
        toggled_ = true;
        e->accept();
        return;
    }
    handle_ = e->button() == Qt::LeftButton ? handleAt(e->pos()) : -1;
    if (handle_ >= 0) {
        // A resize starts from the object's own band-relative rectangle.
        resizeRect_ = QRectF(object_->left, object_->top, object_->width, object_->height);
        e->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(e);
}

void ObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* e) {
    // A Shift toggle never drags.
    if (toggled_) return;
    // A click that shakes a pixel is still a click: nothing moves before the drag distance.
    if (!dragging_ && (e->screenPos() - e->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() <
                          QApplication::startDragDistance())
        return;
    // Marks every selected item as dragging, because the base class moves all selected items
    // together and each one needs to snap in its own itemChange.
    if (!dragging_) {
        dragging_ = true;
        for (QGraphicsItem* i : scene_->selectedItems())
            if (auto* o = dynamic_cast<ObjectItem*>(i)) o->dragging_ = true;
    }
    if (handle_ < 0) {
        QGraphicsItem::mouseMoveEvent(e);
        return;
    }
    const QPointF at = e->scenePos() - band_->area().topLeft();
    const double x = scene_->snapped(at.x()), y = scene_->snapped(at.y());
    // Rebuilt from the object's stored rectangle on each move, so only the grabbed edge or corner
    // follows the mouse.
    QRectF r(object_->left, object_->top, object_->width, object_->height);
    const bool line = object_->kind() == ObjectKind::Line;
    switch (handle_) {
        case 0: r.setTopLeft({x, y}); break;
        case 1: r.setTop(y); break;
        case 2: r.setTopRight({x, y}); break;
        case 3: r.setRight(x); break;
        case 4: r.setBottomRight({x, y}); break;
        case 5: r.setBottom(y); break;
        case 6: r.setBottomLeft({x, y}); break;
        case 7: r.setLeft(x); break;
        default: break;
    }
    // Boxes are clamped to no less than zero size. A line may go negative, which flips its
    // direction.
    if (!line) r = QRectF(r.left(), r.top(), std::max(0.0, r.width()), std::max(0.0, r.height()));
    prepareGeometryChange();
    resizeRect_ = r;
    // Moves the item so that its top-left follows the rectangle; itemChange does not snap here
    // because handle_ is set.
    setPos(band_->area().topLeft() + r.topLeft());
    update();
}

void ObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    const bool moved = dragging_;
    // Cleared on every item, since the press marked all selected ones.
    for (QGraphicsItem* i : scene_->items())
        if (auto* o = dynamic_cast<ObjectItem*>(i)) o->dragging_ = false;
    if (toggled_) {
        toggled_ = false;
        e->accept();
        return;
    }
    if (handle_ >= 0) {
        const QRectF r = resizeRect_;
        handle_ = -1;
        // A click on a handle without moving changes nothing; a real resize is one setGeometry
        // step.
        if (moved) scene_->document()->setGeometry({object_}, {r});
        e->accept();
        return;
    }
    QGraphicsItem::mouseReleaseEvent(e);
    // commitMoves gathers every selected item that moved, so a group drag becomes one undo step.
    if (moved) scene_->commitMoves();
}

void ObjectItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* e) {
    if (Memo* m = object_->asMemo()) {
        // Passes the memo to the scene's requestTextEdit; a memo is edited as text rather than
        // dragged.
        scene_->requestTextEdit(m);
        e->accept();
        return;
    }
    QGraphicsItem::mouseDoubleClickEvent(e);
}

// ---------------------------------------------------------------- scene

PageScene::PageScene(Document* doc, Page* page, QObject* parent)
    : QGraphicsScene(parent), doc_(doc), page_(page) {
    // Document edits arrive as changed signals and are turned into deferred rebuilds. The first
    // build runs at once so that items exist immediately.
    connect(doc_, &Document::changed, this, &PageScene::scheduleRebuild);
    rebuild();
}

// Rounds to the nearest multiple of gridStep. For example, with step 8, 13 becomes 16 and 11
// becomes 8. With snap off or a step of 0 or less, the value is returned unchanged.
double PageScene::snapped(double v) const {
    if (!snap || gridStep <= 0) return v;
    return std::round(v / gridStep) * gridStep;
}

// Coalesces all changes made in one turn of the event loop into a single rebuild. If no view of
// the page is visible, it only marks the page stale.
void PageScene::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!rebuildPending_) return;
        // A page nobody looks at catches up when its tab is shown.
        bool shown = false;
        for (QGraphicsView* v : views()) shown = shown || v->isVisible();
        if (shown) {
            rebuild();
        } else {
            rebuildPending_ = false;
            stale_ = true;
        }
    });
}

void PageScene::refreshIfStale() {
    // A page no longer in the definition (a new one replaced it) is about to go with its view.
    if ((stale_ || rebuildPending_) && doc_->definition().indexOfPage(page_) >= 0) rebuild();
}

namespace {
// What an object's picture depends on.
std::vector<QString> pictureKey(const Object& o) {
    // Holds the text of every declared property, plus what those leave out: the image's identity,
    // a hash of the rich text and the number of chart series.
    std::vector<QString> values;
    for (const PropertyDecl& d : propertiesOf(o.kind())) values.push_back(d.get(o));
    if (const Picture* pic = const_cast<Object&>(o).asPicture())
        values.push_back(QString::number(reinterpret_cast<quintptr>(pic->image().get())));
    if (const RichText* rt = const_cast<Object&>(o).asRichText())
        values.push_back(QString::number(qHash(rt->data())));
    if (const Chart* ch = const_cast<Object&>(o).asChart())
        values.push_back(QString::number(ch->series.size()));
    return values;
}
}  // namespace

// Renders lazily on first request. operator[] creates the cache entry, and the key is recorded at
// the first render. rebuild compares keys and clears a picture whose key changed.
std::shared_ptr<PreparedReport> PageScene::pictureOf(Object* o) {
    // Checked against the object at each rebuild (every edit ends in one), not at each paint.
    Cached& c = pictures_[o];
    if (!c.picture) {
        if (c.values.empty()) c.values = pictureKey(*o);
        c.picture = renderObject(doc_->definition(), *o);
    }
    return c.picture;
}

// Discards all items and lays the page out again. The selection is saved as Object pointers, which
// stay valid because the Document keeps objects at their addresses, and is restored afterwards.
void PageScene::rebuild() {
    rebuildPending_ = false;
    stale_ = false;
    const auto selected = selectedObjects();
    // Items die here: nobody may ask for the selection until the new ones stand.
    const QSignalBlocker quiet(this);
    bands_.clear();
    items_.clear();
    clear();
    // Pictures of objects that left the page are dropped.
    std::set<Object*> alive;
    const double width = page_->pageWidth();
    const double contentWidth = std::max(40.0, width - page_->marginLeft - page_->marginRight);
    // Each band's area starts one label height below the previous strip. y then moves to the
    // bottom of the area plus kGap plus the next label.
    double y = page_->marginTop + BandItem::kLabelHeight;
    for (const BandStrip& s : bandsInPrintOrder(*page_)) {
        Band* b = s.band;
        QRectF area(page_->marginLeft, y, contentWidth, std::max(0.0, b->height));
        // A vertical data band is placed at its own left and width. Its height reaches its lowest
        // object, and is at least 20.
        if (b->bandKind == BandKind::VerticalData) {
            double h = 20;
            for (const auto& o : b->objects()) h = std::max(h, o->top + o->height);
            area = QRectF(page_->marginLeft + b->left, y, std::max(4.0, b->width), h);
        }
        auto* bi = new BandItem(this, b, s.depth, area);
        addItem(bi);
        bands_.push_back(bi);
        alive.insert(b);
        for (const auto& o : b->objects()) {
            auto* oi = new ObjectItem(this, o.get(), bi);
            addItem(oi);
            items_[o.get()] = oi;
            alive.insert(o.get());
            if (auto c = pictures_.find(o.get()); c != pictures_.end()) {
                std::vector<QString> key = pictureKey(*o);
                // A changed key clears the picture, so the next paint renders it again.
                if (key != c->second.values) c->second = Cached{std::move(key), nullptr};
            }
        }
        y = area.bottom() + kGap + BandItem::kLabelHeight;
    }
    // Drops cached pictures of objects no longer on this page.
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = alive.count(it->first) ? std::next(it) : pictures_.erase(it);
    const double height = std::max(page_->pageHeight(), y + page_->marginBottom);
    // A 30-unit grey margin around the paper, and the scene grows when the bands run past the page
    // height.
    setSceneRect(QRectF(-30, -30, width + 60, height + 60));
    selectObjects(selected);
    update();
    // Signals were blocked while the items were replaced, so one selectionChanged is sent later
    // for the whole rebuild.
    QTimer::singleShot(0, this, [this] { emit selectionChanged(); });
}

void PageScene::drawBackground(QPainter* p, const QRectF& rect) {
    p->fillRect(rect, QColor(0x9a, 0x9a, 0x9a));
    // The paper runs down to the bottom of the scene minus its 30-unit margin, so bands that
    // overflow still sit on white.
    const QRectF paper(0, 0, page_->pageWidth(), sceneRect().bottom() - 30);
    p->fillRect(paper, Qt::white);
    p->setPen(QPen(QColor(0xc0, 0xc0, 0xff), 0, Qt::DashLine));
    p->drawRect(paper.adjusted(page_->marginLeft, page_->marginTop, -page_->marginRight,
                               -page_->marginBottom));
}

// Selected bands come first, then selected objects in band and object order, so the result does
// not depend on the scene's own order.
std::vector<Object*> PageScene::selectedObjects() const {
    std::vector<Object*> out;
    for (BandItem* b : bands_)
        if (b->isSelected()) out.push_back(b->band());
    for (BandItem* b : bands_)
        for (const auto& o : b->band()->objects()) {
            auto it = items_.find(o.get());
            if (it != items_.end() && it->second->isSelected()) out.push_back(o.get());
        }
    return out;
}

// Objects not on this page are ignored.
void PageScene::selectObjects(const std::vector<Object*>& objects) {
    clearSelection();
    for (Object* o : objects) {
        if (auto it = items_.find(o); it != items_.end()) it->second->setSelected(true);
        for (BandItem* b : bands_)
            if (b->band() == o) b->setSelected(true);
    }
}

// The band of the first selected object whose bandOf is not null; otherwise the remembered band,
// but only while it is still laid out, so a band removed since then is not returned.
Band* PageScene::currentBand() const {
    for (Object* o : selectedObjects())
        if (Band* b = bandOf(o)) return b;
    for (BandItem* b : bands_)
        if (b->band() == currentBand_) return currentBand_;
    return nullptr;
}

// The area is extended upward to include the label. The first match in print order wins.
BandItem* PageScene::bandAt(const QPointF& pos) const {
    for (BandItem* b : bands_)
        if (b->area().adjusted(0, -BandItem::kLabelHeight, 0, 0).contains(pos)) return b;
    return nullptr;
}

ObjectItem* PageScene::itemFor(Object* o) const {
    auto it = items_.find(o);
    return it == items_.end() ? nullptr : it->second;
}

BandItem* PageScene::dropBandAt(const QPointF& pos, BandItem* own) const {
    // Its own band keeps an object that stays inside it; else the band under its corner, and
    // between or beyond the strips the nearest horizontal one.
    if (own && own->area().contains(pos)) return own;
    for (BandItem* b : bands_)
        if (b->area().contains(pos)) return b;
    // Vertical data bands are left out of the nearest search. Example: a point 10 above band A and
    // 12 below band B weighs 5 against 12, so A wins.
    BandItem* best = nullptr;
    double bestDistance = 0;
    for (BandItem* b : bands_) {
        if (b->band()->bandKind == BandKind::VerticalData) continue;
        const QRectF a = b->area();
        const double d = pos.y() < a.top() ? a.top() - pos.y()
                         : pos.y() > a.bottom() ? pos.y() - a.bottom() : 0.0;
        // A label belongs to the band below it.
        const double weighted = pos.y() < a.top() ? d * 0.5 : d;
        if (!best || weighted < bestDistance) {
            best = b;
            bestDistance = weighted;
        }
    }
    return best ? best : own;
}

// Collects every selected object whose item left its stored position, and hands them all to
// moveObjects in one call, which makes one undo step.
void PageScene::commitMoves() {
    std::vector<Object*> objects;
    std::vector<Band*> bands;
    std::vector<QRectF> rects;
    for (BandItem* b : bands_)
        for (const auto& o : b->band()->objects()) {
            ObjectItem* item = itemFor(o.get());
            if (!item || !item->isSelected()) continue;
            const QRectF g = item->geometry();
            if (g.topLeft() == QPointF(o->left, o->top)) continue;
            BandItem* target = dropBandAt(item->pos(), b);
            QRectF r = g;
            // When the band changes, the position is recomputed relative to the new band and
            // snapped there; otherwise the dragged, already snapped geometry is kept.
            if (target != b) {
                const QPointF at = item->pos() - target->area().topLeft();
                r.moveTopLeft(QPointF(snapped(at.x()), snapped(at.y())));
            }
            objects.push_back(o.get());
            bands.push_back(target->band());
            rects.push_back(r);
        }
    doc_->moveObjects(objects, bands, rects);
}

// ---------------------------------------------------------------- view

PageView::PageView(PageScene* scene, QWidget* parent) : QGraphicsView(scene, parent), scene_(scene) {
    setDragMode(RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    // The rulers are drawn at fixed viewport positions in drawForeground, so the whole viewport is
    // repainted on every update.
    setViewportUpdateMode(FullViewportUpdate);
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(scene, &PageScene::textEditRequested, this, &PageView::editText);
    setZoom(100);
}

void PageView::setZoom(int percent) {
    zoom_ = std::clamp(percent, kMinZoom, kMaxZoom);
    // Report units are 1/96 inch: 100 % shows the page at its size on a 96 dpi screen.
    resetTransform();
    scale(zoom_ / 100.0, zoom_ / 100.0);
    viewport()->update();
}

// The view clips to its scene, so scene positions are mapped to viewport pixels and drawn with the
// transform reset.
void PageView::drawForeground(QPainter* p, const QRectF&) {
    // Rulers in millimetres from the page margins, over the top and left edge of the view.
    constexpr int kRuler = 18;
    QWidget* vp = viewport();
    p->save();
    p->resetTransform();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(QRect(0, 0, vp->width(), kRuler), QColor(0xee, 0xee, 0xee));
    p->fillRect(QRect(0, 0, kRuler, vp->height()), QColor(0xee, 0xee, 0xee));
    p->setPen(QColor(0x50, 0x50, 0x50));
    QFont f = font();
    f.setPixelSize(8);
    p->setFont(f);
    const double unitsPerMm = 96.0 / 25.4;
    const QPointF s0 = mapToScene(QPoint(0, 0));
    const QPointF s1 = mapToScene(QPoint(vp->width(), vp->height()));
    // Below 100 % zoom a millimetre is under 4 pixels, so only every fifth millimetre gets a tick.
    const int every = zoom_ < 100 ? 5 : 1;
    const double ox = scene_->page()->marginLeft, oy = scene_->page()->marginTop;
    // Starts at the millimetre just left of the view, counted from the left margin. The loop may
    // start below zero, and -5 % 5 is 0, so ticks left of the margin keep the same rhythm.
    for (int mm = static_cast<int>(std::floor((s0.x() - ox) / unitsPerMm));
         mm <= (s1.x() - ox) / unitsPerMm; ++mm) {
        if (mm % every) continue;
        const int x = mapFromScene(QPointF(ox + mm * unitsPerMm, 0)).x();
        // Ticks under the vertical ruler strip are skipped.
        if (x < kRuler) continue;
        // Ticks are 9 pixels at each 10 mm, 6 at each 5 mm and 3 otherwise; numbers appear every
        // 10 mm.
        const int len = mm % 10 == 0 ? 9 : (mm % 5 == 0 ? 6 : 3);
        p->drawLine(x, kRuler - len, x, kRuler - 1);
        if (mm % 10 == 0) p->drawText(x + 2, 8, QString::number(mm));
    }
    for (int mm = static_cast<int>(std::floor((s0.y() - oy) / unitsPerMm));
         mm <= (s1.y() - oy) / unitsPerMm; ++mm) {
        if (mm % every) continue;
        const int y = mapFromScene(QPointF(0, oy + mm * unitsPerMm)).y();
        if (y < kRuler) continue;
        const int len = mm % 10 == 0 ? 9 : (mm % 5 == 0 ? 6 : 3);
        p->drawLine(kRuler - len, y, kRuler - 1, y);
        if (mm % 10 == 0) p->drawText(1, y - 2, QString::number(mm));
    }
    p->fillRect(QRect(0, 0, kRuler, kRuler), QColor(0xdd, 0xdd, 0xdd));
    p->restore();
}

void PageView::showEvent(QShowEvent* e) {
    // Catches up on a rebuild skipped while the page was hidden, before the first paint.
    scene_->refreshIfStale();
    QGraphicsView::showEvent(e);
    if (shown_) return;
    shown_ = true;  // the first look starts at the top of the page
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void PageView::mousePressEvent(QMouseEvent* e) {
    // Any open text edit is committed before the press acts.
    if (editor_) commitTextEdit();
    pressAt_ = e->position().toPoint();
    QGraphicsView::mousePressEvent(e);
}

void PageView::wheelEvent(QWheelEvent* e) {
    if (e->modifiers() & Qt::ControlModifier) {
        // Only the direction of the wheel counts: one zoom step per event, whatever the delta.
        if (const int dy = e->angleDelta().y(); dy != 0) emit zoomStepRequested(dy > 0 ? 1 : -1);
        e->accept();
        return;
    }
    QGraphicsView::wheelEvent(e);
}

void PageView::contextMenuEvent(QContextMenuEvent* e) {
    // The menu acts on what is under the mouse: an object not yet selected becomes the selection.
    const QPointF at = mapToScene(e->pos());
    Object* hit = nullptr;
    // items() lists the topmost item first, so the object in front is hit.
    for (QGraphicsItem* it : scene_->items(at))
        if (auto* oi = dynamic_cast<ObjectItem*>(it)) {
            hit = oi->object();
            break;
        }
    if (!hit)
        for (BandItem* b : scene_->bandItems())
            if (b->area().adjusted(0, -BandItem::kLabelHeight, 0, 0).contains(at)) hit = b->band();
    if (hit) {
        const auto sel = scene_->selectedObjects();
        // Right-clicking inside an existing selection keeps the whole selection for the menu.
        if (std::find(sel.begin(), sel.end(), hit) == sel.end()) scene_->selectObjects({hit});
        if (Band* b = bandOf(hit)) scene_->setCurrentBand(b);
    }
    emit contextMenuRequested(e->globalPos());
    e->accept();
}

void PageView::mouseMoveEvent(QMouseEvent* e) {
    QGraphicsView::mouseMoveEvent(e);
    // The rubber band selects objects only: a band is chosen by its label.
    if (!rubberBandRect().isNull())
        for (BandItem* b : scene_->bandItems())
            if (b->isSelected()) b->setSelected(false);
}

void PageView::mouseReleaseEvent(QMouseEvent* e) {
    // A click is a left release that moved less than the drag distance since the press.
    const bool click = e->button() == Qt::LeftButton &&
                       (e->position().toPoint() - pressAt_).manhattanLength() <
                           QApplication::startDragDistance();
    QGraphicsView::mouseReleaseEvent(e);
    if (!click) return;
    // A click on the empty area of a band selects the band.
    const QPointF at = mapToScene(e->position().toPoint());
    for (QGraphicsItem* it : scene_->items(at))
        if (dynamic_cast<ObjectItem*>(it)) return;
    // Only the design area counts here; a click on a label is handled by the BandItem press.
    for (BandItem* b : scene_->bandItems())
        if (b->area().contains(at)) {
            if (e->modifiers() & Qt::ShiftModifier)
                b->setSelected(!b->isSelected());
            else
                scene_->selectObjects({b->band()});
            return;
        }
}

void PageView::keyPressEvent(QKeyEvent* e) {
    const auto selected = scene_->selectedObjects();
    std::vector<Object*> objects;
    // Bands are left out, because arrow keys act on objects only.
    for (Object* o : selected)
        if (o->kind() != ObjectKind::Band) objects.push_back(o);
    int dx = 0, dy = 0;
    switch (e->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        default: break;
    }
    if ((dx || dy) && !objects.empty()) {
        // Arrows move by a grid step (Ctrl: one unit); with Shift they resize.
        const double step = e->modifiers() & Qt::ControlModifier ? 1.0 : scene_->gridStep;
        std::vector<QRectF> rects;
        for (Object* o : objects) {
            QRectF r(o->left, o->top, o->width, o->height);
            if (e->modifiers() & Qt::ShiftModifier) {
                r.setWidth(std::max(0.0, r.width() + dx * step));
                r.setHeight(std::max(0.0, r.height() + dy * step));
            } else {
                r.translate(dx * step, dy * step);
            }
            rects.push_back(r);
        }
        // Mergeable, so a run of arrow presses on the same objects becomes one undo step.
        scene_->document()->setGeometry(objects, rects, true);
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && objects.size() == 1 &&
        objects[0]->asMemo()) {
        editText(objects[0]->asMemo());
        e->accept();
        return;
    }
    QGraphicsView::keyPressEvent(e);
}

void PageView::dragEnterEvent(QDragEnterEvent* e) {
    // Any text drag is accepted; dropEvent uses the text as a tag.
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(e);
}

void PageView::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(e);
}

void PageView::dropEvent(QDropEvent* e) {
    const QString tag = e->mimeData()->text();
    const QPointF at = mapToScene(e->position().toPoint());
    Document* doc = scene_->document();
    for (QGraphicsItem* it : scene_->items(at)) {
        // The topmost memo under the drop takes the tag, through setProperty so it can be undone.
        if (auto* oi = dynamic_cast<ObjectItem*>(it); oi && oi->object()->asMemo()) {
            // Dropped on a memo: the tag goes at the end of its text.
            doc->setProperty(oi->object(), QStringLiteral("Text"), oi->object()->asMemo()->text + tag);
            e->acceptProposedAction();
            return;
        }
    }
    if (BandItem* b = scene_->bandAt(at)) {
        // Anywhere else in a band, a new 120×18 memo holding the tag is placed at the snapped drop
        // point, with its top clamped to the band.
        auto m = std::make_unique<Memo>();
        m->text = tag;
        m->left = scene_->snapped(at.x() - b->area().left());
        m->top = scene_->snapped(std::max(0.0, at.y() - b->area().top()));
        m->width = 120;
        m->height = 18;
        Object* o = doc->insertObject(b->band(), std::move(m));
        // Rebuilt at once rather than waiting for the scheduled rebuild, so that selectObjects
        // finds the new item.
        scene_->rebuild();
        scene_->selectObjects({o});
        e->acceptProposedAction();
    }
}

void PageView::editText(Memo* memo) {
    // Only one editor exists at a time; a previous one is committed first.
    if (editor_) commitTextEdit();
    ObjectItem* item = scene_->itemFor(memo);
    if (!item) return;
    editing_ = memo;
    const QRect r = mapFromScene(item->sceneBoundingRect()).boundingRect();
    editor_ = new QPlainTextEdit(viewport());
    editor_->setObjectName(QStringLiteral("memoTextEditor"));
    editor_->setPlainText(memo->text);
    // Covers the item's view rectangle, and is at least 160×60 pixels so that small memos stay
    // editable.
    editor_->setGeometry(r.x(), r.y(), std::max(r.width(), 160), std::max(r.height(), 60));
    editor_->installEventFilter(this);
    editorError_ = new QLabel(viewport());
    editorError_->setObjectName(QStringLiteral("memoTextError"));
    editorError_->setStyleSheet(QStringLiteral("background:#fff3c0; color:#a00000; padding:2px"));
    // The error label sits just below the editor and shows only while a tag fails to parse.
    editorError_->move(editor_->x(), editor_->y() + editor_->height());
    connect(editor_, &QPlainTextEdit::textChanged, this, &PageView::checkEditorText);
    checkEditorText();
    editor_->show();
    editor_->setFocus();
}

void PageView::checkEditorText() {
    if (!editor_ || !editorError_) return;
    const QString problems = checkMemoText(editor_->toPlainText());
    editorError_->setText(problems.isEmpty() ? QString()
                                             : text("ExpressionError") + QStringLiteral(": ") +
                                                   messageText(problems));
    editorError_->adjustSize();
    editorError_->setVisible(!problems.isEmpty());
    // Each change also reports status through message: either the ok text or the same error text.
    emit message(problems.isEmpty() ? text("ExpressionOk") : editorError_->text());
}

void PageView::commitTextEdit() {
    if (!editor_) return;
    const QString t = editor_->toPlainText();
    Memo* m = editing_;
    // The editor is torn down before the edit is applied. setProperty leads to a rebuild, and a
    // deferred FocusOut commit then finds no editor and does nothing.
    cancelTextEdit();
    if (m && t != m->text) scene_->document()->setProperty(m, QStringLiteral("Text"), t);
}

void PageView::cancelTextEdit() {
    editing_ = nullptr;
    if (editor_) {
        // The filter is removed before hiding, so the focus loss from the hide does not schedule
        // another commit. deleteLater is used because this can run from inside the editor's own
        // key event.
        editor_->removeEventFilter(this);
        editor_->hide();
        editor_->deleteLater();
    }
    if (editorError_) editorError_->deleteLater();
    editor_ = nullptr;
    editorError_ = nullptr;
    setFocus();
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Escape drops the edit; Ctrl+Enter commits it, while plain Enter reaches the editor
            // as a new line.
            if (k->key() == Qt::Key_Escape) {
                cancelTextEdit();
                return true;
            }
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                k->modifiers() & Qt::ControlModifier) {
                commitTextEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Deferred, so the editor is not torn down inside its own focus-out event.
            QTimer::singleShot(0, this, [this] { commitTextEdit(); });
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

}  // namespace tiberlan::engine::designer
