// The ways out of a print job: a stop signal, a crash or an unhandled failure still post the end
// message, remove the job's temporary files and folder and end the programs the job started.
// Each case runs in a child process of its own, since it ends that process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/end_message.h"
#include "platform/job_guard.h"
#include "records/replacing_file.h"
#include "platform/shared_memory.h"

using namespace tiberlan::platform;
using tiberlan::records::ReplacingFile;
using namespace std::chrono_literals;

namespace {

std::uint32_t freshHandle() {
    static std::uint32_t n = 0;
    return 3000000000u + static_cast<std::uint32_t>(::getpid()) * 16 + ++n;
}

// A process that is there and not a zombie.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

struct GuardedChild {
    pid_t pid = -1;
    pid_t grandchild = -1;
    std::string temporaryFile, jobFolder;
};

// Starts a child that guards a job for `handle`: it registers a temporary file, starts a program
// of its own (sleep) and then does `then` (or waits to be stopped).
GuardedChild startGuardedChild(std::uint32_t handle, const QString& dir, void (*then)()) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    GuardedChild c;
    c.temporaryFile = (dir + "/.report.pdf.abc123").toStdString();
    c.pid = ::fork();
    if (c.pid == 0) {
        ::close(ready[0]);
        beginJobGuard(handle);
        std::ofstream(c.temporaryFile) << "partial";
        registerTemporaryFile(c.temporaryFile);
        const pid_t sleeper = ::fork();
        if (sleeper == 0) {
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        const std::string msg = std::to_string(sleeper) + " " + folder + "\n";
        (void)!::write(ready[1], msg.data(), msg.size());
        if (then) then();
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char buf[512] = {};
    std::size_t got = 0;
    while (got < sizeof buf - 1) {
        const ssize_t r = ::read(ready[0], buf + got, sizeof buf - 1 - got);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
        if (buf[got - 1] == '\n') break;
    }
    ::close(ready[0]);
    const std::string line(buf, got);
    const auto blank = line.find(' ');
    if (blank != std::string::npos) {
        c.grandchild = static_cast<pid_t>(std::atoi(line.c_str()));
        c.jobFolder = line.substr(blank + 1, line.size() - blank - 2);
    }
    return c;
}

class JobGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        qputenv("TMPDIR", dir.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("TMPDIR");
    }
    QTemporaryDir dir;
};

// A failure that escapes where none may: the library throws, the noexcept frame terminates.
void throwThroughNoexcept() noexcept {
    const std::vector<int> none;
    std::printf("%d\n", none.at(static_cast<std::size_t>(::getpid())));
}

}  // namespace

TEST_F(JobGuard, StopSignalsEndTheJobCleanlyAndTellTheWorkstation) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const std::uint32_t handle = freshHandle();
        WindowMessageQueue window(handle);
        ASSERT_TRUE(window.valid()) << window.error();
        const GuardedChild c = startGuardedChild(handle, dir.path(), nullptr);
        ASSERT_GT(c.pid, 0);
        ASSERT_GT(c.grandchild, 0);
        ASSERT_FALSE(c.jobFolder.empty());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(c.jobFolder)));
        EXPECT_TRUE(alive(c.grandchild));

        ASSERT_EQ(::kill(c.pid, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(c.pid, &status, 0), c.pid);
        // It ends as a stopped program does, with the signal's status ...
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        // ... after the end message, with nothing of the job left.
        const auto m = window.wait(2000ms);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->msg, kEndMessage);
        EXPECT_FALSE(window.wait(50ms).has_value());  // once
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.temporaryFile)));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.jobFolder)));
        for (int i = 0; i < 100 && alive(c.grandchild); ++i) std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(alive(c.grandchild));
    }
}

TEST_F(JobGuard, CrashesAndUnhandledFailuresStillPostTheEndMessage) {
    struct Way {
        const char* name;
        void (*act)();
    };
    const Way ways[] = {
        {"exception through noexcept", [] { throwThroughNoexcept(); }},
        {"abort", [] { std::abort(); }},
        {"segmentation fault", [] { ::raise(SIGSEGV); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::uint32_t handle = freshHandle();
        WindowMessageQueue window(handle);
        ASSERT_TRUE(window.valid()) << window.error();
        const GuardedChild c = startGuardedChild(handle, dir.path(), way.act);
        ASSERT_GT(c.pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(c.pid, &status, 0), c.pid);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto m = window.wait(2000ms);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->msg, kEndMessage);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.temporaryFile)));
        if (c.grandchild > 0) ::kill(c.grandchild, SIGKILL);
    }
}

