// Sixteen print jobs at once, each on a chromatogram of 69 MB (two detectors, 8.64 million
// points each): every one waits its turn for the lock and prints, none is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

TEST(ConcurrentJobs, SixteenJobsOnLargeChromatogramsAllPrint) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"config/Orvessa", "runtime", "tmp"}) QDir(dir.path()).mkpath(sub);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_CONFIG_DIRS", dir.path() + "/none");
    env.insert("XDG_RUNTIME_DIR", dir.path() + "/runtime");
    env.insert("TMPDIR", dir.path() + "/tmp");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");

    const QString chrom = dir.path() + "/large.chr";
    {
        QProcess synth;
        synth.setProcessEnvironment(env);
        synth.start(HOST_PATH, {"synth", "--out", chrom, "--duration", "8640", "--rate", "1000",
                                "--detectors", "2"});
        ASSERT_TRUE(synth.waitForFinished(600000));
        ASSERT_EQ(synth.exitCode(), 0) << synth.readAllStandardError().toStdString();
    }
    ASSERT_GE(QFile(chrom).size(), 69000000);

    constexpr int kJobs = 16;
    std::vector<std::unique_ptr<QProcess>> jobs;
    QStringList handles;  // each host's process id, the window handle of its blocks
    for (int i = 0; i < kJobs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(HOST_PATH, {"print", chrom, "--pdf", dir.path() + QString("/job%1.pdf").arg(i),
                             "--timeout", "0", "--program", PRINT_PATH});
        ASSERT_TRUE(p->waitForStarted(20000));
        handles << QString::number(p->processId());
        jobs.push_back(std::move(p));
    }
    for (int i = 0; i < kJobs; ++i) {
        SCOPED_TRACE(i);
        QProcess& p = *jobs[static_cast<size_t>(i)];
        ASSERT_TRUE(p.waitForFinished(-1));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains("end message 1127 received")) << out.toStdString();
        QFile pdf(dir.path() + QString("/job%1.pdf").arg(i));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
    // Nothing of the jobs is left in shared memory.
    // A block name ends in its handle's digits; compare them whole, so that handle 600 does not
    // claim another test's block of handle 18600.
    static const QRegularExpression trailingDigits("(\\d+)$");
    for (const QString& n : QDir("/dev/shm").entryList(QDir::Files)) {
        const QRegularExpressionMatch m = trailingDigits.match(n);
        if (m.hasMatch()) {
            EXPECT_FALSE(handles.contains(m.captured(1))) << n.toStdString();
        }
    }
}
