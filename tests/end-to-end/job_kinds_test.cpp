// Every job kind staged by tiberlan-host and printed into a PDF file by TiberlanPrint: the job
// always ends cleanly with the end message; a report that is built writes the PDF, one that is
// not yet built says so. Then the signal file beside an export, which must never cost a user a
// file that is not a signal text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "records/print.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

class JobKinds : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("config/Orvessa");
        QDir(dir.path()).mkpath("runtime");
        // Qt refuses a runtime folder others can read and says so on every run.
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile lang(path("config/Orvessa/TiberlanWin.ini"));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[General]\nLang=2\n");  // English lines on stderr
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    HostRun host(QStringList args, bool runtimeFolder = true) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_CONFIG_DIRS", path("none"));
        if (runtimeFolder)
            env.insert("XDG_RUNTIME_DIR", path("runtime"));
        else
            env.remove("XDG_RUNTIME_DIR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        if (args.value(0) == "print" && !args.contains("--program"))
            args << "--program" << PRINT_PATH;
        p.start(HOST_PATH, args);
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QTemporaryDir dir;
};

TEST_F(JobKinds, EveryKindPrintsIntoAPdfOrSaysItIsNotAvailable) {
    const char* kinds[] = {"chrom",   "method", "grad", "noise", "statist", "rtl",
                           "packet", "protocol", "shod", "peak",  "passport"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const QString pdf = path(QString("%1.pdf").arg(kind));
        const HostRun r = host({"print", "--job", kind, "--pdf", pdf});
        const std::string log = (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << log;
        EXPECT_TRUE(r.out.contains("program exited with status 0")) << log;
        EXPECT_FALSE(r.out.contains("ready flag still set")) << log;
        EXPECT_FALSE(r.out.contains("there are no data")) << log;
        EXPECT_FALSE(r.err.contains("there Are no data")) << log;
        if (r.err.contains("is not available in this build")) {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            EXPECT_EQ(r.exitCode, 1) << log;
        } else {
            EXPECT_EQ(r.exitCode, 0) << log;
            QFile f(pdf);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log;
            EXPECT_TRUE(f.read(5) == "%PDF-") << log;
        }
    }
}

// Without a runtime folder from the session (root over ssh, a service) the programs make their
// own, say nothing about it, and the end message still finds the host.
TEST_F(JobKinds, NoRuntimeFolderFromTheSession) {
    const HostRun r = host({"print", "--job", "peak", "--pdf", path("peak.pdf")}, false);
    EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains("XDG_RUNTIME_DIR")) << r.err.toStdString();
}

// A program that does not end within the limit the user gave: the host says so, stops it and
// still removes its blocks.
TEST_F(JobKinds, TimeLimitReachedStillRemovesTheBlocks) {
    const HostRun r =
        host({"print", "--job", "noise", "--timeout", "1", "--program", "/bin/sleep"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("no end message within 1 s")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("program still running; stopped"));
    EXPECT_TRUE(r.out.contains("removed 2 blocks"));
}

// What the host writes for `synth --job` is what `print --job` stages without a file.
TEST_F(JobKinds, SynthesizedInputIsTheJobsInput) {
    HostRun r = host({"synth", "--job", "grad", "--out", path("grad.bin"), "--seed", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(path("grad.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The calibration job: a header and ten component rows.
    EXPECT_EQ(bytes.size(), qint64(sizeof(TYPE_GRAD) + 10 * sizeof(TYPE_GRAD_ONE)));
    r = host({"print", "--job", "grad", path("grad.bin"), "--flags", "4096"});
    EXPECT_TRUE(r.out.contains(QString("block mmf_GRAD: %1 bytes").arg(bytes.size())))
        << r.out.toStdString();
    r = host({"synth", "--job", "nonsense", "--out", path("x.bin")});
    EXPECT_EQ(r.exitCode, 2);
    // A file that is not there is a failure with its reason, not wrong usage.
    r = host({"print", "--job", "method", path("missing.bin")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("missing.bin: No such file or directory")) << r.err.toStdString();
}

// The signal text beside a report export takes the place of an old signal text, never of
// another file of the same name.
TEST_F(JobKinds, SignalFileBesideAnExport) {
    HostRun r = host({"synth", "--out", path("sample.chr"), "--duration", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile chrFile(path("sample.chr"));
    ASSERT_TRUE(chrFile.open(QIODevice::ReadOnly));
    const QByteArray chromatogram = chrFile.readAll();

    INFORM_PRINT settings{};
    settings.iPrint_Version = 16;
    settings.iPrint_Index = -1;
    settings.bExportSignal = 1;
    QFile s(path("settings.bin"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(reinterpret_cast<const char*>(&settings), sizeof settings);
    s.close();

    struct Case {
        const char* name;
        QByteArray before;  // the old sample.chrom; empty name part: none
        bool exists;
        bool replaced;  // true: a new signal text is there; false: the old file is kept as it was
    } cases[] = {
        {"no old file", {}, false, true},
        {"empty file", "", true, true},
        {"old signal text", "         -5\t         12\t\r\n", true, true},
        {"old single-detector text",
         QByteArray("\xD7\xE8\xF1\xEB\xEE \xF2\xEE\xF7\xE5\xEA:  cycles=3\r\n"), true, true},
        {"a chromatogram of the same name", chromatogram, true, false},
        {"a user's notes", "sample taken at the inlet\n", true, false},
        // Numbers of the user's own, not in the signal text's layout.
        {"a user's numbers", "1 2 3\r\n4 5 6\r\n", true, false},
        {"a user's column of numbers", "-5\t12\t\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("sample.chrom"));
        QFile::remove(path("sample.txt"));
        if (c.exists) {
            QFile old(path("sample.chrom"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(c.before);
        }
        r = host({"print", path("sample.chr"), "--print-settings", path("settings.bin"),
                  "--export-type", "9", "--to", path("sample.txt")});
        // A signal asked for and not written fails the job.
        EXPECT_EQ(r.exitCode, c.replaced ? 0 : 1) << (r.out + r.err).toStdString();
        EXPECT_TRUE(QFileInfo::exists(path("sample.txt")));
        QFile now(path("sample.chrom"));
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        const QByteArray after = now.readAll();
        if (c.replaced) {
            EXPECT_NE(after, c.before);
            EXPECT_TRUE(after.endsWith("\t\r\n")) << after.left(80).toStdString();
            EXPECT_FALSE(r.err.contains("is not a signal file"));
        } else {
            EXPECT_EQ(after, c.before);
            EXPECT_TRUE(r.err.contains("is not a signal file and was kept")) << r.err.toStdString();
        }
    }
}

}  // namespace