TEST(ReplacingFileTest, WholeOrNothingWithTheUsersModeAndNeverThroughALink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string target = (dir.path() + "/report.pdf").toStdString();
    auto writeTemp = [](const ReplacingFile& f, const char* text) {
        std::ofstream(f.temporaryPath(), std::ios::trunc) << text;
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string why;
    // A new file: 0666 less the umask.
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        const mode_t old = ::umask(mask);
        ::unlink(target.c_str());
        ReplacingFile f(target);
        ASSERT_TRUE(f.open(&why)) << why;
        writeTemp(f, "one");
        ASSERT_TRUE(f.commit(&why)) << why;
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
    // Not committed: the old file stays and nothing is left beside it.
    {
        ReplacingFile f(target);
        ASSERT_TRUE(f.open(&why)) << why;
        writeTemp(f, "cut off");
    }
    EXPECT_EQ(read(target), "one");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A write-protected file is kept, also for an administrator.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    {
        ReplacingFile f(target);
        EXPECT_FALSE(f.open(&why));
        EXPECT_NE(why.find("write-protected"), std::string::npos) << why;
    }
    EXPECT_EQ(read(target), "one");
    // A link at the target is replaced itself; the file it pointed to is untouched.
    const std::string other = (dir.path() + "/other.pdf").toStdString();
    std::ofstream(other) << "theirs";
    const std::string link = (dir.path() + "/link.pdf").toStdString();
    ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
    {
        ReplacingFile f(link);
        ASSERT_TRUE(f.open(&why)) << why;
        writeTemp(f, "ours");
        ASSERT_TRUE(f.commit(&why)) << why;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read(link), "ours");
    EXPECT_EQ(read(other), "theirs");
}

TEST(HandleClaimTest, ABlocksMakerThatDiedIsReclaimedALiveOneIsNot) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const std::uint32_t dead = freshHandle(), live = freshHandle();
    const std::string deadBlock = "TiberlanTestReclaim" + std::to_string(dead);
    const std::string liveBlock = "TiberlanTestReclaim" + std::to_string(live);
    // A maker that is killed: its claim and block stay behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HandleClaim c = HandleClaim::take(dead);
        SharedBlock b = SharedBlock::create("TiberlanTestReclaim" + std::to_string(dead), 8);
        WindowMessageQueue window(dead);
        if (!c.valid() || !b.valid() || !window.valid()) ::_exit(1);
        c.setWindowSocket(windowSocketPath(dead));
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(SharedBlock::exists(deadBlock));
    const QString deadSocket = QString::fromStdString(windowSocketPath(dead));
    ASSERT_TRUE(QFile::exists(deadSocket));
    // Whoever reclaims it, from whatever runtime folder, finds the socket the claim recorded.
    qputenv("XDG_RUNTIME_DIR", "/nonexistent");
    // A live maker (this process).
    HandleClaim mine = HandleClaim::take(live);
    ASSERT_TRUE(mine.valid());
    ASSERT_TRUE(SharedBlock::create(liveBlock, 8).valid());
    std::string why;
    EXPECT_FALSE(HandleClaim::take(live, &why).valid());
    EXPECT_NE(why.find("another running job"), std::string::npos) << why;

    std::vector<std::uint32_t> removed;
    reclaimAbandonedHandles([&](std::uint32_t h) {
        removed.push_back(h);
        SharedBlock::remove("TiberlanTestReclaim" + std::to_string(h));
    });
    EXPECT_NE(std::find(removed.begin(), removed.end(), dead), removed.end());
    EXPECT_EQ(std::find(removed.begin(), removed.end(), live), removed.end());
    EXPECT_FALSE(SharedBlock::exists(deadBlock));
    EXPECT_FALSE(QFile::exists(deadSocket));
    EXPECT_TRUE(SharedBlock::exists(liveBlock));
    SharedBlock::remove(liveBlock);
    qunsetenv("XDG_RUNTIME_DIR");
}
