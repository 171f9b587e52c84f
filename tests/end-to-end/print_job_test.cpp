// One print job between two real processes through real shared memory: tiberlan-host plays the
// workstation, TiberlanPrint reads the blocks, clears the ready flags and sends the end message.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "exchange/mem_config.h"
#include "fixtures.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

class PrintJob : public ::testing::Test {
  protected:
    // Creates the config and runtime folders that host() points the XDG variables at, and writes
    // the workstation's language file with Lang=2. The message checks below search for English
    // text on stderr, so they depend on this file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("config/Orvessa");
        QDir(dir.path()).mkpath("runtime");
        QFile lang(dir.path() + "/config/Orvessa/TiberlanWin.ini");
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[General]\nLang=2\n");  // English lines on stderr
    }

    // Writes the fixture bytes into the temporary folder and returns the full path to hand to the
    // host. A failed open is only an expectation failure, so the test still goes on and runs the
    // host.
    QString writeFile(const QString& name, const fixtures::Bytes& bytes) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return f.fileName();
    }

    // Runs tiberlan-host's print command for this fixture's handle, with configuration and runtime
    // inside the temporary folder and an offscreen platform with no display. It waits at most 60
    // s, then returns the exit code and both outputs.
    HostRun host(QStringList args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        // Points at a folder that is never created, so the only configuration found is the one
        // written in SetUp.
        env.insert("XDG_CONFIG_DIRS", dir.path() + "/none");
        env.insert("XDG_RUNTIME_DIR", dir.path() + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        p.setProcessEnvironment(env);
        // The subcommand goes first and the test's own job arguments follow it; the program path
        // and the handle are appended last.
        args.prepend("print");
        args << "--program" << PRINT_PATH << "--handle" << QString::number(handle);
        p.start(HOST_PATH, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // Blocks of this job's handle still in shared memory.
    QStringList leftBehind() const {
        // Matches any /dev/shm file whose name ends in this handle's decimal digits. An empty list
        // means every block of the job was removed, whether the job succeeded or failed.
        QStringList left;
        for (const QString& name : QDir("/dev/shm").entryList(QDir::Files))
            if (name.endsWith(QString::number(handle))) left << name;
        return left;
    }

    QTemporaryDir dir;
    // host() and leftBehind() both use this handle, so they always refer to the same job.
    const std::uint32_t handle = fixtures::freshHandle();
};

}  // namespace

TEST_F(PrintJob, ChromatogramJobThroughSharedMemory) {
    const QString chrom = writeFile("job.chr", fixtures::chromStream(200));
    // Exported rather than printed, so the test leaves nothing in a printer queue.
    const QString pdf = dir.path() + "/job.pdf";
    const HostRun r = host({chrom, "--export-type", "6", "--to", pdf});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // Every test that expects a finished job checks for end message 1127, including the tests of
    // jobs that failed.
    EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("ready flag cleared: mmf_CHROM"));
    EXPECT_TRUE(r.out.contains("ready flag cleared: mmf_BITMAP"));
    EXPECT_FALSE(r.out.contains("ready flag still set"));
    // Both ready flags are cleared, and the host then removes all 4 blocks it staged.
    EXPECT_TRUE(r.out.contains("removed 4 blocks"));
    // The job reached the chromatogram report and wrote it.
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("not available")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("there Are no data"));
    // On failure, the names of the leftover blocks are listed in the message.
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(",").toStdString();
}

// The first case pairs print settings built with 15 with a current chromatogram and expects the
// version line before the no-data line. The second keeps settings 16 and uses chromStream(20, 13),
// expecting only the no-data line.
TEST_F(PrintJob, MessagesOfAFailedJobAndStillTheEndMessage) {
    struct Case {
        const char* name;
        fixtures::Bytes chrom;
        fixtures::Bytes settings;
        QStringList messages;  // English lines expected on stderr, in order
    } cases[] = {
        {"old print settings",
         fixtures::chromStream(),
         fixtures::printSettings(15),
         {"Versions of the program of a press and Tiberlan are incompatible",
          "there Are no data for a press chromatogram or old chromatogram version"}},
        {"old chromatogram",
         fixtures::chromStream(20, 13),
         fixtures::printSettings(16),
         {"there Are no data for a press chromatogram or old chromatogram version"}},
    };
    // Every case writes the same c.chr and p.bin and uses the same handle, so each case overwrites
    // the files of the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun r =
            host({writeFile("c.chr", c.chrom), "--print-settings", writeFile("p.bin", c.settings)});
        // Nothing was printed: the host says the job failed.
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received"));
        // Checks that the messages appear in order. For example, if the first message is found at
        // 120, then at becomes 120 and the second must be found at 120 or later. A missing message
        // fails EXPECT_GE and leaves at unchanged, so the next message is still searched for.
        qsizetype at = 0;
        for (const QString& m : c.messages) {
            const qsizetype found = r.err.indexOf(m, at);
            EXPECT_GE(found, at) << m.toStdString() << "\n" << r.err.toStdString();
            at = found < 0 ? at : found;
        }
        EXPECT_FALSE(r.err.contains("not available"));
        EXPECT_TRUE(leftBehind().isEmpty());
    }
}

