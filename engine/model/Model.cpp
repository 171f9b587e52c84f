/*
 * Implements the report definition's object tree. A Definition owns its pages, each page owns its
 * bands, and bands own objects and nested bands through unique_ptr, with each child pointing back
 * to its owner through parent_. The copy constructors deep-copy this tree, while the add, take and
 * insert calls move ownership in and out and keep parent_ in step. The default constructor puts a
 * data page at index 0 of the page list, and takePage and insertPage leave it there. Look-ups walk
 * the tree depth-first, and a paper-code table turns codes into sizes.
 */
#include "engine/Model.h"

#include <QImage>
#include <algorithm>

namespace tiberlan::engine {

Object::~Object() = default;

// Copies geometry, flags and kind only. parent_ is not copied, so a copy has no owner until a band
// or page adds it, which sets parent_.
Object::Object(const Object& o)
    : name(o.name),
      left(o.left),
      top(o.top),
      width(o.width),
      height(o.height),
      visible(o.visible),
      printable(o.printable),
      shift(o.shift),
      stretchToBand(o.stretchToBand),
      cellOf(o.cellOf),
      kind_(o.kind_) {}

// Checked downcasts: each returns the derived pointer only when kind_ matches, else nullptr, so
// callers test the result instead of trusting the static type.
Memo* Object::asMemo() {
    return kind_ == ObjectKind::Memo ? static_cast<Memo*>(this) : nullptr;
}
Picture* Object::asPicture() {
    return kind_ == ObjectKind::Picture ? static_cast<Picture*>(this) : nullptr;
}
Band* Object::asBand() {
    return kind_ == ObjectKind::Band ? static_cast<Band*>(this) : nullptr;
}
Page* Object::asPage() {
    return kind_ == ObjectKind::Page ? static_cast<Page*>(this) : nullptr;
}
Subreport* Object::asSubreport() {
    return kind_ == ObjectKind::Subreport ? static_cast<Subreport*>(this) : nullptr;
}

Picture::Picture() : Object(ObjectKind::Picture) {}
Picture::Picture(const Picture&) = default;
Picture::~Picture() = default;

// A null image clears the picture instead of being stored. With autoSize the box takes the image's
// pixel size, so a 300x200 image gives width 300 and height 200.
void Picture::setImage(const QImage& image) {
    if (image.isNull()) {
        image_.reset();
        return;
    }
    image_ = std::make_shared<const QImage>(image);
    if (autoSize) {
        width = image.width();
        height = image.height();
    }
}

// Shares the caller's image instead of copying it. Under autoSize a non-empty source rectangle
// decides the size, so a 40x30 source cut from a 300x200 image makes the box 40x30.
void Picture::setImage(std::shared_ptr<const QImage> image) {
    if (!image || image->isNull()) {
        image_.reset();
        return;
    }
    image_ = std::move(image);
    if (autoSize) {
        width = source.isEmpty() ? image_->width() : source.width();
        height = source.isEmpty() ? image_->height() : source.height();
    }
}

void Picture::clear() {
    image_.reset();
}
bool Picture::hasImage() const {
    return image_ && !image_->isNull();
}

// Deep copy: each child object is cloned and each nested band is copy-constructed, then adopted
// through add and addBand so the new children point at this band, not at the original.
Band::Band(const Band& o)
    : Object(o),
      bandKind(o.bandKind),
      dataset(o.dataset),
      printOnFirstPage(o.printOnFirstPage),
      reprintOnNewPage(o.reprintOnNewPage),
      startNewPage(o.startNewPage),
      stretch(o.stretch),
      keepWithNext(o.keepWithNext),
      keepTogether(o.keepTogether) {
    for (const auto& c : o.objects_) add(c->clone());
    for (const auto& b : o.bands_) addBand(std::make_unique<Band>(*b));
}

// Takes ownership and re-parents. The returned raw pointer stays valid while the object remains in
// objects_, because vector growth moves the unique_ptr, not the object.
Object* Band::add(std::unique_ptr<Object> o) {
    o->parent_ = this;
    objects_.push_back(std::move(o));
    return objects_.back().get();
}

Band* Band::addBand(std::unique_ptr<Band> b) {
    b->parent_ = this;
    bands_.push_back(std::move(b));
    return bands_.back().get();
}

namespace {
// Linear scan comparing stored pointers with item. Returns -1 when absent, for example for an
// object owned by another band.
template <class List, class T>
int indexIn(const List& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int>(i);
    return -1;
}
// An out-of-range index returns an empty pointer and leaves the list alone. Otherwise the item is
// moved out and later items shift down one place.
template <class List>
auto takeFrom(List& list, int index) -> typename List::value_type {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    auto out = std::move(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    return out;
}
// The index is clamped to [0, size], so -3 inserts at the front and any index past the end
// appends. The raw pointer is taken before p is moved into the list.
template <class List, class Ptr>
auto insertInto(List& list, int index, Ptr p) {
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    auto* raw = p.get();
    list.insert(list.begin() + index, std::move(p));
    return raw;
}
}  // namespace

int Band::indexOfObject(const Object* o) const {
    return indexIn(objects_, o);
}
int Band::indexOfBand(const Band* b) const {
    return indexIn(bands_, b);
}
// Releasing clears parent_, so a taken object no longer names this band as its owner; insertObject
// sets it again.
std::unique_ptr<Object> Band::takeObject(int index) {
    auto o = takeFrom(objects_, index);
    if (o) o->parent_ = nullptr;
    return o;
}
Object* Band::insertObject(int index, std::unique_ptr<Object> o) {
    o->parent_ = this;
    return insertInto(objects_, index, std::move(o));
}
std::unique_ptr<Band> Band::takeBand(int index) {
    auto b = takeFrom(bands_, index);
    if (b) b->parent_ = nullptr;
    return b;
}
Band* Band::insertBand(int index, std::unique_ptr<Band> b) {
    b->parent_ = this;
    return insertInto(bands_, index, std::move(b));
}
int Page::indexOfBand(const Band* b) const {
    return indexIn(bands_, b);
}
std::unique_ptr<Band> Page::takeBand(int index) {
    auto b = takeFrom(bands_, index);
    if (b) b->parent_ = nullptr;
    return b;
}
Band* Page::insertBand(int index, std::unique_ptr<Band> b) {
    b->parent_ = this;
    return insertInto(bands_, index, std::move(b));
}

// Returns the first nested band of kind Header; any later Header band is not found here.
Band* Band::header() const {
    for (const auto& b : bands_)
        if (b->bandKind == BandKind::Header) return b.get();
    return nullptr;
}

Band* Band::footer() const {
    for (const auto& b : bands_)
        if (b->bandKind == BandKind::Footer) return b.get();
    return nullptr;
}

// Same deep copy as Band: the bands are copy-constructed and re-parented to the new page through
// addBand.
Page::Page(const Page& o)
    : Object(o),
      paperWidth(o.paperWidth),
      paperHeight(o.paperHeight),
      paperCode(o.paperCode),
      orientation(o.orientation),
      marginLeft(o.marginLeft),
      marginTop(o.marginTop),
      marginRight(o.marginRight),
      marginBottom(o.marginBottom) {
    for (const auto& b : o.bands_) addBand(std::make_unique<Band>(*b));
}

// Landscape swaps the paper sides: paper 210 wide and 297 high gives pageWidth 297 and pageHeight
// 210.
double Page::pageWidth() const {
    return orientation == Orientation::Portrait ? paperWidth : paperHeight;
}
double Page::pageHeight() const {
    return orientation == Orientation::Portrait ? paperHeight : paperWidth;
}

Band* Page::addBand(std::unique_ptr<Band> b) {
    b->parent_ = this;
    bands_.push_back(std::move(b));
    return bands_.back().get();
}

// A default definition always starts with a page named Data at index 0.
Definition::Definition() {
    auto data = std::make_unique<Page>();
    data->name = QStringLiteral("Data");
    pages_.push_back(std::move(data));
}

Definition::Definition(const Definition& o)
    : name(o.name), description(o.description), options(o.options), styles(o.styles) {
    for (const auto& p : o.pages_) pages_.push_back(std::make_unique<Page>(*p));
}

Page* Definition::page(int index) const {
    if (index < 0 || index >= pageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)].get();
}

Page* Definition::findPage(const QString& n) const {
    for (const auto& p : pages_)
        if (p->name == n) return p.get();
    return nullptr;
}

Page* Definition::addPage(std::unique_ptr<Page> p) {
    pages_.push_back(std::move(p));
    return pages_.back().get();
}

int Definition::indexOfPage(const Page* p) const {
    return indexIn(pages_, p);
}
// Index 0 and below return nullptr, so the data page cannot be removed.
std::unique_ptr<Page> Definition::takePage(int index) {
    if (index <= 0) return nullptr;  // the data page stays
    return takeFrom(pages_, index);
}
// Indexes below 1 become 1, so a new page never goes before the data page.
Page* Definition::insertPage(int index, std::unique_ptr<Page> p) {
    return insertInto(pages_, std::max(index, 1), std::move(p));
}

const Style* Definition::findStyle(const QString& n) const {
    for (const auto& s : styles)
        if (s.name == n) return &s;
    return nullptr;
}

// Skips index 0, the data page. Also leaves out any page whose name appears in some Subreport's
// page field.
std::vector<Page*> Definition::printablePages() const {
    QStringList targets;
    for (Object* o : allObjects())
        if (auto* s = o->asSubreport()) targets << s->page;
    std::vector<Page*> out;
    for (size_t i = 1; i < pages_.size(); ++i)
        if (!targets.contains(pages_[i]->name)) out.push_back(pages_[i].get());
    return out;
}

namespace {
// Pre-order walk: the band itself, then its direct objects, then each nested band recursively.
void collect(Band* b, std::vector<Object*>& out) {
    out.push_back(b);
    for (const auto& o : b->objects()) out.push_back(o.get());
    for (const auto& c : b->bands()) collect(c.get(), out);
}
}  // namespace

// Each page is followed by its bands in pre-order, so a page comes before everything it contains.
std::vector<Object*> Definition::allObjects() const {
    std::vector<Object*> out;
    for (const auto& p : pages_) {
        out.push_back(p.get());
        for (const auto& b : p->bands()) collect(b.get(), out);
    }
    return out;
}

namespace {
// Within a band, its own name is tested first, then its direct objects, then nested bands
// depth-first. The first match wins.
Object* findIn(Band* b, const QString& n) {
    if (b->name == n) return b;
    for (const auto& o : b->objects())
        if (o->name == n) return o.get();
    for (const auto& c : b->bands())
        if (Object* f = findIn(c.get(), n)) return f;
    return nullptr;
}
}  // namespace

// An empty name never matches, so unnamed objects cannot be found. When names repeat, the first
// match in page order and then tree order is returned.
Object* Definition::findObject(const QString& n) const {
    if (n.isEmpty()) return nullptr;
    for (const auto& p : pages_) {
        if (p->name == n) return p.get();
        for (const auto& b : p->bands())
            if (Object* f = findIn(b.get(), n)) return f;
    }
    return nullptr;
}

// Table sizes are in millimetres and are converted with mmToUnits. An unknown code returns false
// and leaves *width and *height unchanged. Either pointer may be null.
bool paperSizeFromCode(int code, double* width, double* height) {
    struct Paper {
        int code;
        double w, h;  // millimetres
    };
    static const Paper table[] = {
        {1, 215.9, 279.4}, {2, 215.9, 279.4},  {3, 279.4, 431.8},  {4, 431.8, 279.4},
        {5, 215.9, 355.6}, {6, 139.7, 215.9},  {7, 184.15, 266.7}, {8, 297, 420},
        {9, 210, 297},     {10, 210, 297},     {11, 148, 210},     {12, 250, 353},
        {13, 182, 257},    {14, 215.9, 330.2}, {20, 104.8, 241.3}, {27, 110, 220},
        {28, 162, 229},    {34, 250, 176},     {66, 420, 594},     {70, 105, 148},
    };
    for (const auto& p : table) {
        if (p.code == code) {
            if (width) *width = mmToUnits(p.w);
            if (height) *height = mmToUnits(p.h);
            return true;
        }
    }
    return false;
}

}  // namespace tiberlan::engine
