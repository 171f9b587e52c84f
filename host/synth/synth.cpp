// Synthetic chromatograms with ground truth.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "records/text.h"

namespace synth {

namespace {

// Advances x and mixes it into a well-spread 64-bit value. The Rng constructor calls it to expand
// one seed into four state words.
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// k must be between 1 and 63, since k = 0 would shift by 64. The callers use 7 and 45.
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

constexpr double kPi = 3.14159265358979323846;

// exp(z^2) * erfc(z) for z >= 0 without overflow.
double erfcx(double z) {
    // From z = 20, exp(z²) overflows and erfc underflows, so the first four terms of the
    // asymptotic series are used instead.
    if (z < 20) return std::exp(z * z) * std::erfc(z);
    const double z2 = z * z;
    return 1 / (z * std::sqrt(kPi)) *
           (1 - 1 / (2 * z2) + 3 / (4 * z2 * z2) - 15 / (8 * z2 * z2 * z2));
}

// Maximum of a unimodal function on [a, b] by golden-section search.
template <class Fn>
double argmax(Fn f, double a, double b) {
    // The inverse golden ratio, about 0.618, places both probes so that each step reuses one of
    // the two previous values.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    // Stops after 200 steps or once the interval is narrower than 10⁻⁹ relative to |a|.
    for (int i = 0; i < 200 && b - a > 1e-9 * (1 + std::fabs(a)); ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    return (a + b) / 2;
}

// One peak shape, with its position already solved so that the apex falls at the wanted time and
// reaches the wanted height.
struct Shape {
    double mu, sigma, tau, scale;  // value(t) = scale * emg(t; mu, sigma, tau)
    double apex, peak;             // apex time and unit-area maximum
    double from, to;               // support where the value matters, seconds
    double value(double t) const { return scale * emg(t, mu, sigma, tau); }
};

Shape makeShape(const PeakSpec& p) {
    Shape s{};
    // A non-positive sigma becomes 1 ms and a non-positive tau becomes 0, which gives a pure
    // Gaussian.
    s.sigma = p.sigmaSec > 0 ? p.sigmaSec : 1e-3;
    s.tau = p.tauSec > 0 ? p.tauSec : 0;
    // Apex of the unit shape placed at mu = 0, then shifted to the wanted apex.
    const double off = argmax([&](double t) { return emg(t, 0, s.sigma, s.tau); }, -2 * s.sigma,
                              2 * s.sigma + 2 * s.tau);
    s.mu = p.apexSec - off;
    s.apex = p.apexSec;
    s.peak = emg(s.apex, s.mu, s.sigma, s.tau);
    // Dividing the height by the unit-area maximum makes value(apex) equal the height. A negative
    // height gives a downward peak.
    s.scale = p.height / s.peak;
    // Samples are computed only from 10σ before mu to 10σ + 40τ after it, which leaves room for
    // the tail.
    s.from = s.mu - 10 * s.sigma;
    s.to = s.mu + 10 * s.sigma + 40 * s.tau;
    return s;
}

// Full scale of the ADC for the device code; codes without their own case share the default.
int32_t fullScaleOf(int device) {
    switch (device) {
        case 8:
            return 26214300;
        case 11:
            return 20000000;
        case 13:
            return 4177820;
        default:
            return 1442000;
    }
}

// Round half away from zero, clipped to the ADC range.
int32_t quantise(double v, int32_t F) {
    // Halves round away from zero, so 2.5 gives 3 and −2.5 gives −3. The result is then clipped to
    // [−F, F].
    double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r > F) r = F;
    if (r < -static_cast<double>(F)) r = -static_cast<double>(F);
    return static_cast<int32_t>(r);
}

// Components of the method: the tallest positive peaks that stand clear of their neighbours,
// named in retention order, each with a window of one and a half widths at half height (at
// least 2 s); two groups split the run at its middle.
void addComponents(Chrom& c, const Scenario& sc) {
    // Twelve names are available, so the requested count is clamped to 0..12.
    const int wanted = std::clamp(sc.components, 0, 12);
    if (wanted == 0) return;
    static const char* names[12] = {"Метан",    "Этан",       "Пропан",     "изо-Бутан",
                                    "н-Бутан",  "нео-Пентан", "изо-Пентан", "н-Пентан",
                                    "н-Гексан", "н-Гептан",   "н-Октан",    "н-Нонан"};
    const std::vector<Truth>& t = c.truth;
    auto windowMin = [](const Truth& p) { return std::max(1.5 * p.fwhmSec, 2.0) / 60; };
    std::vector<size_t> picked;
    for (size_t i = 0; i < t.size(); ++i) {
        // Only upright, free-standing peaks at least 20 times the noise qualify. Negative peaks
        // and riders never become components.
        if (t[i].cls == PeakClass::Negative || t[i].cls == PeakClass::Rider || t[i].snr < 20)
            continue;
        double gap = 1e300;
        for (size_t j = 0; j < t.size(); ++j)
            if (j != i) gap = std::min(gap, std::fabs(t[j].rtMin - t[i].rtMin));
        // The nearest other peak must lie more than two windows away. For example, a 4 s FWHM
        // gives a window of max(6, 2)/60 = 0.1 min, so the neighbour must be more than 0.2 min
        // off.
        if (gap > 2 * windowMin(t[i])) picked.push_back(i);
    }
    // The tallest peaks are kept. Equal heights keep their earlier order because the sort is
    // stable.
    std::stable_sort(picked.begin(), picked.end(),
                     [&](size_t a, size_t b) { return t[a].heightMV > t[b].heightMV; });
    if (picked.size() > static_cast<size_t>(wanted)) picked.resize(static_cast<size_t>(wanted));
    // Truth is already sorted by retention time, so sorting the indices puts the components in
    // retention order for naming.
    std::sort(picked.begin(), picked.end());
    // The middle of the run in minutes: durationSec / 2 / 60.
    const double middleMin = sc.durationSec / 120;
    for (size_t k = 0; k < picked.size(); ++k) {
        const Truth& p = t[picked[k]];
        TYPE_COMP comp;
        std::memset(static_cast<void*>(&comp), 0, sizeof comp);
        tiberlan::records::setAnsiText(comp.szComp_Name, names[k]);
        comp.dComp_Time = p.rtMin;
        comp.dRTime_DTM = windowMin(p);
        comp.bComp_Det[0] = 1;
        comp.bComp_MainD = 0;
        comp.bComp_Main = 1;
        comp.iGroup_Num[0] = p.rtMin < middleMin ? 1 : 2;
        c.comps.push_back(comp);
    }
    const char* groupNames[2] = {"Лёгкие", "Тяжёлые"};
    // Both groups are added whenever at least one component was requested, even if no peak
    // qualified.
    for (int g = 0; g < 2; ++g) {
        TYPE_GROUP group;
        std::memset(static_cast<void*>(&group), 0, sizeof group);
        tiberlan::records::setAnsiText(group.szGroup_Name, groupNames[g]);
        group.dGroup_TimeBeg = g == 0 ? 0 : middleMin;
        group.dGroup_TimeEnd = g == 0 ? middleMin : sc.durationSec / 60;
        group.bGroup_Det[0] = 1;
        group.bGroup_MainD = 0;
        c.groups.push_back(group);
    }
    c.method->iMax_Comp = static_cast<int32_t>(c.comps.size());
    c.method->iMax_Group = static_cast<int32_t>(c.groups.size());
}

}  // namespace

Rng::Rng(uint64_t seed) {
    uint64_t x = seed;
    // Each of the four state words comes from successive splitmix64 outputs, so equal seeds give
    // equal sequences.
    for (auto& v : s_) v = splitmix64(x);
}

uint64_t Rng::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double Rng::uniform() {
    // The top 53 bits scaled by 2⁻⁵³ give a double in [0, 1).
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

// Box–Muller produces two independent normals from one pair of uniforms. The sine value is kept
// for the next call.
double Rng::normal() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    // u must be positive, since log(0) is minus infinity.
    double u = uniform();
    while (u <= 0) u = uniform();
    const double v = uniform();
    const double r = std::sqrt(-2 * std::log(u));
    spare_ = r * std::sin(2 * kPi * v);
    haveSpare_ = true;
    return r * std::cos(2 * kPi * v);
}

const char* className(PeakClass c) {
    switch (c) {
        case PeakClass::Isolated:
            return "isolated";
        case PeakClass::Pair:
            return "pair";
        case PeakClass::Rider:
            return "rider";
        case PeakClass::Mother:
            return "mother";
        case PeakClass::Negative:
            return "negative";
        case PeakClass::Clipped:
            return "clipped";
    }
    return "?";
}

// Unit-area exponentially modified Gaussian. With tau ≤ 0 it is the plain Gaussian.
double emg(double t, double mu, double sigma, double tau) {
    const double x = t - mu;
    if (tau <= 0) return std::exp(-x * x / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * kPi));
    const double z = (sigma / tau - x / sigma) / std::sqrt(2.0);
    // When z ≥ 0, the scaled erfcx keeps the factor exp(σ²/2τ² − x/τ) from overflowing. When z <
    // 0, erfc stays between 1 and 2 and the direct form is used.
    if (z >= 0) return std::exp(-x * x / (2 * sigma * sigma)) * erfcx(z) / (2 * tau);
    return std::exp(sigma * sigma / (2 * tau * tau) - x / tau) * std::erfc(z) / (2 * tau);
}

