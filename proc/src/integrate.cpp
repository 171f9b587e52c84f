// Post-processing of a detector's raw records: one-peak intervals, valley baselines, baselines
// under runs of fused peaks and groups of riders, integration, the size test, clipped tops, error
// estimates, units and the baseline values for drawing.
#include <algorithm>
#include <cmath>

#include "proc_internal.h"

namespace proc {
namespace {

using Recs = std::vector<PROC_PEAK>;

// A record belongs to a mother's group while it carries Rider or Tail; the scans below stop at the
// first record that carries neither.
bool riderOrTail(const PROC_PEAK& r) {
    return has(r, PK::Rider) || has(r, PK::Tail);
}

double riderRatio(const PostInput& in, const PROC_PEAK& r) {
    if (in.ev->any(10)) {
        const int i = in.ev->lastBefore(10, r.lNmax, false);
        return i >= 0 ? in.ev->value(i) : 1.0;
    }
    return in.meth->bPeak_RiderAuto[in.m] ? in.meth->dProc_Rider[in.m] : 1.0;
}

// Raw sum of the points in [from, to) of the detector's column; 0 for an empty range. The
// sums are integers far below 2^53, so the double is exact.
double rawSum(const Column& c, int64_t from, int64_t to) {
    // The range is clamped to the column, so from >= to leaves the loop empty and yields 0. ref()
    // is safe here only because of this clamp.
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, c.len);
    int64_t sum = 0;
    for (int64_t j = from; j < to; ++j) sum += c.ref(j);
    return static_cast<double>(sum);
}

// Every record of a one-peak interval, from the base on, becomes one record. Its raw sum covers
// every point from its start to its end: the points between two merged records belong to no
// record's dS, yet the integration subtracts the baseline under them too, so without them the
// area would depend on the baseline's offset (and turn negative on a high one). Merging goes on
// to the interval's last record whichever of two records is the higher.
void onePeak(const PostInput& in, Recs& recs) {
    // The records are walked in list order: records whose apex lies before the interval are
    // skipped, and the first apex after it ends the scan for this interval.
    for (const Interval& iv : in.ev->intervals(15)) {
        // The base is the interval's first record that is neither rider, tail nor baseline end;
        // records in the interval before it are left alone.
        int base = -1;
        size_t i = 0;
        while (i < recs.size()) {
            const double apex = recs[i].lNmax;
            if (apex > iv.to) break;
            if (apex < iv.from) {
                ++i;
                continue;
            }
            if (base < 0) {
                const PROC_PEAK& r = recs[i];
                if (!has(r, PK::Rider) && !has(r, PK::Tail) && !has(r, PK::EndBase))
                    base = static_cast<int>(i);
                ++i;
                continue;
            }
            PROC_PEAK& R = recs[i];
            PROC_PEAK& B = recs[static_cast<size_t>(base)];
            const bool hadRiders = has(R, PK::Tail) || has(R, PK::Rider) || has(R, PK::Mother);
            // Example: B ends at 100 and R starts at 104, so gap sums points 100..103.
            const double gap = rawSum(in.col, B.lNepp, R.lNbpp);
            // The higher of the two survives. When R wins, B is erased and R shifts to index i -
            // 1, which becomes the new base; i then already points at the next record. When B
            // wins, R is erased and i stays.
            if (R.lMax > B.lMax) {
                R.lNbpp = B.lNbpp;
                R.lBpp = B.lBpp;
                R.dS += B.dS + gap;
                if (has(B, PK::StartBase)) set(R, PK::StartBase);
                clr(R, PK::Mother);
                recs.erase(recs.begin() + base);
                base = static_cast<int>(i) - 1;
            } else {
                B.lNepp = R.lNepp;
                B.lEpp = R.lEpp;
                B.dS += R.dS + gap;
                if (has(R, PK::EndBase)) set(B, PK::EndBase);
                clr(B, PK::Mother);
                recs.erase(recs.begin() + static_cast<long>(i));
            }
            // The merged record is no longer a mother, so the riders that follow the base lose
            // their Rider mark. The loop tests riderOrTail before clearing, so it runs to the end
            // of the group.
            if (hadRiders)
                for (size_t k = static_cast<size_t>(base) + 1;
                     k < recs.size() && riderOrTail(recs[k]); ++k)
                    clr(recs[k], PK::Rider);
        }
    }
}

// Gives each peak inside a code-8/7 interval (or, with bBase_Dol and no such events, the whole
// list) its own baseline from valley to valley, by marking starts and ends. A mother keeps its
// riders when NoSpike is off and its rider ratio is nonzero.
void valleyBaselines(const PostInput& in, Recs& recs) {
    const bool events = in.ev->hasKind(7);
    if (!events && !in.meth->bBase_Dol[in.m]) return;
    auto ridersStay = [&](const PROC_PEAK& r) {
        return !in.meth->bFlag_NoSpike[in.m] && riderRatio(in, r) != 0;
    };
    const size_t n = recs.size();
    // A null interval means no bounds. The interval test is strict at both ends.
    auto walk = [&](const Interval* iv) {
        auto inside = [&](double x) { return !iv || (x > iv->from && x < iv->to); };
        size_t i = 0;
        while (i < n) {
            PROC_PEAK& v = recs[i];
            if (inside(v.lNbpp)) set(v, PK::StartBase);
            // A kept group is skipped as one unit; only its last record may get the end mark.
            if (has(v, PK::Mother) && ridersStay(v)) {
                size_t j = i;
                while (j + 1 < n && riderOrTail(recs[j + 1])) ++j;
                // This returns from the lambda, so the rest of the current interval's walk is
                // abandoned.
                if (j > i && j == n - 1) return;  // riders reach the last record
                if (inside(recs[j].lNbpp)) set(recs[j], PK::EndBase);
                i = j + 1;
                continue;
            }
            // An apex inside the interval turns the record into a stand-alone peak with its own
            // baseline end.
            if (inside(v.lNmax)) {
                set(v, PK::EndBase);
                clr(v, PK::Rider);
                clr(v, PK::Mother);
            }
            ++i;
        }
    };
    if (!events) {
        walk(nullptr);
        return;
    }
    for (const Interval& iv : in.ev->intervals(8)) walk(&iv);
}

// Each pass copies the kept records of rec_ into out_, drawing baselines run by run and segment by
// segment, then swaps out_ into the caller's vector. dArea starts as the raw sum, and the
// trapezoid under the segment line is subtracted from it.
class Integrator {
  public:
    Integrator(const PostInput& in, Recs& recs) : in_(in), rec_(recs) {}
    // One pass; returns whether anything changed.
    bool pass(int number);

