/*
 * Changes a report definition only by pushing undo commands onto the document's stack, so every
 * edit can be undone and each applied command emits changed(). Property edits are tried on the
 * object, recorded as before/after snapshots of all declared values, put back, and then replayed
 * by a command. Moves, inserts, removals, reordering and pastes each have their own command; an
 * item taken out of the tree is owned by the command until it goes back. Operations on several
 * objects are wrapped in macros so that one undo reverts them all. Object names are kept unique
 * across the whole definition.
 */
#include "designer/Document.h"

#include <QSet>
#include <algorithm>
#include <functional>

#include "designer/Texts.h"
#include "engine/Properties.h"
#include "engine/Report.h"
#include "xml/DefinitionXml.h"

namespace tiberlan::engine::designer {

// Walks up the parent chain until it reaches a page; returns null for null input or for an object
// with no page above it.
Page* pageOf(Object* o) {
    while (o && o->kind() != ObjectKind::Page) o = o->parent();
    return o ? o->asPage() : nullptr;
}

// Looks only one level up: a band returns itself, any other object returns its direct parent when
// that parent is a band.
Band* bandOf(Object* o) {
    if (!o) return nullptr;
    if (o->kind() == ObjectKind::Band) return o->asBand();
    return o->parent() ? o->parent()->asBand() : nullptr;
}

namespace {

// Every declared value of an object. A property may move others with it (a paper code sets
// the paper size), so undo puts all of them back, in file order.
using Snapshot = std::vector<QString>;

// Values are taken in the declaration order of the object's kind; restore pairs them by index, so
// a snapshot must only be restored onto an object of the same kind.
Snapshot snapshot(const Object& o) {
    Snapshot s;
    for (const PropertyDecl& d : propertiesOf(o.kind())) s.push_back(d.get(o));
    return s;
}

// Sets are made without an error sink, and the loop stops at the shorter of the declaration list
// and the snapshot.
void restore(Object& o, const Snapshot& s) {
    const auto& decls = propertiesOf(o.kind());
    for (size_t i = 0; i < decls.size() && i < s.size(); ++i) decls[i].set(o, s[i], nullptr);
}

// QUndoStack::push calls redo at once, so pushing this command is what applies the after snapshot.
class PropertyCommand : public QUndoCommand {
  public:
    PropertyCommand(Document* doc, Object* o, Snapshot before, Snapshot after)
        : doc_(doc), o_(o), before_(std::move(before)), after_(std::move(after)) {}
    void redo() override { apply(after_); }
    void undo() override { apply(before_); }

  private:
    void apply(const Snapshot& s) {
        restore(*o_, s);
        emit doc_->changed();
    }
    Document* doc_;
    Object* o_;
    Snapshot before_, after_;
};

class GeometryCommand : public QUndoCommand {
  public:
    GeometryCommand(Document* doc, std::vector<Object*> objects, std::vector<QRectF> after,
                    bool mergeable)
        : doc_(doc), objects_(std::move(objects)), after_(std::move(after)),
          mergeable_(mergeable) {
        // The before rectangles are read from the objects as they are now, so the command must be
        // built before the new geometry is applied. For example, 10,10,50,20 to 30,10,50,20 keeps
        // the size and is captioned as a move; any changed size makes it a resize.
        bool sized = false;
        for (size_t i = 0; i < objects_.size(); ++i) {
            Object* o = objects_[i];
            before_.emplace_back(o->left, o->top, o->width, o->height);
            sized = sized || before_.back().size() != after_[i].size();
        }
        setText(designer::text(sized ? "UndoResize" : "UndoMove"));
    }
    // Mergeable commands share id 1, while -1 tells QUndoStack never to merge; the stack only
    // calls mergeWith on commands with equal ids.
    int id() const override { return mergeable_ ? 1 : -1; }
    // Merging keeps this command's before rectangles and takes the newer after rectangles, so many
    // small steps of one drag undo back to where the drag began. It needs the same objects in the
    // same order.
    bool mergeWith(const QUndoCommand* other) override {
        auto* g = static_cast<const GeometryCommand*>(other);
        if (!g->mergeable_ || g->objects_ != objects_) return false;
        after_ = g->after_;
        return true;
    }
    void redo() override { apply(after_); }
    void undo() override { apply(before_); }

