// The print path run as users and administrators run it, under faults: a PDF file that cannot be
// written whole, a write-protected target, jobs that fail and must say so in the exit status,
// two accounts printing at once, a lock held by another job, signals to the host and to the
// print program, a program that hangs past its time limit, a host that was killed.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/named_mutex.h"
#include "platform/shared_memory.h"

namespace {

// Outcome of one host run. Standard output and error are kept apart so tests can check where a
// message went.
struct Ran {
    int exitCode = -1;  // -1: did not finish or crashed
    QString out, err;
};

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// A second account for the tests, made when missing (the tests run as root in CI).
std::optional<Account> peerAccount() {
    // Looks the account up, and creates it with useradd only when the effective uid is 0. Returns
    // nullopt when it is still missing afterwards.
    const char* name = "tiberlan-peer";
    if (!::getpwnam(name) && ::geteuid() == 0)
        QProcess::execute("useradd", {"--system", "--no-create-home", "--shell",
                                      "/usr/sbin/nologin", name});
    const passwd* pw = ::getpwnam(name);
    if (!pw) return std::nullopt;
    return Account{pw->pw_uid, pw->pw_gid};
}

// The process state is the field two characters after the last ')', since the command name in
// parentheses may itself hold spaces or ')'. For "123 (sleep) S …" the last ')' is at index 10, so
// index 12 gives 'S'. A zombie ('Z') or an unreadable stat file counts as not alive.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Takes the first "(pid N)" in the host's output; returns -1 when the host has printed none yet.
pid_t startedPid(const QString& out) {
    const auto m = QRegularExpression("\\(pid (\\d+)\\)").match(out);
    return m.hasMatch() ? static_cast<pid_t>(m.captured(1).toInt()) : -1;
}

// How the host is run: as which account, with which umask, print program and environment.
struct Options {
    // Empty means the host runs as the test's own account.
    std::optional<Account> as;
    mode_t umask = 022;
    QString program = PRINT_PATH;
    // Left empty, startHost uses environment(home) instead.
    QProcessEnvironment env;
    // How long host() waits for the host to finish before killing it and reporting -1.
    int timeoutMs = 120000;
};

class PrintFaults : public ::testing::Test {
  protected:
    // The shared folder is made world-accessible so the second account can reach its own home and
    // the scripts inside it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Reachable by the second account too.
        ::chmod(dir.path().toLocal8Bit().constData(), 0777);
        home = makeHome("me", ::geteuid(), ::getegid());
    }

