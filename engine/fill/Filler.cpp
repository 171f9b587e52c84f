#include "fill/Filler.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/Prepared.h"
#include "expr/Expression.h"
#include "render/TextMetrics.h"
#include "rich/Layout.h"

namespace tiberlan::engine {

namespace {

// A tag that reads the page total is evaluated after the last page: its place in the text holds
// kDeferOpen + index + kDeferClose until then.
const QChar kDeferOpen(0xE000);
const QChar kDeferClose(0xE001);

// Values a deferred tag read when its memo printed, so the late evaluation sees the same data.
class CapturedEnvironment : public expr::Environment {
  public:
    std::map<QString, Value> values;
    QChar separator;
    int64_t totalPages = 0;
    bool lookup(const QString& name, Value* out) const override {
        if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) {
            *out = Value(totalPages);
            return true;
        }
        auto it = values.find(name);
        if (it == values.end()) return false;
        *out = it->second;
        return true;
    }
    QChar decimalSeparator() const override { return separator; }
};

struct DeferredTag {
    expr::NodePtr node;
    QString wholeName;  // set when the tag is a plain name (no expression)
    CapturedEnvironment env;
    const Memo* memo = nullptr;
};

struct Abort {
    QString message;
    bool cancelled = false;
};

// One drawable piece of a band instance, positioned relative to the band's top-left corner.
struct Piece {
    Item item;
    Object* object = nullptr;
    const Memo* memo = nullptr;  // set when the text depends on the page number
    double top = 0, height = 0, left = 0, width = 0;
    bool roomOnly = false;    // a non-printable object: takes room, draws nothing
    bool splittable = false;  // a stretched memo: its lines may continue on the next page
    bool box = false;         // the object's whole box (not one line of a rich text or chart)
};

struct BandInstance {
    double height = 0;
    std::vector<Piece> pieces;
    std::vector<Object*> printed;  // objects that got before-print, for after-print
    std::vector<Subreport*> subreports;
};

struct CompiledMemo {
    QString text;
    expr::TextTemplate tpl;
    bool pageDependent = false;
    QString condition;
    expr::NodePtr conditionNode;
    bool conditionParsed = false;
};

class Fill : public expr::Environment {
  public:
    Fill(Report& r, PreparedReport& out, int totalPages)
        : rep_(r), def_(r.definition()), out_(out), totalPages_(totalPages) {
        sep_ = r.decimalSeparator();
        caseSensitive_ = def_.options.caseSensitive;
    }

    void run() {
        startTime_ = rep_.startTime();
        for (Page* p : def_.printablePages()) printReportPage(*p);
        if (!deferred_.empty()) resolveDeferred();
    }

    QStringList warnings;

    // --- expr::Environment ---
    bool lookup(const QString& name, Value* out) const override {
        if (rep_.findVariable(name, out)) return true;
        return systemVariable(name, out);
    }
    QChar decimalSeparator() const override { return sep_; }

  private:
    bool systemVariable(const QString& name, Value* out) const {
        if (name.size() > 10 || name.size() < 4) return false;
        const QString n = name.toUpper();
        if (n == QLatin1String("PAGE#")) {
            *out = Value(static_cast<int64_t>(out_.pageCount()));
        } else if (n == QLatin1String("TOTALPAGES")) {
            *out = Value(static_cast<int64_t>(totalPages_ >= 0 ? totalPages_ : out_.pageCount()));
        } else if (n == QLatin1String("LINE") || n == QLatin1String("LINE#")) {
            *out = Value(static_cast<int64_t>(lines_.empty() ? 0 : lines_.back()));
        } else if (n == QLatin1String("DATE") || n == QLatin1String("TIME")) {
            // [DATE]/[TIME]: when the report started; [Date]/[Time] ask the clock, which reads
            // the same within one prepare, so both use the start time.
            if (n == QLatin1String("DATE"))
                *out = Value(QDateTime(startTime_.date(), QTime(0, 0)));
            else
                *out = Value(QDateTime(QDate(1899, 12, 30), startTime_.time()));
        } else {
            return false;
        }
        return true;
    }

    // ---------------- pages ----------------
    void printReportPage(Page& p) {
        page_ = &p;
        pageHeader_ = pageFooter_ = title_ = summary_ = nullptr;
        crossing_.clear();
        for (const auto& b : p.bands()) {
            switch (b->bandKind) {
                case BandKind::PageHeader:
                    if (!pageHeader_) pageHeader_ = b.get();
                    break;
                case BandKind::PageFooter:
                    if (!pageFooter_) pageFooter_ = b.get();
                    break;
                case BandKind::ReportTitle:
                    if (!title_) title_ = b.get();
                    break;
                case BandKind::ReportSummary:
                    if (!summary_) summary_ = b.get();
                    break;
                default:
                    break;
            }
        }
        indexCrossing(p);
        firstOfSection_ = true;
        newPage();
        printBodyBands(p);
        if (summary_) printBand(*summary_);
        endPage();
        page_ = nullptr;
    }

    // Vertical bands of a page, by the horizontal band whose cells they hold.
    void indexCrossing(Page& p) {
        for (const auto& b : p.bands()) {
            if (b->bandKind != BandKind::VerticalData) continue;
            QStringList rows;
            for (const auto& o : b->objects())
                if (!o->cellOf.isEmpty() && !rows.contains(o->cellOf)) rows << o->cellOf;
            for (const QString& r : rows) crossing_[r].push_back(b.get());
        }
    }

    void printBodyBands(Page& p) {
        for (const auto& b : p.bands())
            if (b->bandKind == BandKind::Data) printDataBand(*b);
    }