  private:
    // Expects one rectangle per object, in the order of objects_.
    void apply(const std::vector<QRectF>& rects) {
        for (size_t i = 0; i < objects_.size(); ++i) {
            Object* o = objects_[i];
            o->left = rects[i].x();
            o->top = rects[i].y();
            o->width = rects[i].width();
            o->height = rects[i].height();
        }
        emit doc_->changed();
    }
    Document* doc_;
    std::vector<Object*> objects_;
    std::vector<QRectF> before_, after_;
    bool mergeable_;
};

// Takes an object out of its band and puts it at the end of another, with a new rectangle;
// undo puts it back at its old place in the old band.
class RebandCommand : public QUndoCommand {
  public:
    // The source band and the old index are read at construction, so the object must still be in
    // its original band and that band must not be null.
    RebandCommand(Document* doc, Object* o, Band* to, const QRectF& rect)
        : doc_(doc), o_(o), from_(bandOf(o)), to_(to), index_(from_->indexOfObject(o)),
          before_(o->left, o->top, o->width, o->height), after_(rect) {
        setText(designer::text("UndoMove"));
    }
    void redo() override {
        // The object is appended, which puts it on top of the target band's drawing order; its
        // index in the source band is looked up again, because other commands may have shifted it.
        to_->insertObject(static_cast<int>(to_->objects().size()),
                          from_->takeObject(from_->indexOfObject(o_)));
        apply(after_);
    }
    void undo() override {
        // Goes back to the recorded index; undo of a macro runs in reverse, so the indices of the
        // earlier commands hold again when their turn comes.
        from_->insertObject(index_, to_->takeObject(to_->indexOfObject(o_)));
        apply(before_);
    }

  private:
    void apply(const QRectF& r) {
        o_->left = r.x();
        o_->top = r.y();
        o_->width = r.width();
        o_->height = r.height();
        emit doc_->changed();
    }
    Document* doc_;
    Object* o_;
    Band* from_;
    Band* to_;
    int index_;
    QRectF before_, after_;
};

}  // namespace

// Puts an object or band into its container (redo of an insert, undo of a remove) or takes it
// out; while out, the command owns it.
class PlaceCommand : public QUndoCommand {
  public:
    // For an insert the caller hands over the item in owned; for a removal owned starts empty and
    // take fills it on the first redo.
    PlaceCommand(Document* doc, Object* container, Object* item, int index, bool insert,
                 std::unique_ptr<Object> owned = nullptr)
        : doc_(doc), container_(container), item_(item), index_(index), insert_(insert),
          owned_(std::move(owned)) {
        setText(designer::text(insert ? "UndoInsert" : "UndoRemove") + QLatin1Char(' ') + item->name);
    }
    void redo() override { insert_ ? put() : take(); }
    void undo() override { insert_ ? take() : put(); }

  private:
    bool isBand() const { return item_->kind() == ObjectKind::Band; }
    // A band is moved into a Band pointer and goes into the band list of a page or band; any other
    // item goes into the band's object list. In both cases ownership leaves the command.
    void put() {
        std::unique_ptr<Band> band;
        if (isBand()) band.reset(static_cast<Band*>(owned_.release()));
        if (Page* p = container_->asPage())
            p->insertBand(index_, std::move(band));
        else if (Band* b = container_->asBand()) {
            if (band)
                b->insertBand(index_, std::move(band));
            else
                b->insertObject(index_, std::move(owned_));
        }
        emit doc_->changed();
    }
    // The item's index is looked up at the time of the call, and the container's ownership moves
    // back into owned_.
    void take() {
        if (Page* p = container_->asPage())
            owned_ = p->takeBand(p->indexOfBand(static_cast<Band*>(item_)));
        else if (Band* b = container_->asBand())
            owned_ = isBand() ? std::unique_ptr<Object>(
                                    b->takeBand(b->indexOfBand(static_cast<Band*>(item_))))
                              : b->takeObject(b->indexOfObject(item_));
        emit doc_->changed();
    }
    Document* doc_;
    Object* container_;
    Object* item_;
    int index_;
    bool insert_;
    std::unique_ptr<Object> owned_;
};

// Keeps a raw pointer to the page so undo can find it after the definition has taken ownership of
// it.
class PageCommand : public QUndoCommand {
  public:
    PageCommand(Document* doc, std::unique_ptr<Page> page)
        : doc_(doc), page_(page.get()), owned_(std::move(page)) {
        setText(designer::text("UndoPage"));
    }
    void redo() override {
        Definition& d = doc_->definition();
        // Redo always appends the page after the existing pages.
        d.insertPage(d.pageCount(), std::move(owned_));
        emit doc_->changed();
    }
    void undo() override {
        Definition& d = doc_->definition();
        owned_ = d.takePage(d.indexOfPage(page_));
        emit doc_->changed();
    }