TEST_F(PrintJob, FlagWordsThatEndWithAndWithoutTheEndMessage) {
    const QString chrom = writeFile("job.chr", fixtures::chromStream());
    // Only the unused bit: no report, but the handle is known and the end message comes.
    HostRun r = host({chrom, "--flags", "4096"});
    // The flag word has no report bit, yet the job still ends normally: the chromatogram flag
    // stays set and nothing prefixed "TiberlanPrint:" reaches stderr.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("ready flag still set: mmf_CHROM"));
    EXPECT_TRUE(r.err.isEmpty() || !r.err.contains("TiberlanPrint:")) << r.err.toStdString();
    // Flag word 0: nothing runs and the workstation is not told.
    r = host({chrom, "--flags", "0", "--timeout", "60"});  // it ends at once: no wait
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("no end message"));
    EXPECT_TRUE(r.out.contains("program exited with status 0"));
    EXPECT_TRUE(leftBehind().isEmpty());
}

TEST_F(PrintJob, ExportSettingsAndBadArguments) {
    const QString chrom = writeFile("job.chr", fixtures::chromStream());
    HostRun r = host({chrom, "--export-type", "6", "--to", dir.path() + "/out.pdf"});
    EXPECT_EQ(r.exitCode, 0);
    // PRINT_PATH is pasted into the literal, so the build must define it as a string literal. The
    // host logs the program's command line, and the check expects 8193 right after the path for
    // export type 6.
    EXPECT_TRUE(r.out.contains("started " PRINT_PATH " 8193 ")) << r.out.toStdString();

    // Covers usage errors: no arguments, export type 15, an export type without --to, the block
    // names mmf_CONFIG and nonsense, non-numeric flags and an unknown option. Each must exit with
    // 2, which the tests keep apart from 1 for a failed job.
    for (QStringList bad : {QStringList{}, QStringList{chrom, "--export-type", "15", "--to", "x"},
                            QStringList{chrom, "--export-type", "1"},
                            QStringList{chrom, "--block", "mmf_CONFIG=" + chrom},
                            QStringList{chrom, "--block", "nonsense=" + chrom},
                            QStringList{chrom, "--flags", "abc"}, QStringList{chrom, "--bogus"}}) {
        r = host(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
    }
    // The bad runs must not leave blocks behind either.
    EXPECT_TRUE(leftBehind().isEmpty());
}

TEST_F(PrintJob, NoiseJobWithAnExtraBlock) {
    const QString chrom = writeFile("job.chr", fixtures::chromStream());
    const QString noise = writeFile("noise.bin", fixtures::Bytes(1602, 0));
    const QString pdf = dir.path() + "/noise.pdf";
    // Flag word 8 with an extra mmf_NOISE block of 1602 zero bytes; the report is written through
    // --pdf.
    const HostRun r =
        host({chrom, "--flags", "8", "--block", "mmf_NOISE=" + noise, "--pdf", pdf});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("ready flag cleared: mmf_NOISE"));
    EXPECT_TRUE(r.out.contains("ready flag still set: mmf_CHROM"));
    // The noise report is printed; the chromatogram block is not this job's.
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << (r.out + r.err).toStdString();
    // Every PDF file starts with the bytes "%PDF-".
    EXPECT_TRUE(printed.read(5) == "%PDF-");
    // One more block than the 4 of the chromatogram job: the extra noise block is removed as well.
    EXPECT_TRUE(r.out.contains("removed 5 blocks"));
}