    void newPage() {
        if (out_.pageCount() >= rep_.maxPages)
            throw Abort{QStringLiteral("more than %1 pages; preparing stopped").arg(rep_.maxPages)};
        PreparedPage pp;
        pp.width = page_->pageWidth();
        pp.height = page_->pageHeight();
        pp.orientation = page_->orientation;
        out_.pages().push_back(std::move(pp));
        y_ = page_->marginTop;
        bottom_ = page_->pageHeight() - page_->marginBottom;
        if (pageFooter_ && pageFooter_->visible) bottom_ -= pageFooter_->height;
        const bool first = firstOfSection_;
        firstOfSection_ = false;
        pageHasBody_ = false;
        inPageBands_ = false;
        if (first && title_) printBand(*title_);  // a body band: clipped if taller than the page
        inPageBands_ = true;
        if (pageHeader_ && (!first || pageHeader_->printOnFirstPage)) printBand(*pageHeader_);
        for (Band* h : reprint_) printBand(*h);
        inPageBands_ = false;
        pageHasBody_ = false;
        bodyTop_ = y_;
    }

    void endPage() {
        if (pageFooter_) {
            inPageBands_ = true;
            const double saveBottom = bottom_;
            y_ = page_->pageHeight() - page_->marginBottom - pageFooter_->height;
            bottom_ = page_->pageHeight() - page_->marginBottom;
            printBand(*pageFooter_);
            bottom_ = saveBottom;
            inPageBands_ = false;
        }
        if (rep_.onProgress && !rep_.onProgress(out_.pageCount()))
            throw Abort{QStringLiteral("cancelled"), true};
    }

    void breakPage() {
        endPage();
        newPage();
    }

    // ---------------- data bands ----------------
    void printDataBand(Band& b) {
        UserDataset* ds = nullptr;
        int count = 1;
        if (!b.dataset.isEmpty()) {
            ds = rep_.dataset(b.dataset);
            if (!ds) {
                warnOnce(
                    QStringLiteral("band \"%1\": no dataset named \"%2\"; the band is not printed")
                        .arg(b.name, b.dataset));
                return;
            }
            count = ds->rangeEndCount();  // read now: outer handlers may have changed it
        }
        if (count <= 0) return;
        Band* header = b.header();
        Band* footer = b.footer();
        bool pushed = false;
        for (int row = 0; row < count; ++row) {
            if (ds) {
                if (row == 0)
                    ds->first();
                else
                    ds->next();
            }
            lines_.push_back(row + 1);
            if (row == 0 && header) {
                // A header never stays alone at the bottom of a page: keep room for one row.
                if (header->visible && pageHasBody_ &&
                    y_ + header->height + b.height > bottom_ + 0.01)
                    breakPageKeeping();
                printBand(*header);
                if (header->reprintOnNewPage) {
                    reprint_.push_back(header);
                    pushed = true;
                }
            }
            const int kept = b.keepTogether ? openRange() : 0;
            BandInstance inst;
            if (printBand(b, &inst)) {
                for (Subreport* s : inst.subreports) printSubreport(*s);
            }
            for (const auto& c : b.bands())
                if (c->bandKind == BandKind::Data) printDataBand(*c);
            if (kept) closeRange(kept);
            lines_.pop_back();
        }
        if (pushed) reprint_.erase(std::find(reprint_.begin(), reprint_.end(), header));
        if (footer) {
            lines_.push_back(count);
            printBand(*footer);
            lines_.pop_back();
        }
    }

    void printSubreport(Subreport& s) {
        Page* p = def_.findPage(s.page);
        if (!p || p == page_ || p == def_.page(0)) {
            warnOnce(QStringLiteral("subreport \"%1\": no page named \"%2\"").arg(s.name, s.page));
            return;
        }
        if (std::find(subStack_.begin(), subStack_.end(), p) != subStack_.end() ||
            subStack_.size() > 32) {
            warnOnce(QStringLiteral("subreport \"%1\" prints its own page; skipped").arg(s.name));
            return;
        }
        subStack_.push_back(p);
        const double saveX = xOffset_;
        xOffset_ += s.left;
        auto saveCrossing = crossing_;
        indexCrossing(*p);
        Band* title = nullptr;
        Band* summary = nullptr;
        for (const auto& b : p->bands()) {
            if (b->bandKind == BandKind::ReportTitle && !title) title = b.get();
            if (b->bandKind == BandKind::ReportSummary && !summary) summary = b.get();
        }
        if (title) printBand(*title);
        printBodyBands(*p);
        if (summary) printBand(*summary);
        crossing_ = std::move(saveCrossing);
        xOffset_ = saveX;
        subStack_.pop_back();
    }