  private:
    Document* doc_;
    Page* page_;
    std::unique_ptr<Page> owned_;
};

// Changes an object's place in its band's list: the list order is the drawing order.
class OrderCommand : public QUndoCommand {
  public:
    OrderCommand(Document* doc, Band* band, int from, int to)
        : doc_(doc), band_(band), from_(from), to_(to) {
        setText(designer::text(to > from ? "UndoFront" : "UndoBack"));
    }
    void redo() override { move(from_, to_); }
    void undo() override { move(to_, from_); }

  private:
    // Taking first and inserting second makes from and to plain list positions. For example,
    // [A,B,C,D] moving 1 to 3 gives [A,C,D,B], and undo moves 3 to 1 to restore it.
    void move(int from, int to) {
        band_->insertObject(to, band_->takeObject(from));
        emit doc_->changed();
    }
    Document* doc_;
    Band* band_;
    int from_, to_;
};

Document::Document(Report& report, QObject* parent) : QObject(parent), report_(report) {}

Definition& Document::definition() const {
    return report_.definition();
}

// Clears every command and marks the empty stack clean, then emits changed so that views and
// titles refresh.
void Document::resetHistory() {
    stack_.clear();
    stack_.setClean();
    emit changed();
}

bool Document::setProperty(const std::vector<Object*>& objects, const QString& key,
                           const QString& text, QString* error) {
    struct Change {
        Object* object;
        Snapshot before, after;
    };
    std::vector<Change> changes;
    bool known = false;
    QString shown;  // the new value as the editor shows it, for the undo caption
    for (Object* o : objects) {
        const PropertyDecl* d = o ? findProperty(o->kind(), key) : nullptr;
        if (!d) continue;
        known = true;
        // Tried on the object itself, then put back: the command does the real change.
        Change c{o, snapshot(*o), {}};
        QString e;
        bool ok = d->set(*o, text, &e);
        // A set that succeeds can still be rejected by the object-wide check; any message it
        // returns fails the whole call.
        if (ok) e = checkObject(*o);
        c.after = snapshot(*o);
        // The caption comes from the first object that accepted the value, with paper codes shown
        // through their paper caption.
        if (ok && shown.isNull())
            shown = key == QLatin1String("paperCode") ? paperCaption(d->get(*o))
                                                      : valueCaption(d->type, d->get(*o));
        restore(*o, c.before);
        // The first failure stops the call with nothing pushed: objects tried earlier were already
        // restored, so no object stays changed.
        if (!ok || !e.isEmpty()) {
            if (error) *error = e;
            return false;
        }
        // Objects whose snapshot did not change get no command; if none changed, the call succeeds
        // without a history entry.
        if (c.after != c.before) changes.push_back(std::move(c));
    }
    // Null entries and objects whose kind does not declare the key are skipped; only when none
    // declares it is the key reported as unknown.
    if (!known) {
        if (error) *error = QStringLiteral("no property %1").arg(key);
        return false;
    }
    if (changes.empty()) return true;
    // The macro caption joins the property's caption and the shown value with " = ".
    stack_.beginMacro(QStringLiteral("%1 = %2").arg(propertyCaption(key), shown));
    for (Change& c : changes)
        stack_.push(new PropertyCommand(this, c.object, std::move(c.before), std::move(c.after)));
    stack_.endMacro();
    return true;
}

void Document::setGeometry(const std::vector<Object*>& objects, const std::vector<QRectF>& rects,
                           bool mergeable) {
    // Empty lists, lists of different lengths and any null object make the call do nothing.
    if (objects.empty() || objects.size() != rects.size() ||
        std::find(objects.begin(), objects.end(), nullptr) != objects.end())
        return;
    bool same = true;
    for (size_t i = 0; i < objects.size(); ++i)
        same = same && QRectF(objects[i]->left, objects[i]->top, objects[i]->width,
                              objects[i]->height) == rects[i];
    // When every rectangle already matches, no command is pushed, so a click without movement
    // leaves no undo step.
    if (same) return;
    stack_.push(new GeometryCommand(this, objects, rects, mergeable));
}

void Document::moveObjects(const std::vector<Object*>& objects, const std::vector<Band*>& bands,
                           const std::vector<QRectF>& rects) {
    if (objects.size() != bands.size() || objects.size() != rects.size()) return;
    std::vector<Object*> stay, leave;
    std::vector<QRectF> stayRects, leaveRects;
    std::vector<Band*> leaveTo;
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* o = objects[i];
        // Bands, objects with no band above them and null targets are left out of the move.
        if (!o || o->kind() == ObjectKind::Band || !bandOf(o) || !bands[i]) continue;
        if (bands[i] == bandOf(o)) {
            stay.push_back(o);
            stayRects.push_back(rects[i]);
        } else {
            leave.push_back(o);
            leaveTo.push_back(bands[i]);
            leaveRects.push_back(rects[i]);
        }
    }
    // When nothing changes band, the move is a plain geometry change.
    if (leave.empty()) {
        setGeometry(stay, stayRects);
        return;
    }
    // The macro lets the in-band moves and the moves between bands undo as one step.
    stack_.beginMacro(text("UndoMove"));
    setGeometry(stay, stayRects);
    for (size_t i = 0; i < leave.size(); ++i)
        stack_.push(new RebandCommand(this, leave[i], leaveTo[i], leaveRects[i]));
    stack_.endMacro();
}