    // Configuration, runtime and temporary folders of one account, English messages.
    QString makeHome(const QString& who, uid_t uid, gid_t gid) {
        const QString h = path(who);
        for (const char* sub : {"", "/config/Orvessa", "/runtime", "/tmp"}) {
            QDir().mkpath(h + sub);
            const QByteArray p = (h + sub).toLocal8Bit();
            if (::chown(p.constData(), uid, gid) != 0) ADD_FAILURE() << "chown " << p.constData();
            ::chmod(p.constData(), 0700);
        }
        QFile lang(h + "/config/Orvessa/TiberlanWin.ini");
        EXPECT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write("[General]\nLang=2\n");
        lang.close();
        const QByteArray lp = lang.fileName().toLocal8Bit();
        if (::chown(lp.constData(), uid, gid) != 0) ADD_FAILURE() << "chown " << lp.constData();
        return h;
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // Writes a bash script into the shared folder with owner rwx and other r-x, so a job run as
    // the second account can still execute it.
    QString script(const QString& name, const QString& body) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/bash\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadOther | QFileDevice::ExeOther);
        return f.fileName();
    }

    // Puts configuration, runtime, temporary files and HOME under `h`. It drops the display
    // variables so the host finds no display, and drops the TIBERLAN variables so the outer
    // environment cannot change a run.
    QProcessEnvironment environment(const QString& h) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", h + "/config");
        env.insert("XDG_CONFIG_DIRS", h + "/none");
        env.insert("XDG_RUNTIME_DIR", h + "/runtime");
        env.insert("TMPDIR", h + "/tmp");
        env.insert("HOME", h);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        env.remove("TIBERLAN_EXPORT_OVERWRITE");
        return env;
    }

    // The modifier runs in the child between fork and exec, so it changes only the host, never the
    // test process. The groups are cleared and the gid set before setuid, because once the uid
    // changes the right to change them is gone. Any failure exits with 126 instead of running the
    // host under the wrong account.
    void startHost(QProcess& p, QStringList args, const Options& o) {
        p.setProcessEnvironment(o.env.isEmpty() ? environment(home) : o.env);
        p.setWorkingDirectory(dir.path());
        const std::optional<Account> as = o.as;
        const mode_t mask = o.umask;
        p.setChildProcessModifier([as, mask] {
            ::umask(mask);
            if (as) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 ||
                    ::setuid(as->uid) != 0)
                    ::_exit(126);
            }
        });
        // The host's argument order is "print", then the caller's arguments, then "--program" with
        // the print program.
        args.prepend("print");
        args << "--program" << o.program;
        p.start(HOST_PATH, args);
    }

    // A host that does not start within 20 s or finish within timeoutMs is killed, and whatever
    // output it gave is kept. A crash also yields exit code -1, so a signal death never passes as
    // a status.
    Ran host(const QStringList& args, const Options& o = Options()) {
        QProcess p;
        startHost(p, args, o);
        if (!p.waitForStarted(20000) || !p.waitForFinished(o.timeoutMs)) {
            p.kill();
            p.waitForFinished(5000);
            return {-1, QString::fromUtf8(p.readAllStandardOutput()),
                    QString::fromUtf8(p.readAllStandardError())};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A job under `handle` whose print program hangs; returns the program's pid (-1 when it did
    // not start), with the host's output so far in `out`.
    pid_t startHanging(QProcess& p, std::uint32_t handle, QString& out) {
        Options o;
        o.program = script("hangs", "exec sleep 60");
        startHost(p, {"--job", "noise", "--handle", QString::number(handle)}, o);
        if (!p.waitForStarted(20000)) return -1;
        for (int i = 0; i < 300 && !out.contains("(pid "); ++i) {
            p.waitForReadyRead(100);
            out += QString::fromUtf8(p.readAllStandardOutput());
        }
        return startedPid(out);
    }

    // Returns an empty array for a missing file, so a comparison against expected content fails
    // instead of erroring.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The fixed "yesterday" content that the fault tests check is still there after a failed job.
    void writeOld(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("%PDF-1.4 the report of yesterday\n");
    }

    // Files beside a target that a job left: hidden temporaries.
    QStringList leftBeside(const QString& folder) const {
        return QDir(folder).entryList(QStringList{".*.pdf.*"}, QDir::Files | QDir::Hidden);
    }

    // Blocks, claims and sockets of one window handle still there.
    static QStringList leftOf(std::uint32_t handle, const QString& runtime) {
        QStringList left;
        const QString digits = QString::number(handle);
        for (const QString& n : QDir("/dev/shm").entryList(QDir::Files))
            if (n.endsWith(digits)) left << n;
        if (QFile::exists(runtime + "/tiberlan-wnd-" + digits + ".sock")) left << "socket";
        return left;
    }

    QTemporaryDir dir;
    QString home;
};

// For pid 12345, the first call gives 2000000000 + 12345 × 100 + 1 = 2001234501. The largest value
// stays far below the uint32 limit. Processes whose pid % 100000 differs get disjoint handles
// while fewer than 100 are taken.
std::uint32_t freshHandle() {
    static std::uint32_t n = 0;
    return 2000000000u + static_cast<std::uint32_t>(::getpid() % 100000) * 100 + ++n;
}

}  // namespace