    // ---------------- one band instance ----------------
    // Runs the events, lays out, breaks the page when needed, places, and runs after-print.
    // Returns false when the band is invisible.
    bool printBand(Band& b, BandInstance* instOut = nullptr) {
        BandInstance local;
        BandInstance& inst = instOut ? *instOut : local;
        beforePrint(b);
        if (!b.visible) return false;
        if (b.startNewPage && pageHasBody_ && !inPageBands_) breakPage();
        layoutObjects(b.objects(), 0, inst, false);
        auto cross = crossing_.find(b.name);
        if (!b.name.isEmpty() && cross != crossing_.end()) layoutCells(b, cross->second, inst);
        // The before-print of one of the band's own objects may ask for a fresh page as well;
        // the band has not been placed yet, so it still moves there whole.
        if (b.startNewPage && pageHasBody_ && !inPageBands_) {
            breakPage();
            refreshPageTexts(inst);
        }
        shiftObjects(inst);
        double h = b.height;
        if (b.stretch)
            for (const Piece& p : inst.pieces) h = std::max(h, p.top + p.height);
        inst.height = h;
        stretchToBand(inst, h);

        // A band that will not fit even on an empty page and has text to continue starts right
        // here rather than leaving the rest of this page empty.
        const bool runsOver = h > bottom_ - bodyTop_ + 0.01 &&
                              std::any_of(inst.pieces.begin(), inst.pieces.end(),
                                          [](const Piece& p) { return p.splittable; });
        // A band that draws nothing is a gap: at the foot of a page the page's end is the gap,
        // and it must not open a page of its own.
        if (!inPageBands_ && inst.pieces.empty() && y_ + h > bottom_ + 0.01)
            h = inst.height = std::max(0.0, bottom_ - y_);
        if (!inPageBands_ && y_ + h > bottom_ + 0.01 && pageHasBody_ && !runsOver) {
            breakPageKeeping();
            refreshPageTexts(inst);
        }
        // A band kept with the next one opens a range here (after its own break, if any) that
        // the next body band closes once placed.
        if (!inPageBands_ && b.keepWithNext && pendingNext_ < 0) pendingNext_ = openRange();
        const size_t firstItem = out_.pages().back().items.size();
        double visibleH = h;
        if (!inPageBands_ && y_ + h > bottom_ + 0.01)
            visibleH = placeSplit(b, inst, h);
        else
            place(inst, visibleH);
        PrintPlace where;
        where.page = out_.pageCount() - 1;
        where.pageTop = y_;
        where.top = y_ - page_->marginTop;
        where.left = xOffset_ + b.left;
        where.height = visibleH;
        where.width = b.width;
        y_ += visibleH;
        if (!inPageBands_) pageHasBody_ = true;
        if (rep_.onAfterPrint) {
            // Inside an open keep range the band may still move: its places are kept so that
            // a move sends them again.
            const bool record = !ranges_.empty() && !inPageBands_;
            for (Object* o : inst.printed) {
                PrintPlace op = where;
                op.pageTop += o->top;
                op.top += o->top;
                op.left += o->left;
                op.height = o->height;
                op.width = o->width;
                rep_.onAfterPrint(*o, op);
                if (record) placed_.push_back({o, op, firstItem});
            }
            rep_.onAfterPrint(b, where);
            if (record) placed_.push_back({&b, where, firstItem});
        }
        if (!inPageBands_ && !b.keepWithNext && pendingNext_ >= 0) {
            closeKeptWithNext(pendingNext_);
            pendingNext_ = -1;
        }
        return true;
    }

    // ---------------- objects that give way ----------------
    // The pieces of one object instance (a chart or rich text gives several; a cross-table
    // cell one per column) with the object's design box.
    struct Unit {
        Object* object = nullptr;
        size_t first = 0, end = 0;  // pieces [first, end)
        double top = 0, bottom = 0, left = 0, right = 0;  // design box, band coordinates
        double grown = 0;  // bottom after laying out
        double dy = 0;     // how far it moved
    };

    static std::vector<Unit> unitsOf(const BandInstance& inst) {
        std::vector<Unit> units;
        for (size_t i = 0; i < inst.pieces.size(); ++i) {
            const Piece& p = inst.pieces[i];
            if (!p.object || p.roomOnly) continue;  // room of a non-printable object pushes nothing
            if (!units.empty() && units.back().end == i && units.back().object == p.object &&
                inst.pieces[units.back().first].left == p.left) {
                units.back().end = i + 1;
                units.back().grown = std::max(units.back().grown, p.top + p.height);
                continue;
            }
            const Object& o = *p.object;
            Unit u;
            u.object = p.object;
            u.first = i;
            u.end = i + 1;
            u.top = std::min(o.top, o.top + o.height);
            u.bottom = u.top + std::fabs(o.height);
            u.left = std::min(p.left, p.left + o.width);
            u.right = u.left + std::fabs(o.width);
            u.grown = std::max(u.bottom, p.top + p.height);
            units.push_back(u);
        }
        return units;
    }

    // Objects with a shift mode move below the objects above them that grew (those ending above
    // their top and overlapping them across); moves cascade in order of design top.
    void shiftObjects(BandInstance& inst) {
        if (std::none_of(inst.pieces.begin(), inst.pieces.end(), [](const Piece& p) {
                return p.object && p.object->shift != ShiftMode::Never;
            }))
            return;
        std::vector<Unit> units = unitsOf(inst);
        std::vector<size_t> order(units.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return units[a].top < units[b].top; });
        constexpr double kTouch = 0.5;  // objects that only touch still count as above
        constexpr double kRowGap = 24;  // a quarter inch
        // Objects that start on one design line side by side, less than kRowGap apart (the
        // cells of a table row, a caption with its value), move as one, by the most any of them
        // has to.
        for (size_t k = 0; k < order.size();) {
            size_t e = k;
            while (e < order.size() && units[order[e]].top == units[order[k]].top) ++e;
            std::sort(order.begin() + long(k), order.begin() + long(e),
                      [&](size_t a, size_t b) { return units[a].left < units[b].left; });
            for (size_t c = k; c < e;) {
                size_t ce = c + 1;
                double reach = units[order[c]].right;
                while (ce < e && units[order[ce]].left <= reach + kRowGap)
                    reach = std::max(reach, units[order[ce++]].right);
                double rowDy = 0;
                for (size_t m = c; m < ce; ++m) {
                    const Unit& u = units[order[m]];
                    const ShiftMode mode = u.object->shift;
                    if (mode == ShiftMode::Never) continue;
                    for (size_t j = 0; j < k; ++j) {
                        const Unit& v = units[order[j]];
                        if (v.bottom > u.top + kTouch) continue;
                        if (v.right <= u.left + kTouch || u.right <= v.left + kTouch) continue;
                        const double newBottom = v.grown + v.dy;
                        rowDy = std::max(rowDy, mode == ShiftMode::Always ? newBottom - v.bottom
                                                                          : newBottom - u.top);
                    }
                }
                for (; c < ce; ++c) {
                    Unit& u = units[order[c]];
                    if (u.object->shift == ShiftMode::Never || rowDy <= 0) continue;
                    u.dy = rowDy;
                    for (size_t i = u.first; i < u.end; ++i) shift(inst.pieces[i], rowDy);
                }
            }
            k = e;
        }
    }