// Tries base plus 1, 2, 3 and so on against every object name in the definition; for example, with
// base1 and base2 taken it returns base3.
QString Document::uniqueName(const QString& base) const {
    QSet<QString> used;
    for (Object* o : definition().allObjects()) used.insert(o->name);
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!used.contains(name)) return name;
    }
}

Object* Document::insertObject(Band* band, std::unique_ptr<Object> object, int index) {
    // Bands and pages are refused here; they have their own insert methods.
    if (!band || !object || object->kind() == ObjectKind::Band || object->kind() == ObjectKind::Page)
        return nullptr;
    // An empty or already used name is replaced by a generated unique one.
    if (object->name.isEmpty() || definition().findObject(object->name))
        object->name = uniqueName(elementName(object->kind()));
    // A negative index appends, placing the new object on top of the drawing order.
    if (index < 0) index = static_cast<int>(band->objects().size());
    Object* raw = object.get();
    stack_.push(new PlaceCommand(this, band, raw, index, true, std::move(object)));
    return raw;
}

// Header and footer bands return null when no data band is found, and insertBand refuses a null
// container. A data band nests under the data band found and otherwise goes to the page, as do all
// other kinds.
Object* Document::bandContainerFor(Page* page, Band* selected, BandKind kind) {
    // Headers, footers and details belong to the data band chosen (or the nearest data band up).
    Band* data = selected;
    while (data && data->bandKind != BandKind::Data) data = data->parent() ? data->parent()->asBand() : nullptr;
    if (kind == BandKind::Header || kind == BandKind::Footer) return data;
    if (kind == BandKind::Data && data) return data;
    return page;
}

Band* Document::insertBand(Object* container, std::unique_ptr<Band> band, int index) {
    if (!container || !band) return nullptr;
    const BandKind k = band->bandKind;
    Page* page = container->asPage();
    Band* parent = container->asBand();
    // A page takes no header or footer, and a band may only hold data, header or footer bands, and
    // only if it is itself a data band.
    if (page && (k == BandKind::Header || k == BandKind::Footer)) return nullptr;
    if (parent && (parent->bandKind != BandKind::Data ||
                   (k != BandKind::Data && k != BandKind::Header && k != BandKind::Footer)))
        return nullptr;
    if (parent && ((k == BandKind::Header && parent->header()) ||
                   (k == BandKind::Footer && parent->footer())))
        return nullptr;  // one of each per data band
    if (band->name.isEmpty() || definition().findObject(band->name))
        band->name = uniqueName(bandKindName(k));
    const int count = static_cast<int>(page ? page->bands().size() : parent->bands().size());
    // An index outside 0..count appends the band after its siblings.
    if (index < 0 || index > count) index = count;
    Band* raw = band.get();
    stack_.push(new PlaceCommand(this, container, raw, index, true, std::move(band)));
    return raw;
}

