// Chromatogram job: print settings, the chromatogram stream and its picture.
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "chrom_tools.h"
#include "jobs/demo_method.h"
#include "jobs/job.h"
#include "platform/registry.h"
#include "platform/runtime_dir.h"
#include "records/datetime.h"
#include "records/print.h"
#include "records/text.h"
#include "stream.h"

namespace host::jobs {

namespace {

using tiberlan::records::ansiText;
using tiberlan::records::setAnsiText;

// The workstation draws in the language it runs in (Russian unless set to English).
bool englishWorkstation() {
    using tiberlan::platform::Registry;
    using tiberlan::platform::RegistryRoot;
    const QString key = QStringLiteral("Software\\Orvessa\\TiberlanWin");
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        Registry reg(root);
        if (!reg.keyExists(key) || !reg.openKey(key, false)) continue;
        if (!reg.valueExists(QStringLiteral("Lang"))) continue;
        return reg.readInteger(QStringLiteral("Lang")).value_or(1) == 2;
    }
    return false;
}

// Text needs a GUI application for its fonts. The host opens no window, so the offscreen
// platform serves while a picture is drawn, chosen by argument. Without a runtime folder from
// the session Qt warns on every run; a private one is lent for the drawing only, so that the
// environment the print program inherits (and the end message's socket folder) stays as it was.
struct DrawingApplication {
    std::unique_ptr<QGuiApplication> app;
    bool lentRuntimeDir = false;
    ~DrawingApplication() {
        app.reset();
        if (lentRuntimeDir) ::unsetenv("XDG_RUNTIME_DIR");
    }
};

std::unique_ptr<DrawingApplication> fontsForDrawing() {
    if (QCoreApplication::instance()) return nullptr;
    static int argc = 3;
    static char arg0[] = "tiberlan-host", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    auto d = std::make_unique<DrawingApplication>();
    d->lentRuntimeDir = tiberlan::platform::usePrivateRuntimeDir();
    d->app = std::make_unique<QGuiApplication>(argc, argv);
    return d;
}

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most `most` parts.
double niceStep(double span, int most) {
    const double raw = span / std::max(1, most);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return m * p;
    return 10 * p;
}

QString number(double v, double step) {
    const int decimals = step >= 1 ? 0 : std::min(3, int(std::ceil(-std::log10(step) - 1e-9)));
    return QString::number(v, 'f', decimals);
}

// Column of the signal that holds channel `channel`, or -1.
int signalColumn(const TChromModule& cm, int channel) {
    int column = 0;
    for (int c = 0; c < channel && c < 10; ++c)
        if (cm.Chrom.bBasWrk[c]) ++column;
    return channel >= 0 && channel < 10 && cm.Chrom.bBasWrk[channel] &&
                   column < std::min(int{cm.Chrom.bNum_BasWrk}, 10)
               ? column
               : -1;
}

// One detector's signal in its own panel: signal axis in mV, time axis in minutes, the
// baseline under each peak and, above each apex, its retention time and component name.
void drawPanel(QPainter& p, const QRect& box, const TChromModule& cm, const TDetector& det,
               bool english) {
    const int column = signalColumn(cm, det.Work);
    const auto& signal = cm.Signal[static_cast<std::size_t>(std::max(column, 0))];
    const double oneMV = cm.Chrom.dOne_MV > 0 ? double(cm.Chrom.dOne_MV) : 1.0;
    const double acp = cm.Chrom.fChrom_Acp > 0 ? double(cm.Chrom.fChrom_Acp) : 1.0;
    if (column < 0 || signal.size() < 2) return;
    const double minutes = double(signal.size() - 1) / acp / 60;

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QRect plot = box.adjusted(46, 16, -8, -30);

    const auto [lo, hi] = std::minmax_element(signal.begin(), signal.end());
    const double yMin = *lo / oneMV, yMax = *hi / oneMV;
    // Room above the tallest peak for the labels.
    const double span = std::max(yMax - yMin, 0.01);
    const double bottom = yMin - 0.04 * span, top = yMax + 0.45 * span;
    auto X = [&](double min) { return plot.left() + plot.width() * min / minutes; };
    auto Y = [&](double mv) {
        return plot.bottom() - plot.height() * (mv - bottom) / (top - bottom);
    };
    auto pointX = [&](double point) { return X(point / acp / 60); };

    // Axes with their ticks and grid.
    p.setPen(QPen(QColor(225, 225, 225), 1));
    const double ty = niceStep(top - bottom, 6), tx = niceStep(minutes, 10);
    for (double v = std::ceil(bottom / ty) * ty; v <= top; v += ty)
        p.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
    for (double t = 0; t <= minutes + 1e-9; t += tx)
        p.drawLine(QPointF(X(t), plot.top()), QPointF(X(t), plot.bottom()));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(plot);
    for (double v = std::ceil(bottom / ty) * ty; v <= top; v += ty) {
        p.drawLine(QPointF(plot.left() - 3, Y(v)), QPointF(plot.left(), Y(v)));
        const QString s = number(v, ty);
        p.drawText(QPointF(plot.left() - 5 - fm.horizontalAdvance(s), Y(v) + fm.ascent() / 2.0 - 1),
                   s);
    }
    for (double t = 0; t <= minutes + 1e-9; t += tx) {
        p.drawLine(QPointF(X(t), plot.bottom()), QPointF(X(t), plot.bottom() + 3));
        const QString s = number(t, tx);
        p.drawText(QPointF(X(t) - fm.horizontalAdvance(s) / 2.0, plot.bottom() + 4 + fm.ascent()),
                   s);
    }
    const QString timeAxis = english ? QStringLiteral("Time, min") : QStringLiteral("Время, мин");
    p.drawText(QPointF(plot.right() - fm.horizontalAdvance(timeAxis), box.bottom() - 3), timeAxis);
    p.drawText(QPointF(box.left() + 4, box.top() + fm.ascent() + 1), QStringLiteral("mV"));
    const QString name = QString::fromStdString(det.Name);
    p.drawText(QPointF(plot.left() + 6, plot.top() + fm.ascent() + 3), name);

    // The signal, at most one point per half pixel.
    p.save();
    p.setClipRect(plot);
    const std::size_t step =
        std::max<std::size_t>(1, signal.size() / std::size_t(2 * plot.width()));
    QPolygonF line;
    for (std::size_t i = 0; i < signal.size(); i += step) {
        // The extreme of each stretch keeps narrow peaks at their full height.
        const std::size_t end = std::min(signal.size(), i + step);
        const auto [a, b] =
            std::minmax_element(signal.begin() + long(i), signal.begin() + long(end));
        line << QPointF(pointX(double(i)), Y(*a / oneMV));
        if (b != a) line << QPointF(pointX(double(i)), Y(*b / oneMV));
    }
    p.setPen(QPen(QColor(0, 0, 170), 1));
    p.drawPolyline(line);

    // Baselines and peak labels.
    const int total = std::clamp(cm.GetChromPeakCount(), 0, int(cm.ChromPeak.size()));
    const int first = std::clamp(det.Offset, 0, total);
    const int count = std::clamp(det.PeakCount, 0, total - first);
    const std::int32_t comps =
        std::clamp(std::int32_t{cm.method.iMax_Comp}, 0, std::int32_t(cm.methCOMPS.size()));
    p.setPen(QPen(QColor(200, 0, 0), 1));
    for (int k = first; k < first + count; ++k) {
        const INFORM_PEAK pk = cm.ChromPeak[std::size_t(k)];
        p.drawLine(QPointF(pointX(pk.lNbpp), Y(pk.lBpp_Base / oneMV)),
                   QPointF(pointX(pk.lNepp), Y(pk.lEpp_Base / oneMV)));
        // Packed fields: copied, never bound to references.
        const double ends[2][2] = {{double(pk.lNbpp), double(pk.lBpp_Base)},
                                   {double(pk.lNepp), double(pk.lEpp_Base)}};
        for (const auto& end : ends)
            p.drawLine(QPointF(pointX(end[0]), Y(end[1] / oneMV) - 3),
                       QPointF(pointX(end[0]), Y(end[1] / oneMV) + 3));
    }
    p.restore();

    // Labels stand upright above the apexes; a label that would touch the one before moves
    // right and points to its apex with a thin line.
    font.setPixelSize(9);
    p.setFont(font);
    const QFontMetrics lm(font);
    double lastX = -1e9;
    for (int k = first; k < first + count; ++k) {
        const INFORM_PEAK pk = cm.ChromPeak[std::size_t(k)];
        QString label = QString::number(double(pk.dRetime), 'f', 2);
        if (pk.iComp >= 0 && pk.iComp < comps)
            label += QStringLiteral(" ") +
                     QString::fromStdString(
                         ansiText(cm.methCOMPS[std::size_t(pk.iComp)].CompInfo.szComp_Name));
        const double ax = pointX(pk.lNmax);
        const double ay = Y(pk.lMax / oneMV);
        const double x = std::max(ax, lastX + lm.height());
        // Labels pushed past the plot's right edge would only draw leader lines out of the
        // picture: the crowded rest stays unlabelled.
        if (x > plot.right()) break;
        lastX = x;
        // Above the signal wherever the label stands, not only above its own apex.
        const auto pointAt = [&](double px) {
            return std::clamp(std::llround((px - plot.left()) / plot.width() * minutes * 60 * acp),
                              0ll, static_cast<long long>(signal.size()) - 1);
        };
        const long long a = pointAt(x - lm.height()), b = pointAt(x + lm.height());
        const double under = *std::max_element(signal.begin() + a, signal.begin() + b + 1) / oneMV;
        const double y = std::max(std::min(ay, Y(under)) - 4,
                                  double(plot.top()) + lm.horizontalAdvance(label) + 2);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        if (std::abs(x - ax) > 1 || y < ay - 5) p.drawLine(QPointF(ax, ay - 1), QPointF(x, y + 1));
        p.save();
        p.translate(x + lm.ascent() / 2.0 - 1, y);
        p.rotate(-90);
        p.setPen(Qt::black);
        p.drawText(QPointF(0, 0), label);
        p.restore();
    }
}

// The chromatogram picture as the workstation hands it over: every working detector in its
// own panel, in the module's language, drawn into a Windows bitmap file (blank when there is no
// readable chromatogram).
Bytes drawSignalBitmap(const TChromModule* cm) {
    // Narrow enough for a portrait page (650 report units) without being turned.
    const int width = 640, panelHeight = 340;
    int panels = 0;
    if (cm)
        for (int i = 0; i < std::clamp(cm->DetectorsCount, 0, 10); ++i)
            if (signalColumn(*cm, cm->Detectors[std::size_t(i)].Work) >= 0) ++panels;
    const auto app = cm ? fontsForDrawing() : nullptr;
    QImage img(width, std::max(1, panels) * panelHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (cm) {
        const bool english = cm->LangIndex == 1;
        int panel = 0;
        for (int i = 0; i < std::clamp(cm->DetectorsCount, 0, 10); ++i) {
            const TDetector& det = cm->Detectors[std::size_t(i)];
            if (signalColumn(*cm, det.Work) < 0) continue;
            drawPanel(p, QRect(0, panel++ * panelHeight, width, panelHeight), *cm, det, english);
        }
    }
    p.end();
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return Bytes(bmp.begin(), bmp.end());
}

// What a refinery-gas sample holds, % mol, by the demo method's components in their order.
constexpr double kDemoConcentrations[] = {
    12.0, 0.35, 2.8,  0.62, 1.9, 28.5, 14.2, 4.6,  11.3, 6.8,  4.1,  4.9,  0.95, 1.2,  0.85,
    0.62, 0.08, 0.05, 1.45, 1.1, 0.3,  0.35, 0.22, 0.28, 0.12, 0.09, 0.06, 0.05, 0.05, 0.04};

// Calibration slope of a component: concentration per mV*min of area on its main detector.
double slopeOf(const TChromComp& c) {
    const int d = std::clamp(int{c.CompInfo.bComp_MainD}, 0, 9);
    const double k1 = c.GradInfo.dGrad_K1[2 * d];
    return k1 > 0 ? k1 : 1.0;
}

// The demo chromatogram: refinery gas run against the demo method on its two detectors, the
// peaks at the components' retention times with the areas their calibration asks for a
// typical composition, a few small unknown peaks, noise and a baseline that rises with the
// column temperature.
std::unique_ptr<TChromModule> demoChromatogram(std::uint64_t seed) {
    auto probe = std::make_unique<TChromModule>();
    applyDemoMethod(*probe, seed);
    Random rnd(seed * 31 + 7);

    synth::Scenario sc;
    sc.seed = seed;
    sc.name = "demo";
    sc.detectors = 2;
    sc.device = 0;
    sc.acp = 10;
    sc.durationSec = 20 * 60;
    sc.oneMV = 1000;
    sc.offset = 8000;
    sc.driftPerMin = 60;
    sc.noiseSigma = 4;
    sc.spikeRate = 0;
    const auto& comps = demoComponents();
    const std::size_t n = std::min<std::size_t>(comps.size(), std::size(kDemoConcentrations));
    for (std::size_t i = 0; i < n; ++i) {
        const DemoComponent& c = comps[i];
        // Width at half height grows with retention, as the method's peak widths say.
        const double fwhm = (c.detector == 1 ? 3.2 : 2.2) + 3.0 * c.timeMin / 20;
        synth::PeakSpec p;
        p.detector = c.detector;
        p.apexSec = 60 * (c.timeMin + rnd.between(-0.008, 0.008));
        p.sigmaSec = fwhm / 2.3548;
        p.tauSec = p.sigmaSec * rnd.between(0.1, 0.4);
        // The height that gives the area: the area (ADC units * s) times the top of the
        // shape of unit area.
        const double areaMVmin = kDemoConcentrations[i] / slopeOf(probe->methCOMPS[i]);
        double top = 0;
        for (double t = -4 * p.sigmaSec; t < 4 * p.sigmaSec + 4 * p.tauSec; t += p.sigmaSec / 200)
            top = std::max(top, synth::emg(t, 0, p.sigmaSec, p.tauSec));
        p.height = areaMVmin * 60 * sc.oneMV * top;
        sc.peaks.push_back(p);
    }
    // Unknown traces on the flame detector.
    for (double t : {3.21, 7.68, 9.63, 13.12, 16.31}) {
        synth::PeakSpec p;
        p.detector = 0;
        p.apexSec = 60 * t;
        p.sigmaSec = (2.2 + 3.0 * t / 20) / 2.3548;
        p.height = rnd.between(0.8, 4.0) * sc.oneMV;
        sc.peaks.push_back(p);
    }

    auto m = synthChromModule(sc);
    applyDemoMethod(*m, seed);
    INFORM_CHROM& c = m->Chrom;
    // The chromatogram's own copy of the method's detectors and calculation.
    c.bType_Device = m->method.bType_Device;
    c.bType_MultiDet = m->method.bType_MultiDet;
    c.bType_Calcul = m->method.bType_Calcul;
    setAnsiText(c.szNameChrom, "Хроматограф ГХ-2 (лаборатория 3)");
    c.bChrom_Num = 2;
    setAnsiText(c.szFileMethod, "C:\\Tiberlan\\Methods\\RefineryGas_FID_TCD.met");
    setAnsiText(c.szNameMan, "Петрова А. В.");
    setAnsiText(c.szProba, "Газ нефтепереработки, установка ГФУ-2");
    setAnsiText(c.szProbaPlace, "Линия сухого газа, пробоотборник П-3");
    setAnsiText(c.szComm, "Плановый контроль; проба в пробоотборнике под давлением");
    c.iNumProba = 148;
    c.iNumAnalysis = 2;
    c.bSize_Volume = 1;  // ml: a gas sampling loop
    c.dVolume = 0.25;
    c.dtDateTimeProba = dateTime(2026, 12, 14, 8, 40);
    c.dtDateTime = dateTime(2026, 12, 14, 10, 12, 36);
    c.dtDateTimeInject = c.dtDateTime;
    c.dtDateTimeEnd = dateTime(2026, 12, 14, 10, 32, 36);
    setAnsiText(c.szDate, "14.12.26");
    setAnsiText(c.szTime, "10:12:36");
    // Columns: a PLOT column to the flame detector, a packed molecular sieve to the TCD.
    c.bNum_Col = 1;
    setAnsiText(c.szCol_Name1, "PLOT Al2O3/KCl");
    c.bType_Column1 = 1;
    c.dCol_Leng1 = 50;
    c.dCol_Diam1 = 0.53;
    setAnsiText(c.szCol_Factory1, "НПФ Аналит");
    setAnsiText(c.szCol_AddName1, "углеводороды C1-C9");
    setAnsiText(c.szCol_Name2, "NaX (13X) 60/80");
    c.bType_Column2 = 0;
    c.dCol_Leng2 = 3;
    c.dCol_Diam2 = 3;
    setAnsiText(c.szCol_Factory2, "НПФ Аналит");
    setAnsiText(c.szCol_AddName2, "постоянные газы");
    // The run: both columns at work, the sample measured in millilitres, twenty minutes long.
    c.bNum_Col = 2;
    m->method.bNum_Col = 2;
    m->method.bSize_Volume = 1;
    if (!(m->method.dContr_Times > 0)) m->method.dContr_Times = 20;
    m->FormDetectorsArray();
    return m;
}

// A demo chromatogram processed by the processing library (peaks, identification, groups);
// when the library cannot be loaded, the raw chromatogram with a note.
Bytes synthesize(std::uint64_t seed) {
    auto m = demoChromatogram(seed);
    std::string error;
    processChrom(*m, processingLibraryPath(), synth::ProcOptions{}, error);
    tiberlan::loader::MemoryStream s;
    m->SaveChromToStreamFull(s);
    return s.take();
}

// The file name the workstation shows for a chromatogram it was handed: its recording date
// and time, as the workstation names its files.
std::string fileNameOf(const INFORM_CHROM& c) {
    const auto dt = tiberlan::records::fromDayCount(c.dtDateTime);
    if (!dt) return "chromatogram.chr";
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d.chr", dt->year, dt->month, dt->day,
                  dt->hour, dt->minute, dt->second);
    return name;
}

bool stage(const Bytes& main, Job& job, std::string& error) {
    auto cm = std::make_unique<TChromModule>();
    cm->AllowErrorMessages = false;
    cm->LangIndex = englishWorkstation() ? 1 : 0;  // detector names in the picture
    const bool readable = cm->LoadChromFromBytes(main);
    // A stream of an older version (or a damaged one) still goes out, so that the print
    // program can say what is wrong with it; an empty file or one without the chromatogram's
    // key is no chromatogram at all and goes nowhere.
    constexpr std::size_t keyAt = offsetof(INFORM_CHROM, szKey_Chrom);
    static const std::string key = "Tiberlan";
    if (!readable &&
        (main.size() < keyAt + key.size() ||
         std::memcmp(main.data() + keyAt, key.data(), key.size()) != 0)) {
        error = main.empty() ? "the file is empty, not a chromatogram"
                             : "not a chromatogram stream (it has no chromatogram header)";
        return false;
    }
    if (!readable)
        job.notes.push_back("picture: the chromatogram cannot be read; a blank picture is sent");
    // A stream cut short still prints what it holds; the user hears what is missing.
    constexpr std::size_t kNotesShown = 6;
    for (std::size_t i = 0; readable && i < cm->LoadErrors.size() && i < kNotesShown; ++i)
        job.notes.push_back("warning: the chromatogram is not whole: " + cm->LoadErrors[i]);
    if (readable && cm->LoadErrors.size() > kNotesShown)
        job.notes.push_back("warning: ... and " + std::to_string(cm->LoadErrors.size() - kNotesShown) +
                            " more");
    INFORM_PRINT settings = recordOf<INFORM_PRINT>(defaultPrintSettings());
    if (readable) setAnsiText(settings.szNameFile, fileNameOf(cm->Chrom));
    // Identification by time with one calculation: no relative-volume column and none of the
    // further concentration columns.
    settings.bOut_TabPeak[2] = 0;
    for (int i = 6; i <= 8; ++i) settings.bOut_TabComp[i] = settings.bOut_TabGroup[i] = 0;
    job.blocks[mmf_PRINTINFO] = bytesOf(settings);
    job.blocks[mmf_BITMAP] = drawSignalBitmap(readable ? cm.get() : nullptr);
    job.blocks[mmf_CHROM] = main;
    return true;
}

const JobKind kind{"chrom",
                   1u << 0,
                   mmf_CHROM,
                   "chromatogram report: a processed synthetic chromatogram with its picture",
                   "a chromatogram stream (.chr)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