TEST_F(PrintFaults, APdfThatCannotBeWrittenWholeLeavesTheOldOneAndFails) {
    const QString pdf = path("report.pdf");
    writeOld(pdf);
    // Writes fail past 16 KB in the print program alone, as on a disk that is full.
    Options o;
    // In bash, `ulimit -f 16` caps files at 16 × 1024 bytes. Because the limit is set inside the
    // wrapper and exec keeps the same process, only the print program is held to it, not the host.
    o.program = script("limited", QString("ulimit -f 16\nexec \"%1\" \"$@\"").arg(PRINT_PATH));
    const Ran r = host({"--job", "noise", "--pdf", pdf}, o);
    EXPECT_EQ(r.exitCode, 1) << (r.out + r.err).toStdString();
    EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("program exited with status 1")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("pdf: nothing was written")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("pdf: wrote"));
    EXPECT_TRUE(r.err.contains("report.pdf")) << r.err.toStdString();
    EXPECT_EQ(read(pdf), "%PDF-1.4 the report of yesterday\n");
    // No hidden temporary may remain beside the target after the failed write.
    EXPECT_TRUE(leftBeside(dir.path()).isEmpty()) << leftBeside(dir.path()).join(' ').toStdString();
}

TEST_F(PrintFaults, OldPdfStaysWhenTheJobIsRefusedOrTheTargetIsWriteProtected) {
    struct Case {
        const char* name;
        QStringList extra;
        mode_t mode;
        const char* reason;
    };
    // The refused job fails before any page is made; the 0444 case keeps the file's permission
    // bits, which are checked after the run.
    const Case cases[] = {
        // A chromatogram job whose blocks are not there: refused before any page.
        {"refused job", {"--flags", "1"}, 0644, "no adjustments"},
        {"write-protected", {}, 0444, "write-protected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode in octal names the file, giving "old-644.pdf" and "old-444.pdf".
        const QString pdf = path(QString("old-%1.pdf").arg(c.mode, 0, 8));
        writeOld(pdf);
        ASSERT_EQ(::chmod(pdf.toLocal8Bit().constData(), c.mode), 0);
        const Ran r = host(QStringList{"--job", "noise", "--pdf", pdf} + c.extra);
        EXPECT_EQ(r.exitCode, 1) << (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_EQ(read(pdf), "%PDF-1.4 the report of yesterday\n");
        struct stat st {};
        ASSERT_EQ(::stat(pdf.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_TRUE(leftBeside(dir.path()).isEmpty());
    }
}

TEST_F(PrintFaults, PrintedPdfFilesGetTheUsersUmaskLikeExports) {
    // The expected modes are 0666 & ~022 = 0644 and 0666 & ~027 = 0640; the files are named
    // "new-22.pdf" and "new-27.pdf".
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        SCOPED_TRACE(mask);
        const QString pdf = path(QString("new-%1.pdf").arg(mask, 0, 8));
        Options o;
        o.umask = mask;
        const Ran r = host({"--job", "noise", "--pdf", pdf}, o);
        ASSERT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("pdf: wrote")) << r.out.toStdString();
        EXPECT_TRUE(read(pdf).startsWith("%PDF"));
        struct stat st {};
        ASSERT_EQ(::stat(pdf.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(PrintFaults, ExitStatusAndReasonOfEveryKindOfEnd) {
    const QString garbage = path("garbage.chr");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    const QString big = path("big.bin");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8 << 20 is 8 MiB of zeros, used as a block far larger than its record.
        f.write(QByteArray(8 << 20, '\0'));
    }
    // A chromatogram cut short in its result tables: what is there prints, with a warning.
    const QString whole = path("whole.chr"), cut = path("cut.chr");
    {
        // The synth subcommand makes a whole chromatogram. The copy loses its last 4000 bytes, and
        // the size check guarantees more than 4000 bytes still remain.
        QProcess synth;
        synth.setProcessEnvironment(environment(home));
        synth.start(HOST_PATH, {"synth", "--job", "chrom", "--out", whole});
        ASSERT_TRUE(synth.waitForFinished(120000));
        ASSERT_EQ(synth.exitCode(), 0);
        QByteArray bytes = read(whole);
        ASSERT_GT(bytes.size(), 8000);
        bytes.chop(4000);
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString empty = path("empty.chr");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Files named in a script the print settings' code page cannot hold, and blocks of the
    // variable-size kinds with megabytes of someone's other data after their content.
    const QString method = path("café.met"), grad = path("grad.bin");
    // "café.met" and the later "报告.chr" carry characters that the code-page rows below expect to
    // be refused.
    for (const auto& [kind, out] : {std::pair{"method", method}, std::pair{"grad", grad}}) {
        QProcess synth;
        synth.setProcessEnvironment(environment(home));
        synth.start(HOST_PATH, {"synth", "--job", kind, "--out", out});
        ASSERT_TRUE(synth.waitForFinished(120000));
        ASSERT_EQ(synth.exitCode(), 0);
    }
    ASSERT_TRUE(QFile::copy(whole, path("报告.chr")));
    const QString wholeAndMore = path("whole-and-more.chr"), gradAndMore = path("grad-and-more.bin");
    // Appends 8 MiB after each file's own content, for the rows about other data after a block.
    for (const auto& [from, to] : {std::pair{whole, wholeAndMore}, std::pair{grad, gradAndMore}}) {
        QFile f(to);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(read(from) + QByteArray(8 << 20, '\x5a'));
    }
    // The expected result of one host run. `usage` is checked both ways, so the usage text must
    // appear exactly when asked for.
    struct Row {
        const char* name;
        QStringList args;
        QString program;
        int status;
        const char* says;     // in stdout or stderr
        bool usage;           // the usage text is shown
        bool noBlock = false; // refused before any block is made
    };
    // Exit status 0 covers success, including runs with warnings; 1 covers a job that failed; 2
    // covers a bad option or a name the code page cannot hold.
    const Row rows[] = {
        {"printed into a PDF", {"--job", "noise", "--pdf", path("ok.pdf")}, PRINT_PATH, 0,
         "pdf: wrote", false},
        {"missing file", {path("missing.chr")}, PRINT_PATH, 1, "No such file or directory",
         false},
        {"unknown option", {"--no-such-option"}, PRINT_PATH, 2, "unknown option", true},
        {"no data for the job", {"--job", "noise", "--flags", "4"}, PRINT_PATH, 1,
         "no data for a press of statistics", false},
        {"preview without a display", {"--job", "noise", "--preview"}, PRINT_PATH, 1,
         "cannot be previewed without a display", false},
        {"program cannot start", {"--job", "noise", "--pdf", path("x.pdf")},
         path("no-such-program"), 1, "No such file or directory", false},
        {"garbage chromatogram", {garbage, "--pdf", path("g.pdf")}, PRINT_PATH, 1,
         "not a chromatogram stream", false, true},
        {"empty chromatogram", {empty, "--pdf", path("e.pdf")}, PRINT_PATH, 1, "empty", false, true},
        {"truncated chromatogram", {cut, "--pdf", path("cut.pdf")}, PRINT_PATH, 0,
         "warning: the chromatogram is not whole", false},
        {"block far larger than its record",
         {"--job", "noise", "--block", "mmf_NOISE=" + big, "--pdf", path("big.pdf")}, PRINT_PATH,
         0, "only the record is sent", false},
        {"export path the code page cannot hold",
         {"--job", "chrom", "--export-type", "6", "--to", path("café.pdf")}, PRINT_PATH, 2,
         "cannot hold", false},
        {"chromatogram name the code page cannot hold", {path("报告.chr"), "--pdf", path("n.pdf")},
         PRINT_PATH, 2, "the file name 报告.chr has characters the code page", false, true},
        {"method name the code page cannot hold",
         {"--job", "method", method, "--pdf", path("m.pdf")}, PRINT_PATH, 2,
         "the file name café.met has characters the code page", false, true},
        {"chromatogram with other data after it", {wholeAndMore, "--pdf", path("more.pdf")},
         PRINT_PATH, 0, "warning: block mmf_CHROM has", false},
        {"calibration block with other data after it",
         {"--job", "grad", "--block", "mmf_GRAD=" + gradAndMore, "--pdf", path("grad.pdf")},
         PRINT_PATH, 0, "only the content is sent", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Options o;
        o.program = row.program;
        const Ran r = host(row.args, o);
        EXPECT_EQ(r.exitCode, row.status) << (r.out + r.err).toStdString();
        EXPECT_TRUE((r.out + r.err).contains(row.says)) << (r.out + r.err).toStdString();
        EXPECT_EQ(r.err.contains("usage:"), row.usage) << r.err.toStdString();
        // Rows refused while reading their input must not have reported any "block mmf_" line.
        if (row.noBlock) {
            EXPECT_FALSE(r.out.contains("block mmf_")) << r.out.toStdString();
        }
    }
}

// A symbolic link at an export's target is replaced by the job's own file; the file it points
// to stays as it was.
TEST_F(PrintFaults, ExportsReplaceASymlinkAtTheTargetNeverWriteThroughIt) {
    struct Case {
        const char* name;
        QStringList args;
        const char* link;
    };
    // One case for each export type, 6, 4, 7 and 13, each with its own link name.
    const Case cases[] = {
        {"chromatogram PDF", {"--job", "chrom", "--export-type", "6"}, "c.pdf"},
        {"chromatogram BMP pages", {"--job", "chrom", "--export-type", "4"}, "c.bmp"},
        {"statistics workbook", {"--job", "statist", "--export-type", "7"}, "s.xlsx"},
        {"values", {"--job", "chrom", "--export-type", "13"}, "v.csv"},
    };
    const QByteArray mine = "the user's own file\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QString("mine-") + c.link);
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mine);
        }
        const QString link = path(c.link);
        // The link at the export name points to the user's file. Afterwards lstat must show a
        // regular file at the link's path, with the 0644 that the default umask 022 gives.
        ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
        const Ran r = host(c.args + QStringList{"--to", link, "--overwrite"});
        EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
        EXPECT_TRUE(r.out.contains("export: wrote " + link)) << r.out.toStdString();
        EXPECT_EQ(read(target), mine);
        struct stat st {};
        ASSERT_EQ(::lstat(link.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
}

// Page exports through the host: every page file written is reported, under the type's
// extension; an existing page file is replaced only with --overwrite, and pages of an earlier,
// longer export of the name are named.
TEST_F(PrintFaults, PageExportsReportTheirFilesAndObeyOverwrite) {
    int pages = 0;
    // Page 1 keeps the plain name and later pages get a suffix: 1 → "p.jpg", 2 → "p_2.jpg".
    auto page = [&](int n) { return path(n == 1 ? "p.jpg" : QString("p_%1.jpg").arg(n)); };
    QByteArray second;  // page 2 as the first export wrote it
    struct Step {
        const char* name;
        QStringList args;
        std::function<void()> before;
        int status;
        QStringList says;
        std::function<void()> after;
    };
    // The steps run in order and each relies on the files the earlier ones left. The first step's
    // `after` sets `pages` and `second`, which later steps use.
    const Step steps[] = {
        {"a JPEG export under a PNG name", {"--export-type", "5", "--to", path("p.png")}, [] {}, 0,
         {"export: wrote " + page(1), "export: wrote " + page(2)},
         [&] {
             EXPECT_FALSE(QFile::exists(path("p.png")));
             EXPECT_FALSE(QFile::exists(path("p.png.jpg")));
             while (QFile::exists(page(pages + 1))) ++pages;
             second = read(page(2));
             EXPECT_TRUE(second.startsWith("\xff\xd8"));
         }},
        {"a later page there, no --overwrite", {"--export-type", "5", "--to", path("p.jpg")},
         [&] { QFile::remove(page(1)); }, 1,
         {page(2) + " exists and was kept", "export: nothing was written to " + page(1)},
         [&] {
             EXPECT_FALSE(QFile::exists(page(1)));
             EXPECT_EQ(read(page(2)), second);
         }},
        {"the first page there, no --overwrite", {"--export-type", "5", "--to", path("p.jpg")},
         [&] {
             QFile f(page(1));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("page 1 of yesterday");
         },
         1, {"export: " + page(1) + " was kept as it was (--overwrite replaces it)"},
         [&] { EXPECT_EQ(read(page(1)), "page 1 of yesterday"); }},
        {"--overwrite, with a page of a longer export beyond",
         {"--export-type", "5", "--to", path("p.jpg"), "--overwrite"},
         [&] {
             QFile f(page(pages + 1));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("old");
         },
         0, {"export: wrote " + page(1), "earlier, longer export"},
         [&] {
             EXPECT_TRUE(read(page(1)).startsWith("\xff\xd8"));
             EXPECT_EQ(read(page(pages + 1)), "old");
         }},
        {"BMP pages of a name without extension", {"--export-type", "4", "--to", path("b")},
         [] {}, 0, {"export: wrote " + path("b.bmp"), "export: wrote " + path("b_2.bmp")},
         [&] { EXPECT_TRUE(read(path("b_2.bmp")).startsWith("BM")); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        const Ran r = host(QStringList{"--job", "chrom"} + step.args);
        EXPECT_EQ(r.exitCode, step.status) << (r.out + r.err).toStdString();
        for (const QString& line : step.says)
            EXPECT_TRUE((r.out + r.err).contains(line)) << line.toStdString() << "\n"
                                                         << (r.out + r.err).toStdString();
        step.after();
        // A step that succeeds must not also report that nothing was written.
        if (step.status == 0) {
            EXPECT_FALSE(r.out.contains("nothing was written")) << r.out.toStdString();
        }
    }
    EXPECT_GE(pages, 2);
    // The warning names the later page of the longer export as the host sees it.
    EXPECT_TRUE(QFile::exists(page(pages + 1)));
}

// This test's account holds its own print lock during the whole run. The second account's job must
// still finish and leave a PDF owned by that account's uid.
TEST_F(PrintFaults, ASecondAccountPrintsWhileTheFirstHoldsItsLock) {
    const std::optional<Account> peer = peerAccount();
    if (!peer) GTEST_SKIP() << "no second account and no right to make one";
    if (peer->uid == ::geteuid()) GTEST_SKIP() << "already running as the second account";
    // This account holds its print lock for the whole job of the other.
    tiberlan::platform::NamedMutex mine;
    ASSERT_TRUE(mine.lock(std::chrono::milliseconds(5000))) << mine.error();
    // The peer's home sits in the shared folder; its PDF is written there, under the peer's
    // ownership.
    const QString peerHome = makeHome("peer", peer->uid, peer->gid);
    Options o;
    o.as = peer;
    o.env = environment(peerHome);
    const QString pdf = peerHome + "/peer.pdf";
    const Ran r = host({"--job", "noise", "--pdf", pdf}, o);
    EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    EXPECT_TRUE(r.out.contains("end message 1127 received")) << r.out.toStdString();
    EXPECT_TRUE(read(pdf).startsWith("%PDF"));
    struct stat st {};
    ASSERT_EQ(::stat(pdf.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, peer->uid);
}

TEST_F(PrintFaults, AJobWaitsForALockHeldByAnotherAndSaysSo) {
    tiberlan::platform::NamedMutex other;
    ASSERT_TRUE(other.lock(std::chrono::milliseconds(5000))) << other.error();
    // The other job lets go after three seconds.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        other.unlock();
    });
    const Ran r = host({"--job", "noise", "--pdf", path("waited.pdf")});
    // Joined only after the host has returned, so the host ran while the lock was still held.
    release.join();
    EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    EXPECT_TRUE((r.out + r.err).contains("wait")) << (r.out + r.err).toStdString();
    EXPECT_TRUE(read(path("waited.pdf")).startsWith("%PDF"));
}

TEST_F(PrintFaults, InterruptedHostEndsTheProgramAndRemovesBlocksAndSocket) {
    // The expected exit code is 128 plus the signal: 143 for SIGTERM and 130 for SIGINT.
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::uint32_t handle = freshHandle();
        QProcess p;
        QString out;
        const pid_t program = startHanging(p, handle, out);
        ASSERT_GT(program, 0) << out.toStdString();
        // The blocks and socket must exist before the signal, so the later empty check proves they
        // were removed.
        EXPECT_FALSE(leftOf(handle, home + "/runtime").isEmpty());
        // The signal goes to the host only; ending the print program is the host's job.
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(20000));
        out += QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 128 + sig) << out.toStdString();
        EXPECT_FALSE(alive(program));
        EXPECT_TRUE(leftOf(handle, home + "/runtime").isEmpty())
            << leftOf(handle, home + "/runtime").join(' ').toStdString();
    }
}

TEST_F(PrintFaults, AfterAKilledHostTheNextJobReclaimsItsBlocksAndSocket) {
    const std::uint32_t killed = freshHandle();
    QProcess p;
    QString out;
    const pid_t program = startHanging(p, killed, out);
    ASSERT_GT(program, 0) << out.toStdString();
    // After SIGKILL the host's cleanup never runs, so its blocks and socket are left for the next
    // job to find.
    p.kill();  // SIGKILL: nothing of the host runs
    ASSERT_TRUE(p.waitForFinished(20000));
    ::kill(program, SIGKILL);
    ASSERT_FALSE(leftOf(killed, home + "/runtime").isEmpty());

    const Ran r = host({"--job", "noise", "--pdf", path("next.pdf")});
    EXPECT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    // (Any job of this account reclaims them; another test's job may have come first.)
    EXPECT_TRUE(leftOf(killed, home + "/runtime").isEmpty())
        << leftOf(killed, home + "/runtime").join(' ').toStdString();
}

TEST_F(PrintFaults, TheTimeLimitEndsAStoppedProgram) {
    const std::uint32_t handle = freshHandle();
    Options o;
    // The script stops itself with SIGSTOP (`$$` is its own pid), so it can only end if something
    // kills it.
    o.program = script("stops", "kill -STOP $$");
    // The host's own limit is 2 s; 30 s here only bounds a host that fails to end the job.
    o.timeoutMs = 30000;  // far past the limit: the host must not wait on
    const Ran r = host({"--job", "noise", "--timeout", "2", "--handle", QString::number(handle)}, o);
    EXPECT_EQ(r.exitCode, 1) << (r.out + r.err).toStdString();
    EXPECT_TRUE(r.out.contains("program still running; stopped")) << r.out.toStdString();
    EXPECT_TRUE(leftOf(handle, home + "/runtime").isEmpty())
        << leftOf(handle, home + "/runtime").join(' ').toStdString();
}

TEST_F(PrintFaults, StoppedProgramEndsItsChildrenRemovesItsFilesAndTellsTheHost) {
    // A spreadsheet application that hangs in the conversion of export type 2.
    QDir().mkpath(path("bin"));
    const QString pids = path("soffice.pids");
    // The fake office program records its own pid and its parent's, and the parent is taken as the
    // print program. With exec, the recorded pid stays that of the sleep.
    script("bin/soffice", QString("echo \"$$ $PPID\" > \"%1\"\nexec sleep 60").arg(pids));
    QProcessEnvironment env = environment(home);
    // Put first on PATH so the export finds this script before any real office program.
    env.insert("PATH", path("bin") + ":" + env.value("PATH"));
    Options o;
    o.env = env;
    QProcess p;
    startHost(p, {"--job", "chrom", "--export-type", "2", "--to", path("sheet.xls")}, o);
    ASSERT_TRUE(p.waitForStarted(20000));
    QByteArray line;
    for (int i = 0; i < 600 && line.isEmpty(); ++i) {
        // Used as a 100 ms pause that also returns early if the host ends, for up to 600 rounds,
        // or 60 s.
        p.waitForFinished(100);
        line = read(pids).trimmed();
    }
    const QList<QByteArray> two = line.split(' ');
    ASSERT_EQ(two.size(), 2) << line.toStdString() << p.readAllStandardError().toStdString();
    const pid_t office = two[0].toInt(), program = two[1].toInt();
    // Only the print program is sent SIGTERM. The checks that follow need the office child ended,
    // the temporary folder empty and no sheet.xls written.
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("end message 1127 received")) << out.toStdString();
    EXPECT_TRUE(out.contains("program killed by signal 15")) << out.toStdString();
    // Allows up to 100 × 20 ms, or 2 s, for the office process to go away.
    for (int i = 0; i < 100 && alive(office); ++i) QThread::msleep(20);
    EXPECT_FALSE(alive(office));
    EXPECT_TRUE(QDir(home + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(home + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(path("sheet.xls")));
}