void Document::remove(const std::vector<Object*>& objects) {
    std::vector<Object*> todo;
    for (Object* o : objects) {
        // Pages and objects with no parent cannot be removed.
        if (!o || !o->parent() || o->kind() == ObjectKind::Page) continue;
        // Something inside a band also removed goes with it.
        bool inside = false;
        // An object whose band is also in the list is skipped, because removing the band already
        // takes it along.
        for (Object* up = o->parent(); up; up = up->parent())
            if (std::find(objects.begin(), objects.end(), up) != objects.end()) inside = true;
        if (!inside) todo.push_back(o);
    }
    if (todo.empty()) return;
    stack_.beginMacro(text("UndoRemove"));
    for (Object* o : todo) {
        Object* container = o->parent();
        // The index is read just before each push, after the earlier pushes have already taken
        // their items out.
        int index = -1;
        if (Page* p = container->asPage())
            index = p->indexOfBand(static_cast<Band*>(o));
        else if (Band* b = container->asBand())
            index = o->kind() == ObjectKind::Band ? b->indexOfBand(static_cast<Band*>(o))
                                                  : b->indexOfObject(o);
        stack_.push(new PlaceCommand(this, container, o, index, false));
    }
    stack_.endMacro();
}

Page* Document::insertPage(std::unique_ptr<Page> page) {
    if (!page) return nullptr;
    if (page->name.isEmpty() || definition().findObject(page->name))
        page->name = uniqueName(QStringLiteral("Page"));
    Page* raw = page.get();
    stack_.push(new PageCommand(this, std::move(page)));
    return raw;
}

// Only non-band objects inside a band can be replaced; the replacement takes the old object's
// index, so it keeps the same drawing order.
Object* Document::replace(Object* old, std::unique_ptr<Object> replacement) {
    Band* band = old && old->kind() != ObjectKind::Band ? bandOf(old) : nullptr;
    if (!band || !replacement) return nullptr;
    const int index = band->indexOfObject(old);
    Object* raw = replacement.get();
    stack_.beginMacro(text("UndoReplace"));
    // The removal command owns the old object, so undo can put it back.
    stack_.push(new PlaceCommand(this, band, old, index, false));
    stack_.push(new PlaceCommand(this, band, raw, index, true, std::move(replacement)));
    stack_.endMacro();
    return raw;
}

// Objects are handled in list order and each goes to the last index, so later ones end above
// earlier ones. For example, [A,B,C,D] with A then B gives [B,C,D,A] and then [C,D,A,B].
void Document::bringToFront(const std::vector<Object*>& objects) {
    stack_.beginMacro(text("UndoFront"));
    for (Object* o : objects) {
        Band* b = !o || o->kind() == ObjectKind::Band ? nullptr : bandOf(o);
        if (!b) continue;
        const int from = b->indexOfObject(o);
        const int to = static_cast<int>(b->objects().size()) - 1;
        if (from >= 0 && from != to) stack_.push(new OrderCommand(this, b, from, to));
    }
    stack_.endMacro();
}

void Document::sendToBack(const std::vector<Object*>& objects) {
    stack_.beginMacro(text("UndoBack"));
    // Going through the list backwards keeps the listed order at the bottom. For example,
    // [A,B,C,D] with C,D moves D first to give [D,A,B,C], then C to give [C,D,A,B].
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        Band* b = !*it || (*it)->kind() == ObjectKind::Band ? nullptr : bandOf(*it);
        if (!b) continue;
        const int from = b->indexOfObject(*it);
        if (from > 0) stack_.push(new OrderCommand(this, b, from, 0));
    }
    stack_.endMacro();
}

// Pages are left out; the other objects are written with xml::writeFragment.
QByteArray Document::copy(const std::vector<Object*>& objects) {
    std::vector<const Object*> list;
    for (Object* o : objects)
        if (o && o->kind() != ObjectKind::Page) list.push_back(o);
    return xml::writeFragment(list);
}