    // Objects marked stretchToBand grow to the band's final height, so the cells of a row share
    // its height and their frames line up. Text keeps its alignment in the taller box.
    static void stretchToBand(BandInstance& inst, double bandHeight) {
        for (Piece& p : inst.pieces) {
            if (!p.box || !p.object->stretchToBand) continue;
            const double target = bandHeight - p.top;
            if (target <= p.height) continue;
            bool grown = false;
            std::visit(
                [&](auto& it) {
                    using T = std::decay_t<decltype(it)>;
                    if constexpr (std::is_same_v<T, LineItem>) {
                        if (it.from.x() != it.to.x()) return;  // only upright lines reach down
                        QPointF& low = it.from.y() > it.to.y() ? it.from : it.to;
                        QPointF& high = it.from.y() > it.to.y() ? it.to : it.from;
                        low.setY(high.y() + target);
                        grown = true;
                    } else if constexpr (std::is_same_v<T, ImageItem>) {
                        return;
                    } else {
                        it.rect.setHeight(target);
                        grown = true;
                    }
                },
                p.item);
            if (grown) p.height = target;
        }
    }

    // ---------------- keeping bands together ----------------
    // A range of items on the current page that moves whole to the next page when a band after
    // its start has to go there, unless it already starts at the top of the body.
    struct KeepRange {
        int page = 0;
        size_t item = 0;
        double top = 0;
        size_t reprints = 0;  // headers repeated on a new page when the range opened
    };
    struct Placed {
        Object* object;
        PrintPlace place;
        size_t item;  // first item of its band on its page
    };

    int openRange() {
        KeepRange r;
        r.page = out_.pageCount() - 1;
        r.item = out_.pages().back().items.size();
        r.top = y_;
        r.reprints = reprint_.size();
        ranges_[++lastRange_] = r;
        return lastRange_;
    }

    void closeRange(int id) {
        ranges_.erase(id);
        if (ranges_.empty()) placed_.clear();
    }

    // The band a heading was kept with has been placed. When that band opened a unit kept
    // together (a row with its details), the heading joins the unit: wherever the unit goes,
    // its heading goes too.
    void closeKeptWithNext(int id) {
        const KeepRange kept = ranges_.at(id);
        for (auto& [other, r] : ranges_)
            if (other != id && r.page == kept.page && r.item >= kept.item) {
                r.item = kept.item;
                r.top = kept.top;
                r.reprints = std::min(r.reprints, kept.reprints);
            }
        closeRange(id);
    }

    // A page break before a band that does not fit: an open keep range that started lower on
    // this page goes to the next page with it. A range already at the top stays (a unit taller
    // than the page splits as any band).
    void breakPageKeeping() {
        const int page = out_.pageCount() - 1;
        const KeepRange* move = nullptr;
        for (const auto& [id, r] : ranges_)
            if (r.page == page && r.top > bodyTop_ + 0.01 && (!move || r.item < move->item))
                move = &r;
        if (!move) {
            breakPage();
            return;
        }
        const KeepRange from = *move;
        auto& items = out_.pages().back().items;
        std::vector<Item> moved(std::make_move_iterator(items.begin() + long(from.item)),
                                std::make_move_iterator(items.end()));
        items.erase(items.begin() + long(from.item), items.end());
        const double end = y_;
        // Headers pushed inside the range are among the moved items: not printed twice.
        std::vector<Band*> reprint = reprint_;
        reprint_.resize(std::min(reprint_.size(), from.reprints));
        endPage();
        newPage();
        reprint_ = std::move(reprint);
        const double dy = y_ - from.top;
        auto& to = out_.pages().back().items;
        const size_t base = to.size();
        for (Item& it : moved) {
            moveDown(it, dy);
            to.push_back(std::move(it));
        }
        const int newPageIndex = out_.pageCount() - 1;
        for (auto& [id, r] : ranges_) {
            if (r.page != page || r.item < from.item) continue;
            r.page = newPageIndex;
            r.item = base + (r.item - from.item);
            r.top += dy;
        }
        for (Placed& pl : placed_) {
            if (pl.place.page != page || pl.item < from.item) continue;
            pl.place.page = newPageIndex;
            pl.place.pageTop += dy;
            pl.place.top += dy;
            pl.item = base + (pl.item - from.item);
            if (rep_.onAfterPrint) rep_.onAfterPrint(*pl.object, pl.place);
        }
        y_ = end + dy;
        pageHasBody_ = true;
    }

    // Only texts that show the page number change when a laid-out band moves to the next page;
    // no event runs again.
    void refreshPageTexts(BandInstance& inst) {
        for (Piece& p : inst.pieces)
            if (p.memo)
                if (auto* t = std::get_if<TextItem>(&p.item)) t->text = memoText(*p.memo);
    }

