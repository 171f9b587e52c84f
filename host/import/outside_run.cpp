// A run from outside as the workstation's chromatogram, and back.
#include "outside_run.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chrom_module.h"
#include "records/datetime.h"
#include "records/text.h"

namespace host::outside {
namespace {

using tiberlan::records::ansiText;
using tiberlan::records::setAnsiText;

// Imported runs are recorded as taken through an ADC converter: its full scale is the same
// for every detector, so the scale below holds whatever detector set a method names.
constexpr std::uint8_t kDevice = 12;
constexpr double kFullScale = 16677214;
// The scale step keeps the largest absolute value at or below 0.9 of kFullScale, so no value clips
// after rounding.
constexpr double kHeadroom = 0.9;           // largest |value| at most this share of full scale
constexpr std::uint8_t kCompareModules = 50;  // '2': the working detectors are the modules
// szDet_All packs detector names in fixed slots of this width, so slot 2 starts at byte 12.
constexpr int kNameWidth = 6;                 // one detector name slot
// Marks, in the chromatogram's comment, a signal that is not a voltage and was kept in its
// source's unit; the exporter reads the unit back from there.
constexpr const char* kUnitMark = "; signal in ";
// Closes the unit written after kUnitMark; runOfChrom takes the text between the two marks as the
// unit.
constexpr const char* kUnitMarkEnd = ", shown as mV";

// Each byte goes through unsigned char, because passing a negative char to std::tolower is
// undefined.
std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Every argument is a double, so fmt may use only floating conversions; output longer than 255
// characters is cut by snprintf.
std::string format(const char* fmt, double a, double b = 0, double c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// Noise of a signal: the median absolute difference of neighbours, as a standard deviation.
double noiseSigma(const std::vector<double>& v) {
    // Fewer than three points give zero noise, so the default method's minimal height becomes
    // zero.
    if (v.size() < 3) return 0;
    std::vector<double> d(v.size() - 1);
    for (size_t i = 0; i + 1 < v.size(); ++i) d[i] = std::fabs(v[i + 1] - v[i]);
    // With an even number of differences this takes the upper of the two middle ones: for four
    // differences, index 2.
    auto mid = d.begin() + static_cast<long>(d.size() / 2);
    std::nth_element(d.begin(), mid, d.end());
    // For normal noise the median absolute deviation is 0.6745 sigma, and a difference of two
    // independent points has sqrt(2) times the sigma. A median difference of 1 therefore gives
    // about 1.048.
    return *mid / (0.6745 * std::sqrt(2.0));
}

// Writes the name into its slot's six bytes only, leaving the neighbouring slots as they are.
void setSlot(char* field, int slot, const std::string& utf8) {
    setAnsiText(field + slot * kNameWidth, kNameWidth, utf8);
}

// The method used when none is given: one detector, automatic peak width, a minimal height of
// three noise deviations, the sections a lab signs.
void defaultMethod(TYPE_METHOD& mt, const std::string& name, double minHeightMV) {
    // Every field not set below stays zero, including the calculation types that buildChrom copies
    // into the header.
    std::memset(static_cast<void*>(&mt), 0, sizeof mt);
    setAnsiText(mt.szName, "Imported run");
    mt.bType_Device = kDevice;
    mt.bType_MultiDet = kCompareModules;
    for (std::uint8_t* flag :
         {&mt.bPrint_Title, &mt.bPrint_ChromDev, &mt.bPrint_Man, &mt.bPrint_Comment,
          &mt.bPrint_Proba, &mt.bPrint_Proc, &mt.bPrint_Chrom, &mt.bPrint_Peak, &mt.bPrint_Ident,
          &mt.bPrint_Group})
        *flag = 1;
    // Only detector 0 works, on module 0, and it alone is printed.
    mt.bWork_Dets[0] = 1;
    mt.bMet_ModDet[0] = 0;
    mt.bPrint_Det[0] = 1;
    setSlot(mt.szDet_All, 0, name);
    mt.dPeak_Width[0] = mt.dPeak_Width[1] = 0;  // automatic width
    // Already in millivolts: the caller converts the noise with the unit's factor.
    mt.dProc_ThresH[0] = minHeightMV;
    mt.dProc_ThresS[0] = 0;
    mt.bPeak_Up[0] = 1;
}

bool sameName(const std::string& a, const std::string& b) {
    return lower(a) == lower(b);
}

}  // namespace

int detectorByName(const TChromModule& m, const std::string& name) {
    // Negative counts give an empty loop, and the bound of 10 keeps the indices inside Detectors.
    const int count = std::clamp(m.DetectorsCount, 0, 10);
    for (int i = 0; i < count; ++i)
        if (sameName(m.Detectors[static_cast<size_t>(i)].Name, name)) return i;
    // The kind lookup runs only when no name matched; a kind below zero skips it, so the result is
    // -1.
    const int kind = TChromModule::DetTypeOfName(name);
    for (int i = 0; i < count && kind >= 0; ++i)
        if (m.Detectors[static_cast<size_t>(i)].DetType == kind) return i;
    return -1;
}

std::string detectorNames(const TChromModule& m) {
    std::string names;
    // Uses the same clamp as detectorByName, so only the entries it can return are listed.
    for (int i = 0; i < std::clamp(m.DetectorsCount, 0, 10); ++i)
        names += (names.empty() ? "" : ", ") + m.Detectors[static_cast<size_t>(i)].Name;
    return names.empty() ? "none" : names;
}

std::optional<double> millivoltsPer(const std::string& unit) {
    // Case and all whitespace are dropped first, so "Milli Volts" becomes "millivolts" and gives
    // 1.0.
    std::string u = lower(unit);
    u.erase(std::remove_if(u.begin(), u.end(), [](unsigned char ch) { return std::isspace(ch); }),
            u.end());
    if (u == "v" || u == "volt" || u == "volts") return 1000.0;
    if (u == "mv" || u == "millivolt" || u == "millivolts") return 1.0;
    if (u == "uv" || u == "\xc2\xb5v" || u == "\xce\xbcv" || u == "microvolt" ||
        u == "microvolts")
        return 1e-3;
    if (u == "nv" || u == "nanovolt" || u == "nanovolts") return 1e-6;
    return std::nullopt;
}

std::optional<std::int64_t> heldPointsPerMinute(double hz, double relativeTolerance) {
    // These comparisons are written negated so that NaN also fails them.
    if (!(hz > 0) || !std::isfinite(hz)) return std::nullopt;
    const double perMinute = hz * 60;
    // The rate is rounded to whole points per minute: 10 Hz gives 600, and 1/3 Hz gives 20.
    const double whole = std::round(perMinute);
    if (whole < 1 || whole > 1e9) return std::nullopt;
    // The allowed error is relative, with a floor of 1e-9. For 0.2501 Hz, 15.006 is off from 15 by
    // 0.006. That is refused at 1e-6 (limit about 0.000015) but accepted at 1e-3 (limit about
    // 0.015).
    if (std::fabs(perMinute - whole) > std::max(relativeTolerance, 1e-9) * perMinute)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

bool resampleTimes(const std::vector<double>& tSec, const std::vector<double>& values, double hz,
                   Run& run, std::string& error) {
    // The negated test also refuses NaN.
    if (!(hz > 0) || !std::isfinite(hz)) {
        error = "--resample needs a positive rate in points per second";
        return false;
    }
    // Values beyond the shorter of the two vectors are ignored.
    const size_t n = std::min(tSec.size(), values.size());
    if (n < 2) {
        error = "too few points to resample";
        return false;
    }
    // Times must strictly increase, because interpolation divides by the gap between neighbours.
    for (size_t i = 1; i < n; ++i) {
        if (!(tSec[i] > tSec[i - 1])) {
            error = format("the times do not increase at point %.0f (%g s after %g s)",
                           static_cast<double>(i + 1), tSec[i], tSec[i - 1]);
            return false;
        }
    }
    // The new grid starts on a whole point of its own rate, so that the chromatogram, which
    // counts from the injection, keeps the first point's time exactly.
    const double t0 = tSec.front(), t1 = tSec[n - 1];
    // The 1e-9 keeps a t0 that already lies on the grid from being pushed one point later by
    // rounding. With t0 = 0.25 s at 2 Hz, ceil(0.5) = 1 puts the first point at 0.5 s.
    const double first = std::ceil(t0 * hz - 1e-9) / hz;
    // Counts grid points from first to t1 inclusive. With first = 0.5 s, t1 = 10.2 s and 2 Hz,
    // floor(19.4) + 1 gives 20 points, the last at 10.0 s.
    const double count = std::floor((t1 - first) * hz + 1e-9) + 1;
    if (count < static_cast<double>(kMinPoints) || count > static_cast<double>(kMaxPoints)) {
        error = format("resampling at %g Hz gives %.0f points; a chromatogram holds %.0f to ", hz,
                       count, static_cast<double>(kMinPoints)) +
                std::to_string(kMaxPoints);
        return false;
    }
    std::vector<double> out(static_cast<size_t>(count));
    size_t i = 0;
    // A single forward pass: i only grows, and it stops at n - 2 so that i + 1 is always a valid
    // point.
    for (size_t j = 0; j < out.size(); ++j) {
        const double t = first + static_cast<double>(j) / hz;
        while (i + 2 < n && tSec[i + 1] <= t) ++i;
        // The clamp keeps rounding just past either end from extrapolating.
        const double f = std::clamp((t - tSec[i]) / (tSec[i + 1] - tSec[i]), 0.0, 1.0);
        out[j] = values[i] + (values[i + 1] - values[i]) * f;
    }
    // Only the signal, the interval, its tolerance and the delay change; the peaks and other
    // fields of run stay as they were.
    run.signal = std::move(out);
    run.intervalSec = 1 / hz;
    run.intervalTolerance = 1e-9;
    run.delayMin = first / 60;
    return true;
}

bool resample(Run& run, double hz, std::string& error) {
    // The old times are rebuilt from the delay and the even interval.
    std::vector<double> t(run.signal.size());
    for (size_t j = 0; j < t.size(); ++j)
        t[j] = run.delayMin * 60 + static_cast<double>(j) * run.intervalSec;
    // A copy, because resampleTimes overwrites run.signal while it reads the values.
    const std::vector<double> v = run.signal;
    return resampleTimes(t, v, hz, run, error);
}

bool buildChrom(const Run& run, const ImportOptions& opt, TChromModule& m, ImportReport& rep,
                std::string& error) {
    // The point count as a signed value, so it can be added to a negative shift.
    const auto given = static_cast<std::int64_t>(run.signal.size());
    if (given < kMinPoints) {
        error = "it holds " + std::to_string(given) + " point" + (given == 1 ? "" : "s") +
                "; a chromatogram needs at least " + std::to_string(kMinPoints);
        return false;
    }
    for (size_t j = 0; j < run.signal.size(); ++j) {
        if (!std::isfinite(run.signal[j])) {
            error = "sample " + std::to_string(j + 1) + " is " +
                    (std::isnan(run.signal[j]) ? "not a number (NaN)" : "infinite");
            return false;
        }
    }
    // The negated test also refuses a NaN interval.
    if (!(run.intervalSec > 0) || !std::isfinite(run.intervalSec)) {
        error = format("the sampling interval is %g s; it must be positive", run.intervalSec);
        return false;
    }
    const double hz = 1 / run.intervalSec;
    const auto perMinute = heldPointsPerMinute(hz, run.intervalTolerance);
    if (!perMinute) {
        // Suggests the whole counts either side. For 0.2501 Hz (15.006 per minute) these are 15/60
        // and 16/60 Hz.
        const double lo = std::floor(hz * 60), hi = std::ceil(hz * 60);
        error = format("the sampling rate %.9g Hz (interval %.9g s) cannot be held exactly: a "
                       "chromatogram counts whole points per minute. ",
                       hz, run.intervalSec);
        if (lo >= 1)
            error += format("The nearest it can hold are %.9g Hz and %.9g Hz", lo / 60, hi / 60);
        else
            error += format("The nearest it can hold is %.9g Hz", hi / 60);
        error += "; give --resample HZ to put the signal on such a grid";
        return false;
    }
    // The record keeps the rate as a float; it is taken just at or above the whole count, so
    // that points per minute computed from it truncate to that count.
    const double p = static_cast<double>(*perMinute);
    // If the float rounds below p/60, trunc(acp * 60) would lose a point per minute; the loop
    // below steps acp up one float at a time until the count truncates to p.
    float acp = static_cast<float>(p / 60);
    while (std::trunc(static_cast<double>(acp) * 60) < p)
        acp = std::nextafter(acp, 2 * acp + 1);

    // Times count from the injection: a run that starts later begins with points at its first
    // value, one that starts before it loses its first points.
    const std::int64_t shift = std::llround(run.delayMin * p);
    // shift is the delay in whole points: a delay of 0.5 min at 600 points per minute pads 300
    // points, and a delay of -0.01 min drops the first 6.
    if (given + shift > kMaxPoints) {
        error = "it starts " + format("%g min", run.delayMin) + " after the injection; with the " +
                "points before that the run is longer than " + std::to_string(kMaxPoints) +
                " points";
        return false;
    }
    // A negative shift as large as the run leaves fewer than kMinPoints.
    if (given + shift < kMinPoints) {
        error = format("every point lies before the injection (the first at %g min)", run.delayMin);
        return false;
    }
    std::vector<double> v;
    v.reserve(static_cast<size_t>(given + std::max<std::int64_t>(shift, 0)));
    // Padding repeats the first value, so the signal has no step at the run's real start.
    if (shift > 0) v.assign(static_cast<size_t>(shift), run.signal.front());
    // For a negative shift the points before the injection are skipped.
    v.insert(v.end(), run.signal.begin() + std::max<std::int64_t>(-shift, 0), run.signal.end());
    if (shift > 0)
        rep.notes.push_back(format("the first point is at %g min: %.0f points at its value come "
                                   "before it, so times count from the injection",
                                   run.delayMin, static_cast<double>(shift)));
    if (shift < 0)
        rep.notes.push_back(format("the first point is at %g min: the %.0f points before the "
                                   "injection are left out",
                                   run.delayMin, static_cast<double>(-shift)));
    // Reports the rounding to a whole point only when it exceeds a thousandth of a point,
    // converted from points to seconds by 60 / p.
    if (shift != 0 && std::fabs(static_cast<double>(shift) - run.delayMin * p) > 1e-3)
        rep.notes.push_back(
            format("the first point's time was moved by %.3g s onto a whole point",
                   (static_cast<double>(shift) - run.delayMin * p) * 60 / p));

    // Scale: a power of ten per signal unit (decimal values stay exact), as large as the
    // headroom below full scale allows.
    const std::optional<double> toMV = millivoltsPer(run.unit);
    double maxAbs = 0;
    for (double x : v) maxAbs = std::max(maxAbs, std::fabs(x));
    double k = 1;
    if (maxAbs > 0) {
        // Example: a maxAbs of 2.5 gives log10(about 6.0e6) = 6.78, so k = 1e6. The two loops
        // correct log10 rounding, so that k is the largest power of ten within headroom.
        k = std::pow(10.0, std::floor(std::log10(kHeadroom * kFullScale / maxAbs)));
        while (maxAbs * k > kHeadroom * kFullScale) k /= 10;
        while (maxAbs * k * 10 <= kHeadroom * kFullScale) k *= 10;
    }
    // For a signal in volts with k = 1e6 this gives 1000 ADC units per millivolt. For a
    // non-voltage the factor is per signal unit.
    const double adcPerMV = k / toMV.value_or(1.0);
    rep.hz = p / 60;
    rep.adcPerMV = adcPerMV;
    rep.unitShown = toMV ? "mV" : (run.unit.empty() ? "signal units" : run.unit);
    if (!toMV)
        rep.notes.push_back("the signal's unit " +
                            (run.unit.empty() ? std::string("is not given") : "'" + run.unit + "'") +
                            " is not a voltage: heights and areas are in it (the reports "
                            "label them mV)");

    const size_t n = v.size();
    // Every column is emptied, and only column 0 is filled, for the single working detector.
    for (auto& col : m.Signal) col.clear();
    std::vector<std::int32_t>& adc = m.Signal[0];
    adc.resize(n);
    std::int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (size_t j = 0; j < n; ++j) {
        // Rounding to nearest; every value fits in int32 because |v * k| stays within the
        // headroom.
        adc[j] = static_cast<std::int32_t>(std::llround(v[j] * k));
        lo = std::min(lo, adc[j]);
        hi = std::max(hi, adc[j]);
    }

    // The detector: the method's, chosen by name, or one of its own.
    std::string name = !opt.detector.empty() ? opt.detector
                       : !run.detector.empty() ? run.detector
                                               : "Signal";
    // The module index that the chosen detector works on; 0 for the default method.
    int module = 0;
    if (opt.method) {
        const TChromModule& src = *opt.method;
        // Without a detector name the method's first entry is taken.
        const int entry = opt.detector.empty() ? (src.DetectorsCount > 0 ? 0 : -1)
                                               : detectorByName(src, opt.detector);
        if (entry < 0) {
            error = opt.detector.empty() ? "the method has no working detector"
                                         : "the method has no detector '" + opt.detector +
                                               "' (it has: " + detectorNames(src) + ")";
            return false;
        }
        const TDetector* chosen = &src.Detectors[static_cast<size_t>(entry)];
        // Clamped to 0..9 because it indexes the ten per-module arrays below.
        module = std::clamp(chosen->Main, 0, 9);
        name = chosen->Name;
        // The method, its components and its groups are copied whole from the loaded method.
        m.method = src.method;
        m.methCOMPS = src.methCOMPS;
        m.methGROUPS = src.methGROUPS;
        m.GradDataTimesMax = src.GradDataTimesMax;
        // Only the chosen detector works in this run, on the run's one channel.
        for (int j = 0; j < 10; ++j) m.method.bWork_Dets[j] = j == module ? 1 : 0;
        m.method.bMet_ModDet[module] = 0;
        m.method.bPrint_Det[0] = 1;
    } else {
        // Three noise sigmas converted to millivolts; when the unit is not a voltage the factor is
        // 1, so the threshold stays in signal units.
        defaultMethod(m.method, name, 3 * noiseSigma(v) * toMV.value_or(1.0));
        // Entries are reset but the table sizes are kept, so the peak loop below can fill
        // components.
        m.methCOMPS.assign(m.methCOMPS.size(), TChromComp{});
        m.methGROUPS.assign(m.methGROUPS.size(), TChromGroup{});
    }
    {
        // The name is written into a trial slot to see what survives. The cut is reported only for
        // the default method, because a given method's name comes from the method itself.
        char slot[kNameWidth];
        setAnsiText(slot, kNameWidth, name);
        const std::string kept = ansiText(slot, kNameWidth);
        if (!opt.method && kept != name)
            rep.notes.push_back("the detector name '" + name + "' is cut to '" + kept +
                                "' (names hold six characters)");
    }

    INFORM_CHROM& c = m.Chrom;
    // Header fields not set below stay zero.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.bChrom_Version = TChromModule::kChromVersion;
    c.bType_Device = kDevice;
    c.bType_MultiDet = opt.method ? m.method.bType_MultiDet : kCompareModules;
    c.bType_Calcul = m.method.bType_Calcul;
    c.bType_CalculAdd = m.method.bType_CalculAdd;
    c.bBasWrk[0] = 1;
    c.bWork_Dets[0] = 1;
    // The run's one channel is mapped to the chosen detector's module.
    c.bBasWrkMet[0] = static_cast<std::uint8_t>(module);
    c.bNum_BasWrk = 1;
    c.dOne_MV = adcPerMV;
    c.fChrom_Acp = acp;
    c.lChrom_Long = static_cast<std::int32_t>(n);
    c.lChrom_Min[0] = lo;
    c.lChrom_Max[0] = hi;
    // -1 marks detectors with no peaks; entry 0 gets its count after the peak loop.
    for (int d = 0; d < 10; ++d) c.iChrom_NP[d] = -1;
    c.iChrom_Ident = -1;
    c.iChrom_Group = -1;
    setSlot(c.szDet_All, 0, name);
    // Empty titles fall back to the imported file's name.
    setAnsiText(c.szNameChrom, !run.title.empty() ? run.title : opt.sourceName);
    setAnsiText(c.szProba, run.sampleName);
    setAnsiText(c.szNumProba, run.sampleId);
    setAnsiText(c.szNameMan, run.operatorName);
    setAnsiText(c.szFileMethod, !opt.methodFile.empty() ? opt.methodFile : run.methodName);
    // An empty unit is written as "?", which runOfChrom turns back into an empty unit.
    std::string comment = run.comment.empty() ? "Imported from " + opt.sourceName : run.comment;
    if (!toMV) comment += kUnitMark + (run.unit.empty() ? std::string("?") : run.unit) + kUnitMarkEnd;
    setAnsiText(c.szComm, comment);
    if (run.injection) {
        // Both the run's date and the injection date get the injection time.
        c.dtDateTime = c.dtDateTimeInject = *run.injection;
        if (const auto t = tiberlan::records::fromDayCount(*run.injection)) {
            char date[16], time[16];
            // Two digits each, dd.mm.yy; the % 100 keeps every field within its slot.
            std::snprintf(date, sizeof date, "%02d.%02d.%02d", t->day % 100, t->month,
                          t->year % 100);
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", t->hour % 100, t->minute % 100,
                          t->second % 100);
            setAnsiText(c.szDate, date);
            setAnsiText(c.szTime, time);
        }
    }

    // The run's own peaks, on the one channel; named ones become components of the default
    // method, so that processing names its peaks the same way.
    std::fill(m.ChromPeak.begin(), m.ChromPeak.end(), INFORM_PEAK{});
    // All peak, identification and group tables are cleared, so no entries from an earlier run
    // remain.
    std::fill(m.ChromIdent.begin(), m.ChromIdent.end(), INFORM_IDENT{});
    std::fill(m.ChromGroup.begin(), m.ChromGroup.end(), INFORM_GROUP{});
    // Peaks beyond the chromatogram's table are dropped and noted.
    const size_t keep = std::min(run.peaks.size(), m.ChromPeak.size());
    if (keep < run.peaks.size())
        rep.notes.push_back("only the first " + std::to_string(keep) + " of " +
                            std::to_string(run.peaks.size()) + " peaks are kept");
    // Converts minutes to a point index, counted from the injection like the shifted signal, and
    // clamps it inside the signal: 1.5 min at 600 points per minute gives point 900.
    auto point = [&](double minutes) {
        return static_cast<std::int32_t>(
            std::clamp<double>(std::llround(minutes * p), 0, static_cast<double>(n - 1)));
    };
    const double toUnit = toMV.value_or(1.0);
    int comps = 0;
    for (size_t i = 0; i < keep; ++i) {
        const Peak& src = run.peaks[i];
        INFORM_PEAK& pk = m.ChromPeak[i];
        pk.lNbpp = point(src.startMin);
        pk.lNmax = point(src.rtMin);
        pk.lNepp = point(src.endMin);
        // The peak's start, top and end heights are read from the ADC signal at those points.
        pk.lBpp = adc[static_cast<size_t>(pk.lNbpp)];
        pk.lMax = adc[static_cast<size_t>(pk.lNmax)];
        pk.lEpp = adc[static_cast<size_t>(pk.lNepp)];
        // A given baseline is scaled like the signal; without one the baseline is the signal at
        // the peak's start or end.
        pk.lBpp_Base = src.baseStart ? static_cast<std::int32_t>(std::llround(*src.baseStart * k))
                                     : pk.lBpp;
        pk.lEpp_Base =
            src.baseEnd ? static_cast<std::int32_t>(std::llround(*src.baseEnd * k)) : pk.lEpp;
        pk.iGrbpp = 1;
        pk.dRetime = src.rtMin;
        // Converted to millivolts when the unit is a voltage; otherwise left in the source's unit.
        pk.dHeight = src.height * toUnit;
        pk.dArea = src.area * toUnit;
        pk.dBpp = pk.lBpp - pk.lBpp_Base;
        pk.bDet = 0;
        pk.iComp = -1;
        // Named peaks become components only under the default method, and only while component
        // slots remain.
        if (!opt.method && !src.name.empty() && comps < static_cast<int>(m.methCOMPS.size())) {
            TYPE_COMP& comp = m.methCOMPS[static_cast<size_t>(comps)].CompInfo;
            setAnsiText(comp.szComp_Name, src.name);
            comp.dComp_Time = src.rtMin;
            // The window reaches half way to the peak's ends, at least a second.
            comp.dRTime_DTM = std::max((src.endMin - src.startMin) / 4, 1.0 / 60);
            comp.bComp_Det[0] = 1;
            comp.bComp_MainD = 0;
            comp.bComp_Main = 1;
            ++comps;
        }
    }
    if (!opt.method) m.method.iMax_Comp = comps;
    // The index of the last peak, so a run with no peaks stores -1.
    c.iChrom_NP[0] = static_cast<std::int32_t>(keep) - 1;
    rep.peaks = static_cast<int>(keep);
    m.FormDetectorsArray();
    return true;
}

bool runOfChrom(const TChromModule& m, int detector, Run& run, std::string& error) {
    // The bound matches the clamp used by detectorByName.
    if (detector < 0 || detector >= std::min(m.DetectorsCount, 10)) {
        error = "the chromatogram has no such detector";
        return false;
    }
    const TDetector& d = m.Detectors[static_cast<size_t>(detector)];
    const INFORM_CHROM& c = m.Chrom;
    // d.Work is the detector's channel; the signal columns hold only the working channels, in
    // order.
    const int ch = d.Work;
    if (ch < 0 || ch >= 10 || !c.bBasWrk[ch]) {
        error = "detector '" + d.Name + "' has no signal in the chromatogram";
        return false;
    }
    int col = 0;
    // Counts the working channels before ch: with bBasWrk 1,0,1 and ch = 2, the column is 1.
    for (int i = 0; i < ch; ++i) col += c.bBasWrk[i] ? 1 : 0;
    const double oneMV = c.dOne_MV;
    const double acp = c.fChrom_Acp;
    const std::int32_t points = c.lChrom_Long;
    const auto& sig = m.Signal[static_cast<size_t>(col)];
    // Negated tests refuse NaN too; a signal shorter than lChrom_Long is refused rather than read
    // past its end.
    if (!(oneMV > 0) || !std::isfinite(oneMV) || !(acp > 0) || !std::isfinite(acp) ||
        points < kMinPoints || static_cast<std::int64_t>(sig.size()) < points) {
        error = "the chromatogram has no usable signal (scale, rate or points missing)";
        return false;
    }
    run = Run{};
    run.signal.resize(static_cast<size_t>(points));
    // ADC values back to millivolts, or to the source's unit when it was not a voltage.
    for (size_t j = 0; j < run.signal.size(); ++j) run.signal[j] = sig[j] / oneMV;
    // The rate as the chromatogram counts it: whole points per minute when it holds them.
    const double perMinute = acp * 60;
    // The tolerance of 1e-6 absorbs the float storage of the rate. A stored 20.0000004 points per
    // minute counts as 20, giving an interval of exactly 3 s.
    const auto held = heldPointsPerMinute(acp, 1e-6);
    run.intervalSec = held ? 60.0 / static_cast<double>(*held) : 1 / acp;
    run.delayMin = 0;
    run.unit = "mV";
    const std::string comment = ansiText(c.szComm);
    // Recovers the unit that buildChrom wrote into the comment; without the end mark the unit
    // stays mV.
    if (const size_t at = comment.find(kUnitMark); at != std::string::npos) {
        const size_t from = at + std::strlen(kUnitMark);
        const size_t end = comment.find(kUnitMarkEnd, from);
        if (end != std::string::npos) run.unit = comment.substr(from, end - from);
        if (run.unit == "?") run.unit.clear();
    }
    run.detector = d.Name;
    run.sampleName = ansiText(c.szProba);
    run.sampleId = ansiText(c.szNumProba);
    run.operatorName = ansiText(c.szNameMan);
    run.methodName = ansiText(m.method.szName);
    // The method file name is used when the method itself has no name.
    if (run.methodName.empty()) run.methodName = ansiText(c.szFileMethod);
    run.title = ansiText(c.szNameChrom);
    run.comment = comment;
    // The injection time is preferred; zero in both means no time is known.
    const double when = c.dtDateTimeInject != 0 ? double(c.dtDateTimeInject) : double(c.dtDateTime);
    if (when != 0 && std::isfinite(when)) run.injection = when;

    // The detector's range of peaks is clamped to the stored peak count, so any offset or count
    // stays inside ChromPeak.
    const int total = std::clamp(m.GetChromPeakCount(), 0, static_cast<int>(m.ChromPeak.size()));
    const int first = std::clamp(d.Offset, 0, total);
    const int count = std::clamp(d.PeakCount, 0, total - first);
    const std::int32_t storedComps = m.method.iMax_Comp;
    const int comps = std::clamp<int>(storedComps, 0, static_cast<int>(m.methCOMPS.size()));
    for (int i = first; i < first + count; ++i) {
        const INFORM_PEAK pk = m.ChromPeak[static_cast<size_t>(i)];
        Peak out;
        out.rtMin = pk.dRetime;
        // Point indices back to minutes.
        out.startMin = pk.lNbpp / perMinute;
        out.endMin = pk.lNepp / perMinute;
        out.height = pk.dHeight;
        out.area = pk.dArea;
        out.baseStart = pk.lBpp_Base / oneMV;
        out.baseEnd = pk.lEpp_Base / oneMV;
        out.areaPercent = pk.dCArea;
        out.heightPercent = pk.dCHeight;
        // Only peaks identified to a stored component get a name.
        if (pk.iComp >= 0 && pk.iComp < comps)
            out.name = ansiText(m.methCOMPS[static_cast<size_t>(pk.iComp)].CompInfo.szComp_Name);
        run.peaks.push_back(std::move(out));
    }
    return true;
}

}  // namespace host::outside