QPointF Document::freePlace(const Band& band, const QSizeF& size, double width, double step,
                           const QPointF& from) {
    auto covers = [&band](const QRectF& r) {
        for (const auto& o : band.objects()) {
            // Normalizing gives a proper rectangle for objects with a negative width or height,
            // such as lines drawn leftwards or upwards.
            const QRectF other = QRectF(o->left, o->top, o->width, o->height).normalized();
            // Lines have no area: they count by their extent.
            const QRectF wide = other.adjusted(0, 0, other.width() > 0 ? 0 : 0.5,
                                               other.height() > 0 ? 0 : 0.5);
            if (r.intersects(wide)) return true;
        }
        return false;
    };
    // A step of at least 1 makes sure both loops move forward.
    step = std::max(step, 1.0);
    // The search area reaches at least as low as the pasted size, so a group taller than the band
    // is still tried at the top rows.
    const double bottom = std::max(band.height, size.height());
    // Rows are scanned downwards from the start point. Only the first row starts at from.x, later
    // rows start at 0, and the 1e-9 allowance absorbs rounding from adding the step many times. If
    // no free spot is found, the start point is returned.
    for (double y = from.y(); y + size.height() <= bottom + 1e-9; y += step)
        for (double x = y == from.y() ? from.x() : 0; x + size.width() <= width + 1e-9; x += step)
            if (!covers(QRectF(QPointF(x, y), size))) return QPointF(x, y);
    return from;
}

std::vector<Object*> Document::paste(Band* band, Page* page, const QByteArray& fragment,
                                     QString* error, double width, double step) {
    std::vector<Object*> out;
    auto items = xml::readFragment(fragment, error);
    // A fragment that cannot be read yields no objects and no undo step; the reader reports
    // through error.
    if (items.empty()) return out;
    if (band && width > 0) {
        // The pasted objects keep their arrangement and go where they cover nothing.
        QRectF group;
        for (const auto& item : items)
            if (item->kind() != ObjectKind::Band)
                group |= QRectF(item->left, item->top, std::max(item->width, 0.5),
                                std::max(item->height, 0.5));
        if (!group.isNull()) {
            const QPointF to = freePlace(*band, group.size(), width, step, group.topLeft());
            // Every non-band item is shifted by the same offset; for example, a group at (10,5)
            // placed at (30,5) moves each item by (20,0).
            const QPointF by = to - group.topLeft();
            for (auto& item : items)
                if (item->kind() != ObjectKind::Band) {
                    item->left += by.x();
                    item->top += by.y();
                }
        }
    }
    stack_.beginMacro(text("UndoPaste"));
    for (auto& item : items) {
        if (item->kind() == ObjectKind::Band) {
            std::unique_ptr<Band> b(static_cast<Band*>(item.release()));
            // Names inside a pasted band must stay unique too.
            std::vector<Object*> inner;
            std::function<void(Band&)> collect = [&](Band& x) {
                for (const auto& o : x.objects()) inner.push_back(o.get());
                for (const auto& c : x.bands()) {
                    inner.push_back(c.get());
                    collect(*c);
                }
            };
            collect(*b);
            QSet<QString> taken;
            for (Object* o : definition().allObjects()) taken.insert(o->name);
            for (Object* o : inner) {
                // Clashing or empty names become the kind's base plus the first free number, and
                // each name is added to taken, so two pasted items cannot end up with the same
                // name.
                if (o->name.isEmpty() || taken.contains(o->name)) {
                    const QString base = o->kind() == ObjectKind::Band
                                             ? bandKindName(o->asBand()->bandKind)
                                             : elementName(o->kind());
                    for (int n = 1;; ++n)
                        if (!taken.contains(base + QString::number(n))) {
                            o->name = base + QString::number(n);
                            break;
                        }
                }
                taken.insert(o->name);
            }
            Object* container = bandContainerFor(page, band, b->bandKind);
            // A band that insertBand refuses, such as a header with no data band, is destroyed
            // here and does not appear in the result.
            if (Band* raw = insertBand(container, std::move(b))) out.push_back(raw);
        } else if (band) {
            // Pasted non-band objects need a target band; without one they are dropped.
            if (Object* raw = insertObject(band, std::move(item))) out.push_back(raw);
        }
    }
    stack_.endMacro();
    return out;
}

}  // namespace tiberlan::engine::designer