  private:
    // The line runs from (x0, y0) to (x1, y1), with weights g0 and g1 for the variance. first and
    // last are the rec_ indices the segment covers.
    struct Seg {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, g0 = 1, g1 = 1;
        int first = 0, last = 0;
    };
    const PostInput& in_;
    Recs& rec_;
    Recs out_;
    int pass_ = 0;
    bool changed_ = false;
    Seg seg_, saved_;
    // saved_ holds the mother's own segment while her riders are measured against theirs.
    int mother_ = -1;  // index in out_ of the open mother
    // The out_ size at the start of the current run; backward searches for an end mark stop near
    // it.
    size_t runOut_ = 0;

    // With zero or negative width the line is flat at y0.
    double line(double x) const {
        const double dx = seg_.x1 - seg_.x0;
        const double slope = dx > 0 ? (seg_.y1 - seg_.y0) / dx : 0.0;
        return seg_.y0 + (x - seg_.x0) * slope;
    }
    // Example: iGrbpp 3 on a doubled record with a baseline end gives 3 * 2 * 4 = 24. A larger
    // weight shrinks that end's share of dVarP.
    static double endWeight(const PROC_PEAK& r) {
        double g = r.iGrbpp;
        if (has(r, PK::Doubled)) g *= 2;
        if (has(r, PK::EndBase)) g *= 4;
        return g;
    }
    int runEnd(int f) const;
    void run(int f, int l);
    int lineFor(int s, int last);
    void measure(PROC_PEAK& W);
    void clippedTop(PROC_PEAK& W);
    bool tooSmall(const PROC_PEAK& W) const;
    void markLastNonRider();
};

// A run ends at the first record carrying EndBase, or at the last record. In pass 1 it also ends
// before a record that reaches past the furthest end so far without starting exactly there: ends
// at 100 and a next record over 105..150 stop the run.
int Integrator::runEnd(int f) const {
    const int last = static_cast<int>(rec_.size()) - 1;
    int l = f;
    double end = rec_[static_cast<size_t>(f)].lNepp;
    for (;;) {
        const PROC_PEAK& r = rec_[static_cast<size_t>(l)];
        if (has(r, PK::EndBase)) {
            // In pass 1, a mother that ends the run pulls in the following records whose apex lies
            // within her end.
            if (pass_ == 1 && has(r, PK::Mother)) {
                const int mEnd = r.lNepp;
                while (l < last && rec_[static_cast<size_t>(l) + 1].lNmax <= mEnd) ++l;
            }
            return l;
        }
        if (l == last) return l;
        const PROC_PEAK& nx = rec_[static_cast<size_t>(l) + 1];
        if (pass_ == 1 && nx.lNepp > end && nx.lNbpp != end) return l;
        ++l;
        end = std::max(end, static_cast<double>(nx.lNepp));
    }
}

// Runs partition the records, so every record is visited once per pass.
bool Integrator::pass(int number) {
    pass_ = number;
    changed_ = false;
    for (PROC_PEAK& r : rec_) {
        // Areas restart from the raw sums, so a later pass does not subtract a baseline twice. The
        // segment and overload marks are cleared because measuring sets them again.
        r.dArea = r.dS;
        clr(r, PK::SegEnd);
        clr(r, PK::SegStart);
        clr(r, PK::Overload);
    }
    out_.clear();
    int f = 0;
    const int n = static_cast<int>(rec_.size());
    while (f < n) {
        const int l = runEnd(f);
        run(f, l);
        f = l + 1;
    }
    // rec_ refers to the caller's vector, so the swap hands it the new list; the old list is
    // cleared at the next pass.
    rec_.swap(out_);
    return changed_;
}

// Searches back from the newest output down to one record before the run and marks the first
// non-rider as a baseline end. Example: runOut_ 5 searches down to index 4; if all are riders,
// index 3 is marked.
void Integrator::markLastNonRider() {
    if (out_.empty()) return;
    const size_t lo = runOut_ > 0 ? runOut_ - 1 : 0;
    for (size_t k = out_.size(); k-- > lo;) {
        if (!has(out_[k], PK::Rider)) {
            set(out_[k], PK::EndBase);
            return;
        }
    }
    if (lo >= 1) set(out_[lo - 1], PK::EndBase);
}

// Picks where the segment starting at record s ends, returning the last record it covers.
int Integrator::lineFor(int s, int last) {
    const PROC_PEAK& first = rec_[static_cast<size_t>(s)];
    // A rider under an open mother spans the following riders that touch it, each one starting
    // exactly where the one before ends.
    if (has(first, PK::Rider) && mother_ >= 0) {
        int e = s;
        while (e + 1 <= last && has(rec_[static_cast<size_t>(e) + 1], PK::Rider) &&
               rec_[static_cast<size_t>(e) + 1].lNbpp == rec_[static_cast<size_t>(e)].lNepp)
            ++e;
        const PROC_PEAK& r = rec_[static_cast<size_t>(e)];
        seg_.x1 = r.lNepp;
        seg_.y1 = r.lEpp;
        seg_.g1 = r.iGrbpp;
        return e;
    }
    if (has(first, PK::Tail)) {
        int e = s;
        while (e + 1 <= last && has(rec_[static_cast<size_t>(e) + 1], PK::Tail)) ++e;
        const PROC_PEAK& r = rec_[static_cast<size_t>(e)];
        seg_.x1 = r.lNepp;
        seg_.y1 = r.lEpp;
        seg_.g1 = r.iGrbpp;
        return e;
    }
    // Lower the line to every valley that lies below it, from the end backwards.
    int e = last;
    // Walking backwards with the line redrawn each time leaves the end at the earliest valley
    // below the line. Example: on a line from (0, 10) to (100, 10), a valley at (60, 5) becomes
    // the end; a valley at (30, 9) is then above the new line, which reads 7.5 there, so it is
    // kept out.
    for (int i = last; i > s; --i) {
        const PROC_PEAK& r = rec_[static_cast<size_t>(i)];
        if (r.lBpp < line(r.lNbpp)) {
            e = i - 1;
            seg_.x1 = r.lNbpp;
            seg_.y1 = r.lBpp;
            seg_.g1 = r.iGrbpp;
        }
    }
    return e;
}

// Handles records f..l. Each segment starts at a record, is measured and filtered, and then the
// next segment starts after it, aiming at the run's end again.
void Integrator::run(int f, int l) {
    runOut_ = out_.size();
    int endRec = l;
    // In pass 1, a run ending on a rider takes its baseline end from the last mother before it.
    if (pass_ == 1 && has(rec_[static_cast<size_t>(l)], PK::Rider)) {
        for (int i = l - 1; i >= f; --i)
            if (has(rec_[static_cast<size_t>(i)], PK::Mother)) {
                endRec = i;
                break;
            }
    }
    const PROC_PEAK& er = rec_[static_cast<size_t>(endRec)];
    const double runX1 = er.lNepp, runY1 = er.lEpp, runG1 = endWeight(er);
    seg_ = Seg{};
    seg_.x1 = runX1;
    seg_.y1 = runY1;
    seg_.g1 = runG1;
    seg_.x0 = rec_[static_cast<size_t>(f)].lNbpp;
    seg_.y0 = rec_[static_cast<size_t>(f)].lBpp;
    // The first segment start gets four times the weight, like a baseline end in endWeight.
    seg_.g0 = 4.0 * rec_[static_cast<size_t>(f)].iGrbpp;
    mother_ = -1;
    int s = f;
    int segLast = l;
    for (;;) {
        set(rec_[static_cast<size_t>(s)], PK::SegStart);
        seg_.first = s;
        seg_.last = lineFor(s, segLast);
        int nextSegLast = -1;
        bool endMark = true;
        int i = s;
        for (; i <= seg_.last; ++i) {
            PROC_PEAK& R = rec_[static_cast<size_t>(i)];
            const bool hasNext = i + 1 <= l;
            if (has(R, PK::Tail)) {
                // Tail segments are never written; they hand their end to the mother.
                if (has(R, PK::EndBase) && mother_ >= 0)
                    set(out_[static_cast<size_t>(mother_)], PK::EndBase);
                // A tail outside any open mother breaks the baseline: the next record starts a new
                // one, and the last non-rider ends the old one.
                if (mother_ < 0 || out_[static_cast<size_t>(mother_)].lNepp <= R.lNbpp) {
                    if (hasNext) set(rec_[static_cast<size_t>(i) + 1], PK::StartBase);
                    markLastNonRider();
                    changed_ = true;
                }
                continue;
            }
            // Without an open mother, a record cannot stay a rider.
            if (mother_ < 0) {
                clr(R, PK::Rider);
            } else if (out_[static_cast<size_t>(mother_)].lNepp <= R.lNbpp) {
                // A record starting past the mother's end closes her. If it still lies within her
                // saved segment, her line is restored and her segment marks are undone.
                if (i <= saved_.last) {
                    seg_ = saved_;
                    clr(out_[static_cast<size_t>(mother_)], PK::SegEnd);
                    clr(R, PK::SegStart);
                }
                mother_ = -1;
                clr(R, PK::Rider);
            }
            // A mother takes in the raw areas of the riders and tails that follow her, and the
            // tails' dS; in pass 0 she also takes the end of the last of them. A rider's baseline
            // end moves to her.
            if (has(R, PK::Mother)) {
                for (int j = i + 1; j <= seg_.last && riderOrTail(rec_[static_cast<size_t>(j)]);
                     ++j) {
                    PROC_PEAK& q = rec_[static_cast<size_t>(j)];
                    R.dArea += q.dArea;
                    if (has(q, PK::Tail)) R.dS += q.dS;
                    if (pass_ == 0) {
                        R.lNepp = q.lNepp;
                        R.lEpp = q.lEpp;
                    }
                    if (has(q, PK::EndBase)) {
                        set(R, PK::EndBase);
                        clr(q, PK::EndBase);
                    }
                }
                // Mother stays set only when a rider or tail follows at once.
                if (!(hasNext && riderOrTail(rec_[static_cast<size_t>(i) + 1]))) clr(R, PK::Mother);
            }
            // Measured against the segment as it stands now; a later record may change seg_.
            out_.push_back(R);
            PROC_PEAK& W = out_.back();
            measure(W);
            if (!tooSmall(W)) {
                if (!has(W, PK::Mother)) {
                    // Taking out the rider's net area leaves the mother the part of the riders'
                    // raw sums that lies below the riders' line.
                    if (has(W, PK::Rider) && mother_ >= 0 && W.dArea > 0)
                        out_[static_cast<size_t>(mother_)].dArea -= W.dArea;
                    continue;
                }
                // A kept mother: its riders get their own segment, the mother's is saved.
                saved_ = seg_;
                // The riders' segment ends at the end of the last rider or tail of the group, and
                // the break starts it at i + 1.
                mother_ = static_cast<int>(out_.size()) - 1;
                int last = -1;
                for (int j = i + 1; j <= l && riderOrTail(rec_[static_cast<size_t>(j)]); ++j)
                    last = j;
                if (last >= 0) {
                    const PROC_PEAK& q = rec_[static_cast<size_t>(last)];
                    seg_.x1 = q.lNepp;
                    seg_.y1 = q.lEpp;
                    seg_.g1 = q.iGrbpp;
                    nextSegLast = last;
                }
                break;
            }
            // Removed: repair the neighbours' start and end marks.
            changed_ = true;
            const PROC_PEAK X = W;
            out_.pop_back();
            const bool endB = has(X, PK::EndBase), startB = has(X, PK::StartBase),
                       rider = has(X, PK::Rider);
            // A removed record without marks leaves a gap: the next record starts a baseline and
            // the last non-rider ends one.
            if (!endB && !startB && !rider) {
                if (hasNext) set(rec_[static_cast<size_t>(i) + 1], PK::StartBase);
                if (!out_.empty()) markLastNonRider();
            }
            // A removed baseline end passes to the newest output record, or else to the latest
            // non-rider of the run.
            if (endB) {
                if (!out_.empty() && !startB) {
                    PROC_PEAK& prev = out_.back();
                    if (!has(prev, PK::Rider)) {
                        set(prev, PK::EndBase);
                    } else {
                        bool found = false;
                        for (size_t k = out_.size(); k-- > runOut_;)
                            if (!has(out_[k], PK::Rider)) {
                                set(out_[k], PK::EndBase);
                                found = true;
                                break;
                            }
                        if (!found && out_.size() > runOut_) set(out_.back(), PK::EndBase);
                    }
                }
                // A mother left as the newest output loses Mother when no rider or tail follows.
                if (mother_ >= 0 && mother_ == static_cast<int>(out_.size()) - 1 &&
                    !(hasNext && riderOrTail(rec_[static_cast<size_t>(i) + 1])))
                    clr(out_[static_cast<size_t>(mother_)], PK::Mother);
                // A removed mother frees her group: the first rider and each rider after a tail
                // start a baseline, each record before a tail ends one, and so does the last
                // rider.
                if (has(X, PK::Mother)) {
                    bool first = true, afterTail = false;
                    int lastRider = -1;
                    for (int j = i + 1; j <= l && riderOrTail(rec_[static_cast<size_t>(j)]); ++j) {
                        PROC_PEAK& q = rec_[static_cast<size_t>(j)];
                        if (has(q, PK::Rider)) {
                            if (first || afterTail) set(q, PK::StartBase);
                            lastRider = j;
                            afterTail = false;
                        } else {
                            if (j - 1 > i) set(rec_[static_cast<size_t>(j) - 1], PK::EndBase);
                            afterTail = true;
                        }
                        first = false;
                    }
                    if (lastRider >= 0) set(rec_[static_cast<size_t>(lastRider)], PK::EndBase);
                }
            }
            // The raw sum of a removed rider goes to the open mother.
            if (rider && mother_ >= 0) out_[static_cast<size_t>(mother_)].dS += X.dS;
            if (startB && hasNext) {
                set(rec_[static_cast<size_t>(i) + 1], PK::StartBase);
                if (has(rec_[static_cast<size_t>(i) + 1], PK::Tail) && i + 2 <= l)
                    set(rec_[static_cast<size_t>(i) + 2], PK::StartBase);
            }
            // Removing a baseline or segment start ends the segment without a SegEnd mark, so the
            // line is redrawn from the next record.
            if (startB || has(X, PK::SegStart)) {
                endMark = false;
                break;
            }
        }
        if (i > seg_.last) i = seg_.last;  // the walk ran past the segment's last record
        if (endMark && !out_.empty()) set(out_.back(), PK::SegEnd);
        const int next = i + 1;
        if (next > l) break;
        s = next;
        const PROC_PEAK& ns = rec_[static_cast<size_t>(s)];
        seg_.x0 = ns.lNbpp;
        seg_.y0 = ns.lBpp;
        seg_.g0 = ns.iGrbpp;
        if (nextSegLast >= 0) {
            segLast = nextSegLast;  // end already set to the riders' end
        } else {
            segLast = l;
            seg_.x1 = runX1;
            seg_.y1 = runY1;
            seg_.g1 = runG1;
        }
        // The next record starts after the mother's end, so the line aims again at her saved end.
        if (mother_ >= 0 && out_[static_cast<size_t>(mother_)].lNepp <= ns.lNbpp) {
            seg_.x1 = saved_.x1;
            seg_.y1 = saved_.y1;
            seg_.g1 = saved_.g1;
            segLast = l;
            clr(rec_[static_cast<size_t>(s)], PK::Rider);
        }
    }
}

void Integrator::measure(PROC_PEAK& W) {
    const Seg& g = seg_;
    W.dRetime = W.lNmax;
    const double ovl = in_.w->device == 11 ? 0.98 : 0.99;
    // Example: F 10000 on a device other than 11 marks apexes above 9900.
    if (W.lMax > satTrunc(ovl * in_.F)) set(W, PK::Overload);
    W.dBpp = W.lBpp - line(W.lNbpp);
    W.dHeight = W.lMax - line(W.lNmax);
    const double dx = g.x1 - g.x0;
    const double slope = dx > 0 ? (g.y1 - g.y0) / dx : 0.0;
    const double nb = W.lNbpp, ne = W.lNepp;
    // Subtracts the trapezoid under the line from nb to ne. Example: y0 10 at x0 0, slope 0.1, nb
    // 20, ne 40: 20 * (20 + 60 * 0.1) / 2 = 260, the mean line height 13 times 20 points.
    W.dArea = W.dArea - (ne - nb) * (2 * g.y0 + (nb + ne - 2 * g.x0) * slope) / 2;
    const double span = dx == 0 ? 1.0 : dx;
    // Zero weights count as 1, so the division below is defined.
    const double g0 = g.g0 == 0 ? 1.0 : g.g0, g1 = g.g1 == 0 ? 1.0 : g.g1;
    const double a = W.lNmax - g.x0, b = g.x1 - W.lNmax;
    // Example: x0 0, x1 100, apex 25, weights 1: (625 + 5625) / 10000 = 0.625. An apex near a
    // heavily weighted end adds little.
    W.dVarP = (a * a / g0 + b * b / g1) / (span * span);
    if (has(W, PK::Overload) && in_.meth->bPeak_Up[in_.m]) clippedTop(W);
}

// For an apex clipped at full scale, rebuilds the area from the heights above the line at four
// points around the flat top, replacing the integrated area.
void Integrator::clippedTop(PROC_PEAK& W) {
    const Column& c = in_.col;
    const int64_t F = in_.F;
    const int64_t from = std::max<int64_t>(W.lNbpp, 0), to = std::min<int64_t>(W.lNepp, c.len);
    // The threshold is three quarters of the way from the valley to full scale, with integer
    // division: lBpp 200 and F 1000 give 800.
    const int64_t thrS = W.lBpp + 3 * ((F - W.lBpp) / 4);
    const int64_t thrE = W.lEpp + 3 * ((F - W.lEpp) / 4);
    int64_t u1 = -1, u2 = -1, us = -1, ue = -1;
    // us is the first point at or above the start threshold, u1 the first point at full scale, u2
    // the first point below it after u1, and ue the first point at or below the end threshold
    // after u2.
    for (int64_t j = from; j < to; ++j) {
        const int64_t x = c.at(j);
        if (us < 0 && x >= thrS) us = j;
        if (u1 < 0) {
            if (x >= F) u1 = j;
        } else if (u2 < 0) {
            if (x < F) u2 = j;
        }
        if (u2 >= 0 && ue < 0 && x <= thrE) ue = j;
        if (ue >= 0 && us >= 0) break;
    }
    // Rebuild only from a complete set of points; a missing one would read point 0.
    if (u1 < 0 || u2 < 0 || us < 0 || ue < 0) return;
    // uc is the middle of the clipped stretch.
    const int64_t uc = (u1 + u2) / 2;
    const double hF = satTrunc(static_cast<double>(F) - line(static_cast<double>(uc)));
    const double hs = satTrunc(c.at(us) - line(static_cast<double>(us)));
    const double he = satTrunc(c.at(ue) - line(static_cast<double>(ue)));
    const double a1 = static_cast<double>(uc - us), b1 = static_cast<double>(uc - u1);
    const double a2 = static_cast<double>(ue - uc), b2 = static_cast<double>(u2 - uc);
    const double den1 = 2 * (hF - hs) * (a1 - b1), den2 = 2 * (hF - he) * (a2 - b2);
    if (den1 == 0 || den2 == 0) return;
    const double t1 = hF * a1 - hs * b1, t2 = hF * a2 - he * b2;
    W.dArea = t1 * t1 / den1 + t2 * t2 / den2;
}

// Negative peaks are tested by magnitude. For positive peaks, a negative height or area is always
// too small.
bool Integrator::tooSmall(const PROC_PEAK& W) const {
    double h = W.dHeight, a = W.dArea;
    if (has(W, PK::NegPeak)) {
        h = absd(h);
        a = absd(a);
    }
    // Fixed floors: height 2 and area 6, in raw units.
    if (h <= 2.0 || a <= 6.0) return true;
    const Events& ev = *in_.ev;
    const TYPE_METHOD& m = *in_.meth;
    // Example: oneMV 1000 and acp 2 give unit 2000; ThresS 0.5 then needs an area of at least 2000
    // * 0.5 * 60 = 60000.
    const double unit = static_cast<double>(satTrunc(in_.w->oneMV * in_.w->acp));
    if (!ev.any(12)) {
        if (absd(a) < unit * m.dProc_ThresS[in_.m] * 60) return true;
    } else {
        // The last code-12 event strictly before the apex sets the area limit; when none lies
        // before the apex, or its value is 0, there is no area test.
        const int i = ev.lastBefore(12, W.lNmax, false);
        if (i >= 0 && ev.value(i) != 0 && absd(a) < unit * ev.value(i) * 60) return true;
    }
    if (!ev.any(11)) {
        if (absd(h) < m.dProc_ThresH[in_.m] * in_.w->oneMV) return true;
    } else {
        const int i = ev.lastBefore(11, W.lNmax, false);
        if (i >= 0 && ev.value(i) != 0 && absd(h) < ev.value(i) * in_.w->oneMV) return true;
    }
    return false;
}

// Adds an error for overlap with the neighbouring peak, a noise error and a constant 0.012 to the
// relative area and height errors, then caps each at 1.
void errorEstimates(const PostInput& in, Recs& recs) {
    for (PROC_PEAK& r : recs) r.dReerrA = r.dReerrH = 0;
    // Only neighbours that share a baseline count; a start mark separates them.
    for (size_t i = recs.size(); i-- > 1;) {
        PROC_PEAK& R = recs[i];
        if (has(R, PK::StartBase) || has(R, PK::SegStart)) continue;
        PROC_PEAK& Q = recs[i - 1];
        // For equal heights the later record counts as the higher.
        PROC_PEAK& H = R.dHeight >= Q.dHeight ? R : Q;
        PROC_PEAK& Lo = &H == &R ? Q : R;
        if (Lo.dHeight == 0) continue;
        // Example: heights 100 and 50 with dBpp 25 give r 2, v 0.5, lam 0.693. ta = 0.06 * 0.693 =
        // 0.0416 goes to the lower peak and 0.0208 to the higher.
        const double r = H.dHeight / Lo.dHeight;
        const double v = 1 - R.dBpp / Lo.dHeight;
        // A valley at or above the lower peak's height gives the largest lam, 10000.
        const double lam = v <= 1e-20 ? 10000.0 : absd(std::log(v));
        const double ta = (0.09 - 0.06 / r) * lam;
        Lo.dReerrA += ta;
        H.dReerrA += ta / r;
        if (lam >= 0.51) {
            const double th = (0.0287 / r + 0.006) * (lam - 0.51);
            Lo.dReerrH += th;
            H.dReerrH += th / r;
        }
    }
    const double sigma = in.noiseStart;
    for (PROC_PEAK& r : recs) {
        // Tiny variances are left as they are; the others are scaled down by 65536.
        if (r.dVarP > 1e-20) r.dVarP *= 1.0 / 65536.0;
        double w = static_cast<double>(r.lNepp) - r.lNbpp;
        if (w <= 0) w = 1;
        if (r.dHeight != 0) r.dReerrH += sigma / r.dHeight * std::sqrt(1 + r.dVarP);
        if (r.dArea != 0) r.dReerrA += sigma * w / r.dArea * std::sqrt(1 / w + r.dVarP);
        r.dReerrA += 0.012;
        r.dReerrH += 0.012;
        // The negated test also sends a NaN to 1.
        if (!(r.dReerrA <= 1.0)) r.dReerrA = 1.0;
        if (!(r.dReerrH <= 1.0)) r.dReerrH = 1.0;
    }
}

// Converts from points to minutes and from raw units to millivolts, with acp * 60 points per
// minute. Example: acp 10 and apex point 1200 give 2 minutes.
void units(const PostInput& in, Recs& recs) {
    const double p = in.w->acp * 60;
    for (size_t i = 0; i < recs.size(); ++i) {
        PROC_PEAK& r = recs[i];
        // A mother without a rider directly after her is written as a plain peak.
        if (has(r, PK::Mother) && (i + 1 == recs.size() || !has(recs[i + 1], PK::Rider)))
            clr(r, PK::Mother);
        r.dRetime /= p;
        r.dArea /= p * in.w->oneMV;
        r.dHeight /= in.w->oneMV;
    }
}

// Stores, for drawing, the baseline height at each record's start and end along straight lines
// from a start-marked record to the next end-marked one.
void segmentBaselines(Recs& recs) {
    const size_t n = recs.size();
    // Non-riders are done first and riders second. A non-rider line also writes the riders it
    // spans, and the rider sweep then overwrites them with their own line.
    for (int riders = 0; riders < 2; ++riders) {
        auto counts = [&](const PROC_PEAK& r) { return has(r, PK::Rider) == (riders == 1); };
        size_t i = 0;
        while (i < n) {
            const PROC_PEAK& s = recs[i];
            if (!(counts(s) && (has(s, PK::StartBase) || has(s, PK::SegStart)))) {
                ++i;
                continue;
            }
            size_t e = i;
            bool found = false;
            // Only records of the current kind can end the line.
            for (; e < n; ++e)
                if (counts(recs[e]) && (has(recs[e], PK::EndBase) || has(recs[e], PK::SegEnd))) {
                    found = true;
                    break;
                }
            // With no end mark left, the rest of this sweep is skipped.
            if (!found) break;
            const double xs = s.lNbpp, ys = s.lBpp;
            double xe = recs[e].lNepp;
            const double ye = recs[e].lEpp;
            // A zero-width line is widened by one point, so the slope is defined.
            if (xe == xs) xe = xs + 1;
            const double slope = (ye - ys) / (xe - xs);
            for (size_t k = i; k <= e; ++k) {
                recs[k].lBpp_Base = satTrunc(ys + (recs[k].lNbpp - xs) * slope);
                recs[k].lEpp_Base = satTrunc(ys + (recs[k].lNepp - xs) * slope);
            }
            i = e + 1;
        }
    }
}

}  // namespace

// The order matters: merging comes before marking valleys, and integration comes before the error
// estimates, which need point units. Units come before the drawing baselines, because units clears
// Mother.
void postProcess(const PostInput& in, std::vector<PROC_PEAK>& recs) {
    onePeak(in, recs);
    valleyBaselines(in, recs);
    Integrator integ(in, recs);
    // Each changing pass removes a record or a tail segment, so the count bounds the passes; the
    // cap only guards against a future mistake hanging the host.
    const size_t cap = recs.size() + 2;
    // Pass 0 runs once, and pass 1 repeats until a pass changes nothing.
    for (size_t pass = 0; pass <= cap && !recs.empty(); ++pass)
        if (!integ.pass(pass == 0 ? 0 : 1)) break;
    // Negative peaks were measured with their sign; from here on their height and area are
    // magnitudes.
    for (PROC_PEAK& r : recs)
        if (has(r, PK::NegPeak)) {
            r.dArea = absd(r.dArea);
            r.dHeight = absd(r.dHeight);
        }
    errorEstimates(in, recs);
    units(in, recs);
    segmentBaselines(recs);
}

}  // namespace proc