// Builds a unit-height shape and bisects for the half-height crossing on each side of the apex.
double fwhmOf(double sigma, double tau) {
    PeakSpec p;
    p.sigmaSec = sigma;
    p.tauSec = tau;
    p.height = 1;
    const Shape s = makeShape(p);
    // Assumes exactly one crossing between a and b; 200 halvings narrow it to the limit of double
    // precision.
    auto cross = [&](double a, double b) {  // value(a) >= 0.5 > value(b), or the reverse
        const bool aHigh = s.value(a) >= 0.5;
        for (int i = 0; i < 200; ++i) {
            const double m = (a + b) / 2;
            if ((s.value(m) >= 0.5) == aHigh)
                a = m;
            else
                b = m;
        }
        return (a + b) / 2;
    };
    return cross(s.apex, s.to) - cross(s.apex, s.from);
}

int64_t Chrom::points() const {
    return head ? head->lChrom_Long : 0;
}

// Builds the header, the method, an interleaved signal of every detector and one Truth entry per
// peak from a scenario. The same scenario always gives the same bytes.
Chrom generate(const Scenario& sc) {
    Chrom c;
    c.head = std::make_unique<INFORM_CHROM>();
    c.method = std::make_unique<TYPE_METHOD>();
    std::memset(static_cast<void*>(c.head.get()), 0, sizeof(INFORM_CHROM));
    std::memset(static_cast<void*>(c.method.get()), 0, sizeof(TYPE_METHOD));
    // Between 1 and 10 detectors are used. acp is in points per second, and N is truncated, so
    // 90.5 s at 10 Hz gives 905 points.
    const int nd = std::clamp(sc.detectors, 1, 10);
    const int64_t N = static_cast<int64_t>(sc.durationSec * sc.acp);
    const double dt = 1 / sc.acp;
    const double p = sc.acp * 60;
    const int32_t F = fullScaleOf(sc.device);
    c.fullScale = F;

    std::vector<Shape> shapes;
    for (const PeakSpec& ps : sc.peaks) shapes.push_back(makeShape(ps));

    // Noise-free peak sum, each peak only over its support: one sum for the peaks every
    // detector sees, and one more for each detector that sees peaks of its own.
    std::vector<double> peakSum(static_cast<size_t>(N), 0.0);
    std::vector<std::vector<double>> ownSum(static_cast<size_t>(nd));
    for (size_t k = 0; k < shapes.size(); ++k) {
        const Shape& s = shapes[k];
        const int det = sc.peaks[k].detector;
        // Peaks of a detector index past the detector count are dropped and get no Truth entry. A
        // negative detector index means every detector sees the peak.
        if (det >= nd) continue;
        std::vector<double>* sum = &peakSum;
        if (det >= 0) {
            sum = &ownSum[static_cast<size_t>(det)];
            if (sum->empty()) sum->assign(static_cast<size_t>(N), 0.0);
        }
        // The support is turned into sample indices and clipped to [0, N).
        const int64_t a = std::max<int64_t>(0, static_cast<int64_t>(std::floor(s.from * sc.acp)));
        const int64_t b = std::min<int64_t>(N, static_cast<int64_t>(std::ceil(s.to * sc.acp)) + 1);
        Truth t;
        t.cls = sc.peaks[k].cls;
        t.sigmaSec = s.sigma;
        t.tauSec = s.tau;
        t.rtMin = s.apex / 60;
        t.fwhmSec = fwhmOf(s.sigma, s.tau);
        t.apexPt = static_cast<int64_t>(std::floor(s.apex * sc.acp + 0.5));
        double area = 0, hmax = 0;
        t.startPt = -1;
        const double absPeak = std::fabs(sc.peaks[k].height);
        for (int64_t j = a; j < b; ++j) {
            const double v = s.value(static_cast<double>(j) * dt);
            (*sum)[static_cast<size_t>(j)] += v;
            area += v;
            hmax = std::max(hmax, std::fabs(v));
            // Start and end are the first and last samples whose magnitude reaches 0.1 % of the
            // peak's |height|.
            if (std::fabs(v) >= 1e-3 * absPeak) {
                if (t.startPt < 0) t.startPt = j;
                t.endPt = j;
            }
        }
        // Area is the sum of samples divided by points per minute and counts per mV. At 10 Hz, for
        // example, the sum is divided by 600·oneMV.
        t.areaMVmin = std::fabs(area) / (p * sc.oneMV);
        t.heightMV = hmax / sc.oneMV;
        // With no noise the SNR is given as 10⁹, so the SNR filter in addComponents never excludes
        // a peak.
        t.snr = sc.noiseSigma > 0 ? absPeak / sc.noiseSigma : 1e9;
        c.truth.push_back(t);
    }
    // addComponents depends on this retention-time order.
    std::sort(c.truth.begin(), c.truth.end(),
              [](const Truth& x, const Truth& y) { return x.rtMin < y.rtMin; });

    // Samples are interleaved by detector: sample j of detector d sits at j·nd + d.
    c.signal.assign(static_cast<size_t>(N * nd), 0);
    std::vector<int32_t> mn(static_cast<size_t>(nd), INT32_MAX),
        mx(static_cast<size_t>(nd), INT32_MIN);
    for (int d = 0; d < nd; ++d) {
        // Each detector gets its own generator, derived from the seed and the detector index, so
        // its noise is reproducible and differs from the other detectors'.
        Rng rng(sc.seed * 0x100000001B3ULL + static_cast<uint64_t>(d) * 7919 + 1);
        for (int64_t j = 0; j < N; ++j) {
            const double t = static_cast<double>(j) * dt;
            double v = sc.offset + sc.driftPerMin * t / 60;
            if (sc.stepAtSec >= 0 && t >= sc.stepAtSec) v += sc.stepSize;
            if (sc.wanderAmp != 0) v += sc.wanderAmp * std::sin(2 * kPi * t / sc.wanderPeriodSec);
            v += peakSum[static_cast<size_t>(j)];
            if (!ownSum[static_cast<size_t>(d)].empty())
                v += ownSum[static_cast<size_t>(d)][static_cast<size_t>(j)];
            if (sc.noiseSigma > 0) v += sc.noiseSigma * rng.normal();
            // A spike is ±spikeAmp noise sigmas, with a random sign.
            if (sc.spikeRate > 0 && rng.uniform() < sc.spikeRate)
                v += (rng.uniform() < 0.5 ? -1 : 1) * sc.spikeAmp * sc.noiseSigma;
            const int32_t q = quantise(v, F);
            c.signal[static_cast<size_t>(j * nd + d)] = q;
            mn[static_cast<size_t>(d)] = std::min(mn[static_cast<size_t>(d)], q);
            mx[static_cast<size_t>(d)] = std::max(mx[static_cast<size_t>(d)], q);
        }
    }

    INFORM_CHROM& h = *c.head;
    h.bChrom_Version = 14;
    tiberlan::records::setFixedText(h.szKey_Chrom, "SYNTH");
    h.iLong_DatChrom = sizeof(INFORM_CHROM);
    h.iLong_Peak = sizeof(INFORM_PEAK);
    h.iLong_Ident = sizeof(INFORM_IDENT);
    h.iLong_Group = sizeof(INFORM_GROUP);
    h.iLong_Journal = sizeof(INFORM_JOURNAL);
    h.iLong_Static = sizeof(COMP_STATIC);
    h.iLong_Calc = 0;
    h.bType_Device = static_cast<uint8_t>(sc.device);
    h.bType_MultiDet = 0;
    for (int d = 0; d < 10; ++d) {
        h.bBasWrk[d] = d < nd ? 1 : 0;
        h.bWork_Dets[d] = d < nd ? 1 : 0;
        h.bBasWrkMet[d] = static_cast<uint8_t>(d);
        h.iChrom_NP[d] = -1;
        // With no points the minimum and maximum are written as 0, not as the INT32 start values.
        h.lChrom_Min[d] = d < nd && N > 0 ? mn[static_cast<size_t>(d)] : 0;
        h.lChrom_Max[d] = d < nd && N > 0 ? mx[static_cast<size_t>(d)] : 0;
    }
    h.bNum_BasWrk = static_cast<uint8_t>(nd);
    h.dOne_MV = sc.oneMV;
    h.fChrom_Acp = static_cast<float>(sc.acp);
    h.lChrom_Long = static_cast<int32_t>(N);
    h.iChrom_Ident = -1;
    h.iChrom_Group = -1;
    h.lSize_Method = sizeof(TYPE_METHOD);
    char name[81];
    std::snprintf(name, sizeof name, "%s (seed %llu)", sc.name.c_str(),
                  static_cast<unsigned long long>(sc.seed));
    tiberlan::records::setFixedText(h.szNameChrom, name);
    tiberlan::records::setFixedText(h.szTime, "12:00:00");
    tiberlan::records::setFixedText(h.szDate, "14.12.26");
    h.dtDateTime = 46370.5;  // a fixed moment, so the bytes depend on the seed only

    TYPE_METHOD& m = *c.method;
    m.iLong_Method = sizeof(TYPE_METHOD);
    tiberlan::records::setFixedText(m.szName, "synthetic");
    // A method prints the sections a lab usually signs: header, run data, signal and peaks.
    for (std::uint8_t* flag :
         {&m.bPrint_Title, &m.bPrint_ChromDev, &m.bPrint_Man, &m.bPrint_Comment, &m.bPrint_Contr,
          &m.bPrint_Temp, &m.bPrint_Gaz, &m.bPrint_Proba, &m.bPrint_Column, &m.bPrint_Proc,
          &m.bPrint_Chrom, &m.bPrint_Peak, &m.bPrint_Ident, &m.bPrint_Group}) {
        *flag = 1;
    }
    // If no width is given, the median FWHM of the peaks is used, or 5 s when there are none.
    double width = sc.widthSec;
    if (width <= 0) {
        std::vector<double> w;
        for (const Truth& t : c.truth) w.push_back(t.fwhmSec);
        std::sort(w.begin(), w.end());
        width = w.empty() ? 5.0 : w[w.size() / 2];
    }
    // If no height threshold is given, the default is three noise sigmas expressed in mV.
    const double minH = sc.minHeightMV >= 0 ? sc.minHeightMV : 3 * sc.noiseSigma / sc.oneMV;
    for (int k = 0; k < nd; ++k) {
        // Each detector has two width slots, and both get the same width.
        m.dPeak_Width[2 * k] = width;
        m.dPeak_Width[2 * k + 1] = width;
        m.dProc_ThresH[k] = minH;
        m.dProc_ThresS[k] = sc.minAreaMVmin;
        m.bPeak_Minus[k] = sc.negativeAllowed ? 1 : 0;
        m.bPeak_Up[k] = 1;
        // The module list: detector k works, owns channel k and is printed.
        m.bWork_Dets[k] = 1;
        m.bMet_ModDet[k] = static_cast<uint8_t>(k);
        m.bPrint_Det[k] = 1;
        // At most 50 events are stored. Event i of detector k sits at index 10·i + k.
        const int ne = std::min<int>(static_cast<int>(sc.events.size()), 50);
        m.iProc_NumEvent[k] = ne;
        for (int i = 0; i < ne; ++i) {
            m.bProc_TypeEvent[10 * i + k] =
                static_cast<uint8_t>(sc.events[static_cast<size_t>(i)].code);
            m.dProc_TimeEvent[10 * i + k] = sc.events[static_cast<size_t>(i)].timeMin;
            m.dProc_ValueEvent[10 * i + k] = sc.events[static_cast<size_t>(i)].value;
        }
    }
    // This must come after truth is sorted and the method is filled, because it uses both.
    addComponents(c, sc);
    return c;
}