    // A band taller than the room on an empty page runs over as many pages as it needs: stretched
    // memos continue their lines on the next page, objects below the cut move there, other
    // objects crossing the cut are clipped. Leaves y_ at the top of the last part and returns
    // that part's height.
    double placeSplit(Band& b, BandInstance& inst, double h) {
        std::vector<Piece> rest = std::move(inst.pieces);
        double remaining = h;
        bool clipped = false;
        while (true) {
            const double cut = bottom_ - y_;
            const bool freshPage = y_ <= bodyTop_ + 0.01;
            if (cut < 1.0 && remaining > cut + 0.01 && !freshPage) {
                breakPageKeeping();  // this page is full: the band starts on the next one
                continue;
            }
            if (remaining <= cut + 0.01 || cut < 1.0) {
                if (remaining > cut + 0.01) clipped = true;  // no room at all: clip what is left
                const double visible = std::min(remaining, std::max(0.0, cut));
                inst.pieces = std::move(rest);
                place(inst, visible);
                if (clipped)
                    warnOnce(QStringLiteral("band \"%1\" is taller than the page and was clipped")
                                 .arg(b.name));
                return visible;
            }
            BandInstance now;
            std::vector<Piece> later;
            for (Piece& p : rest) {
                if (p.top + p.height <= cut + 0.01) {
                    now.pieces.push_back(std::move(p));
                } else if (p.top >= cut - 0.01) {
                    shift(p, -cut);
                    later.push_back(std::move(p));
                } else if (Piece tail; p.splittable && splitPiece(p, cut, &tail)) {
                    now.pieces.push_back(std::move(p));
                    later.push_back(std::move(tail));
                } else if (p.splittable && !freshPage) {
                    shift(p, -p.top);  // not one line fits here: the whole text moves on
                    later.push_back(std::move(p));
                } else {
                    clipped = true;  // place() cuts it at the page bottom
                    now.pieces.push_back(std::move(p));
                }
            }
            if (later.empty()) {
                // Only empty band space is left below the cut: the band ends on this page.
                inst.pieces = std::move(now.pieces);
                place(inst, cut);
                if (clipped)
                    warnOnce(QStringLiteral("band \"%1\" is taller than the page and was clipped")
                                 .arg(b.name));
                return cut;
            }
            place(now, cut);
            y_ += cut;
            remaining -= cut;
            pageHasBody_ = true;
            breakPage();
            rest = std::move(later);
        }
    }

