// Chromatograms of other systems through `tiberlan-host import`, `process` and `export-aia`:
// AIA files written by an independent writer (python3-netcdf4, the public template's names)
// with Gaussian peaks of known area, delimited text in its usual dialects, and the inputs that
// must be refused without writing anything.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "chrom_module.h"
#include "records/text.h"
#include "staged_job.h"

namespace {

// One synthetic peak: apex time and Gaussian sigma in seconds, with the name the writer puts in
// the peak table (empty for an unnamed peak).
struct Known {
    double rtSec, sigmaSec, area;  // area in signal units x seconds
    const char* name;
};

// Four peaks of a wide range of sizes on a noisy baseline.
const Known kPeaks[] = {{120, 2, 50, "Methane"},
                        {300, 3, 200, "Ethane"},
                        {500, 4, 20, ""},
                        {700, 5, 400, "Propane"}};

// Divides every time and the area by `timeScale`, so 60 turns seconds into minutes and an area in
// signal x seconds into signal x minutes; the shown callers pass 1.
QJsonArray peaksJson(double timeScale) {
    QJsonArray a;
    for (const Known& k : kPeaks)
        a.append(QJsonObject{{"rt", k.rtSec / timeScale},
                             {"sigma", k.sigmaSec / timeScale},
                             {"area", k.area / timeScale},
                             {"name", k.name}});
    return a;
}

// A failed load is only an EXPECT, so the module is still returned and the caller goes on checking
// an empty record, which shows up as further failures rather than a crash.
std::unique_ptr<TChromModule> load(const QString& path) {
    auto m = std::make_unique<TChromModule>();
    m->AllowErrorMessages = false;
    EXPECT_TRUE(m->LoadChromFile(path.toStdString(), true, true, false)) << path.toStdString();
    return m;
}

// The peak of channel 0 nearest a time, or nullptr when none lies within `tolMin`.
const INFORM_PEAK* peakAt(const TChromModule& m, double rtMin, double tolMin) {
    // Linear scan over the peaks of channel 0; a peak replaces the current best only when strictly
    // nearer, so of two equally near peaks the earlier one wins. Times are in minutes, like
    // `dRetime`.
    const INFORM_PEAK* best = nullptr;
    for (int i = 0; i < m.GetPeakOnChannel(0); ++i) {
        const INFORM_PEAK& p = m.ChromPeak[static_cast<size_t>(i)];
        if (std::fabs(p.dRetime - rtMin) <= tolMin &&
            (!best || std::fabs(p.dRetime - rtMin) < std::fabs(best->dRetime - rtMin)))
            best = &p;
    }
    return best;
}

std::string nameOf(const TChromModule& m, const INFORM_PEAK& p) {
    const std::int32_t comps = m.method.iMax_Comp;
    // A component index outside the method's component table, such as a negative one for an
    // unidentified peak, gives an empty name, the same as the unnamed third known peak.
    if (p.iComp < 0 || p.iComp >= comps) return {};
    return tiberlan::records::ansiText(m.methCOMPS[static_cast<size_t>(p.iComp)].CompInfo.szComp_Name);
}

class ImportTest : public StagedJob {
  public:
    using StagedJob::path;
    Ran host(const QStringList& args) {
        Ran r = run(HOST_PATH, args);
        return r;
    }
    // `spec` is taken by value, so setting "out" here leaves the caller's object as it was. An
    // ASSERT failure returns only from this helper; the calling test keeps running.
    void writeAia(const QString& file, QJsonObject spec) {
        spec["out"] = path(file);
        const Ran r = run("/usr/bin/python3",
                          {AIA_WRITER, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    void writeText(const QString& file, const QByteArray& bytes) {
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The known peaks with their names in the file's peak table, imported as t.chr.
    void importNamedRun() {
        // 8400 points at 0.1 s cover 840 s, past the last apex at 700 s plus five sigma (725 s).
        writeAia("t.cdf", QJsonObject{{"points", 8400},
                                      {"interval", 0.1},
                                      {"baseline", 2.0},
                                      {"noise", 0.003},
                                      {"peaks", peaksJson(1)},
                                      {"peak_table", true}});
        ok({"import", path("t.cdf"), "--out", path("t.chr")});
    }
    // Fails with the full command line and the host's combined output, so a failing step can be
    // re-run by hand.
    void ok(const QStringList& args) {
        const Ran r = host(args);
        ASSERT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << (r.out + r.err).toStdString();
    }
};

// Import, process with the default method, and find every known peak within 1 % of its area,
// whatever the file's layout: classic or 64-bit offset netCDF, seconds or minutes, mV, uV or V,
// a delay before the first point, times given as raw_data_retention.
struct AiaCase {
    const char* what;
    const char* format;
    const char* retentionUnit;
    const char* unit;
    double unitInMV;
    double delaySec;
    bool rawRetention;
};

TEST_F(ImportTest, AiaPeaksAfterProcessingWithinOnePercent) {
    const AiaCase cases[] = {
        {"classic, seconds, mV", "NETCDF3_CLASSIC", "seconds", "mV", 1, 0, false},
        {"64-bit offset, minutes, uV, delay", "NETCDF3_64BIT_OFFSET", "minutes", "uV", 1e-3, 30,
         false},
        {"raw_data_retention, volts", "NETCDF3_CLASSIC", "seconds", "V", 1000, 12, true},
    };
    for (const AiaCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every time, interval and area below is divided by this factor, so the file holds the
        // same run in its own time unit.
        const double scale = std::string(c.retentionUnit) == "minutes" ? 60 : 1;
        // Baseline and noise are meant in mV and divided by the file's unit: for uV (1e-3 mV per
        // unit) the 3.0 mV baseline is written as 3000.
        QJsonObject spec{{"format", c.format},
                         {"retention_unit", c.retentionUnit},
                         {"unit", c.unit},
                         {"points", 8400},
                         {"interval", 0.1 / scale},
                         {"delay", c.delaySec / scale},
                         {"baseline", 3.0 / c.unitInMV},
                         {"noise", 0.001 / c.unitInMV},
                         {"peaks", QJsonArray{}}};
        QJsonArray peaks;
        for (const Known& k : kPeaks)
            peaks.append(QJsonObject{{"rt", k.rtSec / scale},
                                     {"sigma", k.sigmaSec / scale},
                                     {"area", k.area / scale / c.unitInMV}});
        spec["peaks"] = peaks;
        // With raw retention the interval is written as a JSON null and the spacing is given as
        // "step" instead.
        if (c.rawRetention) {
            spec["raw_retention"] = true;
            spec["interval"] = QJsonValue();
            spec["step"] = 0.1 / scale;
        }
        writeAia("g.cdf", spec);
        ok({"import", path("g.cdf"), "--out", path("g.chr")});
        ok({"process", path("g.chr"), "--out", path("p.chr")});
        const auto m = load(path("p.chr"));
        // The delay adds points at 0.1 s each: 30 s gives 8400 + 300 = 8700 points, 12 s gives
        // 8520, and no delay leaves 8400.
        EXPECT_EQ(+m->Chrom.lChrom_Long, 8400 + std::lround(c.delaySec * 10));
        EXPECT_EQ(m->GetPeakOnChannel(0), 4);
        for (const Known& k : kPeaks) {
            // Apex times are sought in minutes within 0.01 min, i.e. 0.6 s.
            const INFORM_PEAK* p = peakAt(*m, k.rtSec / 60, 0.01);
            ASSERT_NE(p, nullptr) << "no peak at " << k.rtSec << " s";
            // Expected area in mV x min whatever the file's units: 50, 200, 20 and 400 mV x s
            // become 0.833, 3.333, 0.333 and 6.667.
            const double want = k.area / 60;  // mV x min
            EXPECT_NEAR(p->dArea, want, 0.01 * want) << "peak at " << k.rtSec << " s";
        }
    }
}

// A file with a peak table brings it along (names become the method's components), with its
// sample, operator and detector.
TEST_F(ImportTest, AiaPeakTableComesAlong) {
    importNamedRun();
    const auto a = load(path("t.chr"));
    // Unlike the other tests, this import is not processed: the four peaks and their names come
    // from the file's peak table alone.
    ASSERT_EQ(a->GetPeakOnChannel(0), 4);
    for (size_t i = 0; i < 4; ++i) {
        const INFORM_PEAK& p = a->ChromPeak[i];
        EXPECT_NEAR(p.dRetime, kPeaks[i].rtSec / 60, 1e-6);
        // The tolerance grows with the area: 1e-5 x 400 = 0.004 for Propane.
        EXPECT_NEAR(p.dArea, kPeaks[i].area / 60, 1e-5 * kPeaks[i].area);
        EXPECT_EQ(nameOf(*a, p), kPeaks[i].name);
    }
    // Sample and operator are not in the spec that importNamedRun passes to the writer, so these
    // are the values the writer puts in by itself.
    EXPECT_EQ(tiberlan::records::ansiText(a->Chrom.szProba), "Test mix");
    EXPECT_EQ(tiberlan::records::ansiText(a->Chrom.szNameMan), "A. Tester");
    EXPECT_EQ(a->Detectors[0].Name, "FID");
}

// With a method of one's own: its detector chosen by name or kind, its settings process the
// run; a detector the method does not have is refused with the ones it has.
TEST_F(ImportTest, WithMethod) {
    ok({"synth", "--job", "method", "--out", path("m.met")});
    importNamedRun();
    ok({"import", path("t.cdf"), "--out", path("f.chr"), "--method", path("m.met"), "--detector",
        "FID"});
    ok({"process", path("f.chr"), "--in-place"});
    const auto m = load(path("f.chr"));
    ASSERT_EQ(m->DetectorsCount, 1);
    // The detector name comes from the method, not from the file's "FID".
    EXPECT_EQ(m->Detectors[0].Name, "ПИД");
    // Index 0 is the method's first detector, which the name "FID" selected.
    EXPECT_EQ(+m->Chrom.bBasWrkMet[0], 0);
    EXPECT_EQ(m->GetPeakOnChannel(0), 4);
    for (const Known& k : kPeaks) EXPECT_NE(peakAt(*m, k.rtSec / 60, 0.01), nullptr) << k.rtSec;

    ok({"import", path("t.cdf"), "--out", path("g.chr"), "--method", path("m.met"), "--detector",
        "TCD"});
    EXPECT_EQ(+load(path("g.chr"))->Chrom.bBasWrkMet[0], 1) << "the method's second detector";

    const Ran r = host({"import", path("t.cdf"), "--out", path("h.chr"), "--method",
                        path("m.met"), "--detector", "ECD"});
    // An unknown detector is an error (exit code 1) that lists the method's own detectors, and no
    // output file is created.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("the method has no detector 'ECD' (it has: ПИД, ДТП +)"))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("h.chr")));
}

// Export and import again give the same signal and peaks, before and after processing; the
// exported file reads back in the independent reader with the template's names.
TEST_F(ImportTest, AiaRoundTrip) {
    importNamedRun();
    ok({"process", path("t.chr"), "--out", path("p.chr")});
    // The round trip is checked both for the unprocessed import ("t") and for the processed run
    // ("p").
    for (const QString& base : {QString("t"), QString("p")}) {
        SCOPED_TRACE(base.toStdString());
        ok({"export-aia", path(base + ".chr"), "--out", path(base + "2.cdf")});
        ok({"import", path(base + "2.cdf"), "--out", path(base + "2.chr")});
        const auto x = load(path(base + ".chr"));
        const auto y = load(path(base + "2.chr"));
        ASSERT_EQ(+x->Chrom.lChrom_Long, +y->Chrom.lChrom_Long);
        EXPECT_EQ(+x->Chrom.fChrom_Acp, +y->Chrom.fChrom_Acp);
        double worst = 0;
        for (int j = 0; j < x->Chrom.lChrom_Long; ++j)
            worst = std::max(worst, std::fabs(x->Signal[0][static_cast<size_t>(j)] / x->Chrom.dOne_MV -
                                              y->Signal[0][static_cast<size_t>(j)] / y->Chrom.dOne_MV));
        EXPECT_LT(worst, 2e-6) << "largest signal difference, mV";
        ASSERT_EQ(x->GetPeakOnChannel(0), y->GetPeakOnChannel(0));
        for (int i = 0; i < x->GetPeakOnChannel(0); ++i) {
            const INFORM_PEAK &p = x->ChromPeak[static_cast<size_t>(i)],
                              &q = y->ChromPeak[static_cast<size_t>(i)];
            EXPECT_NEAR(p.dRetime, q.dRetime, 1e-5);
            // Peak start and end point indices must survive exactly; only times, areas and heights
            // are given tolerances.
            EXPECT_EQ(+p.lNbpp, +q.lNbpp);
            EXPECT_EQ(+p.lNepp, +q.lNepp);
            // The relative tolerance has a small absolute floor so that a zero area or height
            // still compares.
            EXPECT_NEAR(p.dArea, q.dArea, 1e-6 * std::fabs(p.dArea) + 1e-9);
            EXPECT_NEAR(p.dHeight, q.dHeight, 1e-6 * std::fabs(p.dHeight) + 1e-9);
            EXPECT_EQ(nameOf(*x, p), nameOf(*y, q));
        }
    }
    // The independent reader sees the template's variables and our values.
    const Ran r = run("/usr/bin/python3",
                      {"-c",
                       "import sys, netCDF4\n"
                       "d = netCDF4.Dataset(sys.argv[1])\n"
                       "names = [b''.join(r.compressed()).decode() for r in d['peak_name'][:]]\n"
                       "print(d.file_format)\n"
                       "print(len(d['ordinate_values']), float(d['actual_sampling_interval'][...]))\n"
                       "print(d.retention_unit, d.detector_unit, d.sample_name, d.detector_name)\n"
                       "print('|'.join(names))\n"
                       "print(float(d['peak_area'][1]), float(d['peak_retention_time'][1]))\n",
                       path("p2.cdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    ASSERT_GE(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[0], "NETCDF3_CLASSIC");
    // Only the start is compared because the interval is printed as a float with whatever digits
    // it takes.
    EXPECT_TRUE(lines[1].startsWith("8400 0.1")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "seconds mV Test mix FID");
    // The unnamed third peak appears as an empty field between the bars.
    EXPECT_EQ(lines[3], "Methane|Ethane||Propane");
    const QStringList ethane = lines[4].split(' ');
    ASSERT_EQ(ethane.size(), 2);
    // The second peak is Ethane, written with 200 mV x s at 300 s.
    EXPECT_NEAR(ethane[0].toDouble(), 200, 2) << "area of Ethane, mV x s";
    EXPECT_NEAR(ethane[1].toDouble(), 300, 0.1) << "retention time of Ethane, s";
}

// Delimited text as instruments and spreadsheets write it.
struct TextCase {
    const char* what;
    char sep;
    bool decimalComma;
    // The header line, or nullptr for none.
    const char* header;  // nullptr: none
    // Seconds per written time unit: 60 when times are written in minutes, 1 for seconds.
    double timeScale;    // seconds per written time unit
    // Extra command-line arguments appended to the import command.
    QStringList extra;
    // When false only the signal column is written and `sep` is not used.
    bool timeColumn = true;
};

TEST_F(ImportTest, TextFormats) {
    const TextCase cases[] = {
        {"comma, point, minutes", ',', false, "Time (min),Signal (mV)", 60, {}},
        {"semicolon, decimal comma, seconds", ';', true, "Zeit [s];Signal [mV]", 1, {}},
        {"tab, decimal comma, no header", '\t', true, nullptr, 1, {"--time-unit", "s"}},
        {"tab, point, header in uV", '\t', false, "time/s\tFID (uV)", 1, {}},
        {"spaces, minutes given", ' ', false, nullptr, 60, {"--time-unit", "min"}},
        {"one column with a rate, decimal comma", '\n', true, "Signal (mV)", 1, {"--rate", "5"},
         false},
        {"one column with a rate, no header", '\n', false, nullptr, 1, {"--rate", "5"}, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Values are written in microvolts only when the header names uV; the import must then
        // scale them back to mV.
        const bool micro = c.header && QString(c.header).contains("uV");
        QByteArray text;
        if (c.header) text += QByteArray(c.header) + "\r\n";
        // Points are 0.2 s apart, which is where the 5 Hz rate checked below comes from.
        const int n = 3000;  // 10 minutes at 5 points per second
        for (int j = 0; j < n; ++j) {
            const double t = j * 0.2;
            // One Gaussian of height 40 mV and sigma 3 s at 240 s on a 1.5 mV baseline; its apex
            // falls exactly on j = 1200 (t = 240 s), where the value is 41.5 mV.
            double mv = 1.5 + 40 * std::exp(-0.5 * std::pow((t - 240) / 3, 2));
            // Minutes get five decimals so that 0.2 s (0.00333 min) steps stay distinguishable;
            // seconds need only one.
            QByteArray tv = QByteArray::number(t / c.timeScale, 'f', c.timeScale == 60 ? 5 : 1);
            QByteArray vv = QByteArray::number(micro ? mv * 1000 : mv, 'f', 4);
            if (c.decimalComma) {
                tv.replace('.', ',');
                vv.replace('.', ',');
            }
            // The header ends in CRLF while data lines end in LF, so each file mixes both line
            // endings.
            text += c.timeColumn ? tv + c.sep + vv + "\n" : vv + "\n";
        }
        writeText("s.txt", text);
        ok(QStringList{"import", path("s.txt"), "--out", path("s.chr")} + c.extra);
        const auto m = load(path("s.chr"));
        EXPECT_EQ(+m->Chrom.lChrom_Long, n);
        // The rate comes from the 0.2 s time step, or from `--rate 5` for the one-column cases.
        EXPECT_EQ(+m->Chrom.fChrom_Acp, 5.0f);
        // The apex value and time come through in millivolts.
        const auto& s = m->Signal[0];
        const auto apex = std::max_element(s.begin(), s.begin() + n) - s.begin();
        EXPECT_EQ(apex, 1200);
        EXPECT_NEAR(s[static_cast<size_t>(apex)] / m->Chrom.dOne_MV, 41.5, 1e-4);
        // At t = 0 the Gaussian is negligible, so the first sample is the bare baseline.
        EXPECT_NEAR(s[0] / m->Chrom.dOne_MV, 1.5, 1e-4);
    }
}

// Bad input: a clear error, exit code 1, and nothing written (an old output stays as it was).
struct BadCase {
    const char* what;
    // Writes "bad.cdf" or "bad.txt".
    std::function<void(ImportTest&)> make;  // writes "bad.cdf" or "bad.txt"
    const char* file;
    QStringList extra;
    const char* message;
};

// A two-column table of `n` points `step` seconds apart.
QByteArray evenTimes(double step, int n) {
    QByteArray t = "t (s),v\n";
    for (int j = 0; j < n; ++j) t += QByteArray::number(j * step, 'f', 1) + "," + QByteArray::number(j % 7) + "\n";
    return t;
}

TEST_F(ImportTest, BadInputsWriteNothing) {
    // Builds a case maker that writes an AIA file with 600 points unless the spec names its own
    // count.
    auto aia = [](QJsonObject spec) {
        return [spec](ImportTest& t) {
            QJsonObject s = spec;
            if (!s.contains("points")) s["points"] = 600;
            t.writeAia("bad.cdf", s);
        };
    };
    auto text = [](QByteArray bytes) {
        return [bytes](ImportTest& t) { t.writeText("bad.txt", bytes); };
    };
    const BadCase cases[] = {
        {"not netCDF", text("CDF? no, a letter\n"), "bad.txt", {}, "no numbers"},
        {"not netCDF, named .cdf", [](ImportTest& t) { t.writeText("bad.cdf", "hello\n1,2\n"); },
         "bad.cdf", {}, "not a netCDF file"},
        {"netCDF without ordinate_values", aia({{"omit", QJsonArray{"ordinate_values"}}}),
         "bad.cdf", {}, "no ordinate_values"},
        {"peak table of mismatched lengths",
         aia({{"peaks", peaksJson(1)}, {"peak_table", true}, {"short", QJsonObject{{"peak_area", 3}}}}),
         "bad.cdf", {}, "mismatched lengths: peak_area"},
        {"raw_data_retention of another length",
         aia({{"raw_retention", true}, {"short", QJsonObject{{"raw_data_retention", 599}}}}),
         "bad.cdf", {}, "mismatched lengths: raw_data_retention"},
        {"NaN sample in AIA", aia({{"nan_at", 17}}), "bad.cdf", {}, "sample 18 is not a number"},
        {"zero interval in AIA", aia({{"interval", 0.0}}), "bad.cdf", {}, "must be positive"},
        {"negative interval in AIA", aia({{"interval", -0.1}}), "bad.cdf", {}, "must be positive"},
        {"NaN in text", text("t (s);v\n0;1\n0,2;nan\n0,4;1\n"), "bad.txt", {}, "line 3: 'nan'"},
        {"infinite in text", text("t (s),v\n0,1\n0.2,inf\n0.4,1\n"), "bad.txt", {}, "infinite"},
        {"times that go back", text("t (s),v\n0,1\n-0.2,2\n-0.4,1\n"), "bad.txt", {},
         "zero or negative"},
        {"one number", text("42\n"), "bad.txt", {"--rate", "10"}, "at least 2"},
        {"uneven times", text("t (s),v\n0,1\n0.2,2\n0.9,1\n1.0,1\n"), "bad.txt", {},
         "not evenly spaced"},
        {"a rate the record cannot hold", text(evenTimes(0.7, 100)), "bad.txt", {},
         "nearest it can hold are 1.41666667 Hz and 1.43333333 Hz"},
        {"mismatched columns", text("t (s),v\n0,1\n0.2,2,3\n"), "bad.txt", {},
         "mismatched lengths: line 3"},
        {"a file of gigabytes",
         [](ImportTest& t) {
             QFile f(t.path("bad.txt"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 3 << 30 is 3221225472 bytes, which the host reports in decimal megabytes as 3221.2
             // MB.
             ASSERT_TRUE(f.resize(qint64(3) << 30));  // sparse: costs no disk
         },
         "bad.txt", {"--rate", "10"}, "3221.2 MB"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing first keeps a previous case's file, possibly a different kind under the same
        // name, from being read instead.
        QFile::remove(path(c.file));
        c.make(*this);
        // The old output is rewritten before every case so each one proves on its own that a
        // refused import leaves it untouched.
        writeText("old.chr", "an older file");
        const Ran r = host(QStringList{"import", path(c.file), "--out", path("old.chr")} + c.extra);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("nothing written")) << r.err.toStdString();
        QFile old(path("old.chr"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("an older file"));
        // Removing afterwards also removes the sparse 3 GB file.
        QFile::remove(path(c.file));
    }
}

}  // namespace