Scenario blankOf(const Scenario& sc) {
    Scenario b = sc;
    b.peaks.clear();
    b.name = sc.name + " blank";
    // A blank keeps the noise, drift and events but has no peaks. Without a fixed width the median
    // would fall back to 5 s anyway.
    b.widthSec = sc.widthSec > 0 ? sc.widthSec : 5;
    return b;
}

std::string truthCsv(const std::vector<Truth>& t) {
    std::string out = "rt_min,height_mv,area_mv_min,fwhm_s,start_pt,apex_pt,end_pt,snr,class\n";
    char line[256];
    for (const Truth& r : t) {
        // One CSV line per peak, in the column order of the header line.
        std::snprintf(line, sizeof line, "%.6f,%.6g,%.6g,%.4f,%lld,%lld,%lld,%.4g,%s\n", r.rtMin,
                      r.heightMV, r.areaMVmin, r.fwhmSec, static_cast<long long>(r.startPt),
                      static_cast<long long>(r.apexPt), static_cast<long long>(r.endPt), r.snr,
                      className(r.cls));
        out += line;
    }
    return out;
}

Scenario demoScenario(uint64_t seed, double durationSec, double acp, int peakCount) {
    Rng rng(seed);
    Scenario sc;
    sc.seed = seed;
    sc.name = "demo";
    sc.acp = acp;
    sc.durationSec = durationSec;
    sc.noiseSigma = 8;
    sc.driftPerMin = 40;
    sc.spikeRate = 1e-4;
    const int n = peakCount;
    // The peaks are spread evenly over slots from 60 s to 60 s before the end. For example, 1200 s
    // and 10 peaks give 108 s slots with the first apex near 114 ± 5 s.
    const double span = durationSec - 120;
    for (int i = 0; i < n; ++i) {
        PeakSpec p;
        p.apexSec = 60 + span * (i + 0.5) / n + rng.range(-5, 5);
        // Sigma grows with retention time, up to twice its base value at the end of the run.
        p.sigmaSec = rng.range(1.0, 3.0) * (1 + p.apexSec / durationSec);
        // Half of the peaks are pure Gaussians; the others get a tail of 0.5–2 sigma.
        p.tauSec = rng.uniform() < 0.5 ? 0 : p.sigmaSec * rng.range(0.5, 2);
        // Heights are log-uniform between 200 and 200,000 counts.
        p.height = std::exp(rng.range(std::log(200.0), std::log(200000.0)));
        sc.peaks.push_back(p);
    }
    // A fused pair and a rider on a tail.
    PeakSpec a{span * 0.3 + 30, 60000, 2.0, 0, PeakClass::Pair};
    // The partner peak sits 7.2 s after the first, so the two merge into a pair.
    PeakSpec b{span * 0.3 + 30 + 2.0 * 4 * 0.9, 40000, 2.0, 0, PeakClass::Pair};
    PeakSpec mo{span * 0.7 + 30, 300000, 2.0, 6.0, PeakClass::Mother};
    // The rider sits 14 s after the mother's apex, on its 6 s tail.
    PeakSpec ri{span * 0.7 + 30 + 14, 9000, 1.2, 0, PeakClass::Rider};
    sc.peaks.insert(sc.peaks.end(), {a, b, mo, ri});
    sc.components = 6;
    return sc;
}

}  // namespace synth