    static void moveDown(Item& item, double dy) {
        std::visit(
            [&](auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, LineItem>) {
                    it.from.ry() += dy;
                    it.to.ry() += dy;
                } else {
                    it.rect.translate(0, dy);
                }
            },
            item);
    }

    static void shift(Piece& p, double dy) {
        p.top += dy;
        moveDown(p.item, dy);
    }

    // Splits a memo's text at the last line that fits above `cut` (band coordinates). The head
    // stays in `p`; the rest becomes `tail`, at the top of the next part. False when not even
    // one line fits.
    bool splitPiece(Piece& p, double cut, Piece* tail) {
        auto* t = std::get_if<TextItem>(&p.item);
        if (!t) return false;
        const FontSpec& font = out_.fonts()[static_cast<size_t>(t->font)];
        QString head, rest;
        const double room = cut - p.top;
        if (!detail::splitText(font, t->text, t->rect.width(), t->wordWrap, room, &head, &rest))
            return false;
        *tail = p;
        auto* tt = std::get_if<TextItem>(&tail->item);
        tt->text = rest;
        const double restHeight = std::max(0.0, p.height - room);
        tail->height = std::max(restHeight, measure(font, rest, t->rect.width(), t->wordWrap));
        tail->top = 0;
        tt->rect = QRectF(t->rect.left(), 0, t->rect.width(), tail->height);
        tt->frame.lines &= static_cast<uint8_t>(~Frame::Top);  // continues: no line at the join
        t->text = head;
        t->frame.lines &= static_cast<uint8_t>(~Frame::Bottom);
        p.height = room;
        t->rect.setHeight(room);
        return true;
    }

    void place(BandInstance& inst, double visibleH) {
        PreparedPage& pg = out_.pages().back();
        const double dx = page_->marginLeft + xOffset_;
        const double dy = y_;
        for (Piece& p : inst.pieces) {
            if (p.roomOnly || p.top >= visibleH) continue;
            double clipH = std::min(p.height, visibleH - p.top);
            std::visit(
                [&](auto& it) {
                    using T = std::decay_t<decltype(it)>;
                    if constexpr (std::is_same_v<T, LineItem>) {
                        it.from += QPointF(dx, dy);
                        it.to += QPointF(dx, dy);
                    } else {
                        it.rect.translate(dx, dy);
                        if (clipH < it.rect.height()) {
                            if constexpr (std::is_same_v<T, ImageItem>) {
                                // Keep the visible share of the source pixels.
                                QRectF src = it.source;
                                double f = clipH / it.rect.height();
                                src.setHeight(src.height() * f);
                                it.source = src;
                            }
                            it.rect.setHeight(clipH);
                        }
                    }
                },
                p.item);
            pg.items.push_back(std::move(p.item));
        }
    }

    void beforePrint(Object& o) {
        if (rep_.onBeforePrint) rep_.onBeforePrint(o);
    }

    void layoutObjects(const std::vector<std::unique_ptr<Object>>& objects, double x0,
                       BandInstance& inst, bool cells, const QString& row = QString()) {
        // Every object's before-print first, then the evaluation: a handler of one object may
        // set data that another object of the same instance shows.
        const size_t firstPrinted = inst.printed.size();
        for (const auto& up : objects) {
            Object& o = *up;
            if (cells ? o.cellOf != row : !o.cellOf.isEmpty()) continue;
            beforePrint(o);
            if (o.visible) inst.printed.push_back(&o);
        }
        for (size_t i = firstPrinted; i < inst.printed.size(); ++i) {
            Object& o = *inst.printed[i];
            if (auto* s = o.asSubreport())
                inst.subreports.push_back(s);
            else
                layoutObject(o, x0, inst);
        }
    }

    void layoutCells(Band& row, const std::vector<Band*>& verticals, BandInstance& inst) {
        double x = verticals.front()->left;
        for (Band* v : verticals) {
            UserDataset* ds = nullptr;
            int count = 1;
            if (!v->dataset.isEmpty()) {
                ds = rep_.dataset(v->dataset);
                if (!ds) {
                    warnOnce(QStringLiteral(
                                 "band \"%1\": no dataset named \"%2\"; the band is not printed")
                                 .arg(v->name, v->dataset));
                    continue;
                }
                count = ds->rangeEndCount();
            }
            for (int col = 0; col < count; ++col) {
                if (ds) {
                    if (col == 0)
                        ds->first();
                    else
                        ds->next();
                }
                beforePrint(*v);
                if (!v->visible || !(v->width > 0) || !std::isfinite(v->width)) continue;
                layoutObjects(v->objects(), x, inst, true, row.name);
                x += v->width;
            }
        }
    }

    void layoutObject(Object& o, double x0, BandInstance& inst) {
        Piece p;
        p.object = &o;
        p.left = x0 + o.left;
        p.top = o.top;
        p.width = o.width;
        p.height = o.height;
        switch (o.kind()) {
            case ObjectKind::Memo: {
                Memo& m = static_cast<Memo&>(o);
                const CompiledMemo& cm = compiled(m);
                TextItem t;
                t.text = memoText(m);
                FontSpec font = m.font;
                t.color = m.textColor;
                t.fill = m.fill;
                t.frame = m.frame;
                if (!m.style.isEmpty()) {
                    if (const Style* s = def_.findStyle(m.style)) {
                        font = s->font;
                        t.color = s->textColor;
                        t.fill = s->fill;
                        t.frame = s->frame;
                    }
                }
                if (!m.highlight.condition.trimmed().isEmpty() && conditionTrue(m)) {
                    if (m.highlight.setFont) font = m.highlight.font;
                    t.color = m.highlight.textColor;
                    if ((m.highlight.fill >> 24) != 0) t.fill = m.highlight.fill;
                }
                t.hAlign = m.hAlign;
                t.vAlign = m.vAlign;
                t.wordWrap = m.wordWrap;
                if (m.wordWrap) {
                    // A word wider than the memo wraps at its frame when the memo can take the
                    // lines (it stretches, or they fit its box); otherwise it stays as written.
                    QString broken = detail::breakLongWords(font, t.text, o.width);
                    if (broken.size() != t.text.size() &&
                        (m.stretch || measure(font, broken, o.width, true) <= o.height + 0.5))
                        t.text = std::move(broken);
                }
                if (m.stretch)
                    p.height = std::max(p.height, measure(font, t.text, o.width, m.wordWrap));
                t.font = out_.addFont(font);
                t.rect = QRectF(p.left, p.top, p.width, p.height);
                if (cm.pageDependent) p.memo = &m;
                p.splittable = m.stretch;
                p.box = true;
                p.item = std::move(t);
                break;
            }
            case ObjectKind::Picture: {
                Picture& pic = static_cast<Picture&>(o);
                if (!pic.hasImage()) return;
                // The shown part of the image: a source rectangle lets strips share one image.
                const QRectF whole(QPointF(0, 0), imageSize(pic));
                const QRectF shown = pic.source.isEmpty() ? whole : pic.source.intersected(whole);
                if (shown.isEmpty()) return;
                const QSizeF isz = shown.size();
                const QPointF origin = shown.topLeft();
                ImageItem im;
                im.image = out_.addImage(pic.image());
                im.frameColor = pic.frameColor;
                QRectF frame(p.left, p.top, p.width, p.height);
                if (pic.stretch) {
                    if (pic.keepAspect && isz.width() > 0 && isz.height() > 0) {
                        double s =
                            std::min(frame.width() / isz.width(), frame.height() / isz.height());
                        im.rect =
                            QRectF(frame.left(), frame.top(), isz.width() * s, isz.height() * s);
                    } else {
                        im.rect = frame;
                    }
                    im.source = QRectF(origin, isz);
                } else {
                    double w = std::min(frame.width(), isz.width());
                    double h = std::min(frame.height(), isz.height());
                    im.rect = QRectF(frame.left(), frame.top(), w, h);
                    im.source = QRectF(origin.x(), origin.y(), w, h);
                }
                if (!o.printable) break;
                p.height = im.rect.height();
                p.item = im;
                inst.pieces.push_back(std::move(p));
                return;
            }
            case ObjectKind::Line: {
                auto& l = static_cast<LineObject&>(o);
                LineItem li;
                li.from = QPointF(p.left, p.top);
                li.to = QPointF(p.left + o.width, p.top + o.height);
                li.color = l.color;
                li.width = l.lineWidth;
                p.top = std::min(o.top, o.top + o.height);
                p.height = std::fabs(o.height);
                p.box = true;
                p.item = li;
                break;
            }
            case ObjectKind::Shape: {
                auto& s = static_cast<Shape&>(o);
                RectItem r;
                r.rect = QRectF(p.left, p.top, p.width, p.height);
                r.form = s.form;
                r.color = s.color;
                r.fill = s.fill;
                r.width = s.lineWidth;
                p.box = true;
                p.item = r;
                break;
            }
            case ObjectKind::RichText: {
                auto& rt = static_cast<RichText&>(o);
                layoutRichText(rt, p, inst);
                return;
            }
            case ObjectKind::Chart: {
                auto& ch = static_cast<Chart&>(o);
                if (!o.printable) {
                    addRoom(inst, p.top, p.height);
                    return;
                }
                QStringList warnings;
                auto items = detail::layoutChart(ch, QRectF(p.left, p.top, p.width, p.height), out_,
                                                 sep_, &warnings);
                for (const QString& w : warnings) warnOnce(w);
                for (auto& it : items) {
                    Piece c = p;
                    c.item = std::move(it);
                    inst.pieces.push_back(std::move(c));
                }
                return;
            }
            default:
                return;
        }
        if (!o.printable) {
            addRoom(inst, p.top, p.height);
            return;
        }
        inst.pieces.push_back(std::move(p));
    }

    // A non-printable object takes its room (the band still stretches to it) but draws nothing.
    static void addRoom(BandInstance& inst, double top, double height) {
        Piece room;
        room.top = top;
        room.height = height;
        room.roomOnly = true;
        inst.pieces.push_back(std::move(room));
    }

    static QSizeF imageSize(const Picture& pic);

    // Rich text: a background piece with fill and frame, then one piece per laid-out line, so a
    // long text continues on the next page line by line.
    void layoutRichText(RichText& rt, Piece& p, BandInstance& inst) {
        const detail::RichDocument doc = detail::readRichText(rt);
        if (!doc.warning.isEmpty()) warnOnce(doc.warning);
        if (rt.truncated())
            warnOnce(QStringLiteral("rich text \"%1\" was longer than %2 bytes and was cut")
                         .arg(rt.name)
                         .arg(RichText::kMaxBytes));
        const auto lines = detail::layoutRichText(doc, p.width, out_);
        double textHeight = detail::kTextPadY;
        for (const auto& l : lines) textHeight = std::max(textHeight, l.top + l.height);
        textHeight += detail::kTextPadY;
        const double height = rt.stretch ? std::max(p.height, textHeight) : p.height;
        if (!rt.printable) {
            addRoom(inst, p.top, height);
            return;
        }
        TextItem bg;
        bg.fill = rt.fill;
        bg.frame = rt.frame;
        bg.rect = QRectF(p.left, p.top, p.width, height);
        Piece back = p;
        back.height = height;
        back.box = true;
        back.item = bg;
        inst.pieces.push_back(std::move(back));
        for (const auto& l : lines) {
            if (!rt.stretch && l.top + l.height > p.height + 0.5) break;  // fixed box: cut
            for (const auto& t : l.items) {
                Piece lp = p;
                lp.top = p.top + l.top;
                lp.height = l.height;
                TextItem ti = t;
                ti.rect.translate(p.left, p.top);
                lp.item = std::move(ti);
                inst.pieces.push_back(std::move(lp));
            }
        }
    }

    const CompiledMemo& compiled(const Memo& m) {
        CompiledMemo& cm = memos_[&m];
        if (cm.text != m.text || (cm.tpl.parts.empty() && !m.text.isEmpty())) {
            cm.text = m.text;
            cm.tpl = expr::splitTemplate(m.text);
            cm.pageDependent = false;
            for (const auto& part : cm.tpl.parts)
                if (part.tag && part.text.contains(QLatin1String("PAGE#"), Qt::CaseInsensitive))
                    cm.pageDependent = true;
        }
        return cm;
    }

    bool conditionTrue(const Memo& m) {
        CompiledMemo& cm = memos_[&m];
        if (cm.condition != m.highlight.condition || !cm.conditionParsed) {
            cm.condition = m.highlight.condition;
            cm.conditionParsed = true;
            QString err;
            cm.conditionNode = expr::parse(cm.condition, &err);
            if (!cm.conditionNode)
                warnOnce(QStringLiteral("memo \"%1\": highlight condition: %2").arg(m.name, err));
        }
        if (!cm.conditionNode) return false;
        QString err;
        return expr::evaluate(*cm.conditionNode, *this, &err).toBool();
    }

    QString formatValue(const Memo& m, const Value& v) const {
        const DisplayFormat& f = m.format;
        switch (f.kind) {
            case DisplayFormat::Kind::None:
                break;
            case DisplayFormat::Kind::Number: {
                Value n = v;
                if (v.type() == Value::Type::Text)
                    n = Value::fromLiteral(v.toText(sep_).trimmed(), sep_);
                if (n.isNumber()) return formatNumberPattern(n.toReal(), f.pattern, sep_);
                break;
            }
            case DisplayFormat::Kind::General: {
                Value n = v;
                if (v.type() == Value::Type::Text)
                    n = Value::fromLiteral(v.toText(sep_).trimmed(), sep_);
                if (n.isNumber()) {
                    int prec = f.pattern.section(QLatin1Char('/'), 0, 0).toInt();
                    int digits = f.pattern.section(QLatin1Char('/'), 1, 1).toInt();
                    return formatGeneral(n.toReal(), prec > 0 ? prec : 15, digits, sep_);
                }
                break;
            }
            case DisplayFormat::Kind::DateTime:
                if (v.type() == Value::Type::DateTime || v.isNumber())
                    return formatDateTimePattern(v.toDateTime(), f.pattern);
                break;
        }
        return v.toText(sep_);
    }

    QString memoText(const Memo& m) {
        if (!m.expressionsEnabled) return m.text;
        const CompiledMemo& cm = compiled(m);
        if (!cm.tpl.hasTags) return m.text;
        QString out;
        for (const auto& part : cm.tpl.parts) {
            if (!part.tag) {
                out += part.text;
                continue;
            }
            if (totalPages_ < 0 && readsTotalPages(part)) {
                out += defer(m, part);
                continue;
            }
            QString err;
            Value v = expr::evaluateTag(part, *this, &err);
            if (!err.isEmpty())
                warnOnce(QStringLiteral("memo \"%1\": [%2]: %3").arg(m.name, part.text, err));
            out += formatValue(m, v);
        }
        return out;
    }

    // True when the tag reads the page total (a whole-name variable of that name wins).
    bool readsTotalPages(const expr::TextPart& part) {
        const QString name = part.text.trimmed();
        Value dummy;
        if (rep_.findVariable(name, &dummy)) return false;
        if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) return true;
        if (!name.contains(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive)) return false;
        if (!part.parsed) {
            part.parsed = true;
            part.node = expr::parse(name, &part.parseError);
        }
        return part.node && expr::references(*part.node, QStringLiteral("TOTALPAGES"));
    }

    QString defer(const Memo& m, const expr::TextPart& part) {
        DeferredTag d;
        d.memo = &m;
        d.env.separator = sep_;
        const QString name = part.text.trimmed();
        if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0) {
            d.wholeName = name;
        } else {
            d.node = part.node;
            for (const QString& v : expr::variableNames(*d.node)) {
                Value val;
                if (lookup(v, &val)) d.env.values[v] = val;
            }
        }
        deferred_.push_back(std::move(d));
        return kDeferOpen + QString::number(deferred_.size() - 1) + kDeferClose;
    }

    void resolveDeferred() {
        const int64_t total = out_.pageCount();
        for (auto& pg : out_.pages()) {
            for (auto& it : pg.items) {
                auto* t = std::get_if<TextItem>(&it);
                if (!t || !t->text.contains(kDeferOpen)) continue;
                QString out;
                const QString& s = t->text;
                for (qsizetype i = 0; i < s.size(); ++i) {
                    if (s[i] != kDeferOpen) {
                        out += s[i];
                        continue;
                    }
                    const qsizetype close = s.indexOf(kDeferClose, i);
                    const size_t k = s.mid(i + 1, close - i - 1).toULongLong();
                    DeferredTag& d = deferred_.at(k);
                    d.env.totalPages = total;
                    QString err;
                    Value v = d.node ? expr::evaluate(*d.node, d.env, &err) : Value(total);
                    out += formatValue(*d.memo, v);
                    i = close;
                }
                t->text = out;
            }
        }
    }

    double measure(const FontSpec& f, const QString& text, double width, bool wrap) {
        const QString key = QString::number(out_.addFont(f)) + QLatin1Char('|') +
                            QString::number(width) + (wrap ? QLatin1Char('w') : QLatin1Char('n')) +
                            text;
        auto it = measured_.find(key);
        if (it != measured_.end()) return *it;
        double h = detail::memoTextHeight(f, text, width, wrap);
        if (measured_.size() > 20000) measured_.clear();
        measured_.insert(key, h);
        return h;
    }

    void warnOnce(const QString& w) {
        if (!warnings.contains(w) && warnings.size() < 200) warnings << w;
    }

    Report& rep_;
    Definition& def_;
    PreparedReport& out_;
    int totalPages_;
    QChar sep_;
    bool caseSensitive_ = false;
    QDateTime startTime_;

    Page* page_ = nullptr;
    Band* pageHeader_ = nullptr;
    Band* pageFooter_ = nullptr;
    Band* title_ = nullptr;
    Band* summary_ = nullptr;
    std::map<QString, std::vector<Band*>> crossing_;
    std::vector<Band*> reprint_;
    std::vector<int> lines_;
    std::vector<Page*> subStack_;
    double y_ = 0, bottom_ = 0, xOffset_ = 0;
    double bodyTop_ = 0;  // where the body starts on the current page
    bool pageHasBody_ = false;
    bool inPageBands_ = false;
    bool firstOfSection_ = true;
    std::map<int, KeepRange> ranges_;  // open keep ranges by id
    int lastRange_ = 0;
    int pendingNext_ = -1;         // the range a keep-with-next band opened
    std::vector<Placed> placed_;   // after-print places inside open ranges
    std::unordered_map<const Memo*, CompiledMemo> memos_;
    std::vector<DeferredTag> deferred_;
    QHash<QString, double> measured_;
};

}  // namespace
}  // namespace tiberlan::engine

#include <QImage>

namespace tiberlan::engine {
namespace {
QSizeF Fill::imageSize(const Picture& pic) {
    return QSizeF(pic.image()->size());
}
}  // namespace

PrepareResult Filler::run(Report& report) {
    PrepareResult res;
    auto fresh = std::make_shared<PreparedReport>();
    report.startTime_ = QDateTime::currentDateTime();
    try {
        int total = -1;
        if (report.definition().options.doublePass) {
            PreparedReport scratch;
            Fill first(report, scratch, -1);
            first.run();
            total = scratch.pageCount();
        }
        Fill fill(report, *fresh, total);
        fill.run();
        res.warnings = fill.warnings;
    } catch (const Abort& a) {
        res.ok = false;
        res.cancelled = a.cancelled;
        res.error = a.message;
        report.prepared_ = std::make_shared<PreparedReport>();
        return res;
    }
    report.prepared_ = std::move(fresh);
    res.ok = true;
    return res;
}

}  // namespace tiberlan::engine
