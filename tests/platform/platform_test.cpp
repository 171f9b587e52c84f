// The Linux stand-ins: named lock, shared blocks, end message, registry files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/code_pages.h"
#include "platform/end_message.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "platform/runtime_dir.h"
#include "platform/shared_memory.h"
#include "records/text.h"

using namespace tiberlan::platform;
using namespace std::chrono_literals;

namespace {

// A lock name of its own per test process, so parallel test runs do not contend.
std::string lockName(const char* what) {
    // For the name "killed" in a process with id 4242 this gives "TiberlanTestLock_killed_4242".
    return std::string("TiberlanTestLock_") + what + "_" + std::to_string(::getpid());
}

// The lock tests give it the lock's name, so any shared block of that name is removed when the
// test scope ends, even when a failed ASSERT returns early.
struct ShmCleanup {
    std::string name;
    ~ShmCleanup() { SharedBlock::remove(name); }
};

}  // namespace

// The child takes the lock and leaves through _exit without unlocking. The parent then opens the
// same name and must get the lock, not wait forever.
TEST(NamedMutex, HolderKilledWhileHoldingDoesNotBlockTheNext) {
    const std::string name = lockName("killed");
    ShmCleanup cleanup{name};
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex m(name);
        // A single byte tells the parent whether lock() succeeded, so one read of one byte is the
        // whole answer.
        const char ok = m.lock() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::_exit(0);  // dies holding the lock, no unlock
    }
    char ok = 0;
    // This blocks until the child has written, so the lock is known to be held before the parent
    // goes on.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    int status = 0;
    ::waitpid(child, &status, 0);
    NamedMutex next(name);
    EXPECT_TRUE(next.lock());
    EXPECT_TRUE(next.held());
}

// Two pipes are used. "ready" says the child holds the lock, and "release" tells it to unlock,
// which keeps the holder alive for exactly as long as the parent needs.
TEST(NamedMutex, LiveHolderMakesTheWaitFailAndReleaseLetsItIn) {
    const std::string name = lockName("live");
    ShmCleanup cleanup{name};
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex m(name);
        const char ok = m.lock() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release[0], &c, 1);
        m.unlock();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    NamedMutex other(name);
    // A 20 ms timed wait fails while the child holds the lock, and a failed wait leaves held()
    // false.
    EXPECT_FALSE(other.lock(20ms));
    EXPECT_FALSE(other.held());
    (void)!::write(release[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(other.lock(20ms));
}

// The block is created with 4 bytes and read through a second handle. It is then created again
// under the same name to check its mode and size.
TEST(SharedBlock, CreatedOwnerOnlyAndReadsCappedAtTheRealSize) {
    const std::string name = "TiberlanTestBlock" + std::to_string(::getpid());
    ShmCleanup cleanup{name};
    SharedBlock w = SharedBlock::create(name, 4);
    ASSERT_TRUE(w.valid());
    ASSERT_TRUE(w.write("abcd", 4));
    struct stat st {};
    // shmObjectName carries the leading slash. With euid 1000 and name "TiberlanTestBlock77" the
    // path is "/dev/shm/u1000.TiberlanTestBlock77".
    const std::string object = "/dev/shm" + shmObjectName(name);
    // The object carries the user id: another account's job of the same name never meets it.
    EXPECT_EQ(object, "/dev/shm/u" + std::to_string(::geteuid()) + "." + name);
    ASSERT_EQ(::stat(object.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedBlock r = SharedBlock::open(name);
    ASSERT_TRUE(r.valid());
    char buf[16] = {};
    // The read is capped at the block's real size: 1000 asked, 4 returned. A negative length
    // returns -1.
    EXPECT_EQ(r.read(buf, 1000), 4);  // asked for more than there is
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(r.read(buf, -1), -1);

    // A reused name keeps owner-only access even when someone loosened it.
    ASSERT_EQ(::chmod(object.c_str(), 0666), 0);
    // Creating over an existing name at size 2 resets the mode to 0600 even after the chmod to
    // 0666. The reader opened earlier then reports size 2.
    SharedBlock again = SharedBlock::create(name, 2);
    ASSERT_TRUE(again.valid());
    ASSERT_EQ(::stat(object.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(r.size(), 2);

    // remove reports success. After it, open gives an invalid block and exists reports false.
    EXPECT_TRUE(SharedBlock::remove(name));
    EXPECT_FALSE(SharedBlock::open(name).valid());
    EXPECT_FALSE(SharedBlock::exists(name));
}

TEST(EndMessage, OneDatagramOfThreeLittleEndianWords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const std::uint32_t handle = 264830;
    // The socket path is the runtime folder plus "/tiberlan-wnd-", the handle and ".sock".
    EXPECT_EQ(windowSocketPath(handle), dir.path().toStdString() + "/tiberlan-wnd-264830.sock");
    // Nobody listening: nothing blocks and the caller goes on.
    EXPECT_FALSE(postEndMessage(handle));
    {
        WindowMessageQueue window(handle);
        ASSERT_TRUE(window.valid()) << window.error();
        struct stat st {};
        ASSERT_EQ(::stat(windowSocketPath(handle).c_str(), &st), 0);
        // Masking with 0077 checks that group and others have no permission bits on the socket.
        EXPECT_EQ(st.st_mode & 0077, 0u);
        EXPECT_TRUE(postEndMessage(handle));
        auto m = window.wait(1000ms);
        ASSERT_TRUE(m.has_value());
        // The one datagram carries msg 1127 with wParam and lParam both 0. The empty 10 ms wait
        // after it shows that nothing else was sent.
        EXPECT_EQ(m->msg, 1127u);
        EXPECT_EQ(m->wParam, 0u);
        EXPECT_EQ(m->lParam, 0u);
        EXPECT_FALSE(window.wait(10ms).has_value());
        // A second window of the same handle while the first lives: refused.
        WindowMessageQueue twin(handle);
        EXPECT_FALSE(twin.valid());
    }
    // Destroying the window at the end of the scope removes its socket file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(windowSocketPath(handle))));
    {
        // A socket left by a window that died is taken over.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WindowMessageQueue dying(handle);
            ::_exit(dying.valid() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(windowSocketPath(handle))));
        WindowMessageQueue window(handle);
        EXPECT_TRUE(window.valid()) << window.error();
    }
    qunsetenv("XDG_RUNTIME_DIR");
}

// A registry path maps to a file. "Software" is dropped, the next part is the folder and the one
// after it is the file name.
TEST(Registry, KeysAreIniFilesUnderTheConfigFolders) {
    QTemporaryDir user, system1, system2;
    qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", (system1.path() + ":" + system2.path()).toUtf8());
    const QString key = QStringLiteral("Software\\Orvessa\\TiberlanPrint\\Template");

    Registry hkcu(RegistryRoot::CurrentUser);
    EXPECT_EQ(hkcu.fileFor(key), user.path() + "/Orvessa/TiberlanPrint.ini");
    EXPECT_FALSE(hkcu.keyExists(key));
    // openKey with create false fails on a missing key, while create true makes it.
    EXPECT_FALSE(hkcu.openKey(key, false));
    ASSERT_TRUE(hkcu.openKey(key, true));
    hkcu.writeInteger("TemplateCheck1", 1);
    hkcu.writeString("TemplateFile1", QString::fromUtf8("/home/a/отчёт.fr3"));
    hkcu.closeKey();
    EXPECT_TRUE(hkcu.keyExists(key));
    ASSERT_TRUE(hkcu.openKey(key, false));
    EXPECT_EQ(hkcu.readInteger("TemplateCheck1"), 1);
    EXPECT_EQ(hkcu.readString("TemplateFile1"), QString::fromUtf8("/home/a/отчёт.fr3"));
    // Reading a text value as an integer gives no value, not 0.
    EXPECT_FALSE(hkcu.readInteger("TemplateFile1").has_value());
    EXPECT_FALSE(hkcu.valueExists("TemplateCheck2"));
    hkcu.closeKey();

    // The machine root takes the first folder that holds the file.
    QDir(system2.path()).mkpath("Orvessa");
    QFile f(system2.path() + "/Orvessa/TiberlanWin.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nLang=2\n");
    f.close();
    // The machine root searches XDG_CONFIG_DIRS in order. system1 has no such file, so system2's
    // is chosen.
    Registry hklm(RegistryRoot::LocalMachine);
    const QString win = QStringLiteral("Software\\Orvessa\\TiberlanWin");
    EXPECT_EQ(hklm.fileFor(win), system2.path() + "/Orvessa/TiberlanWin.ini");
    ASSERT_TRUE(hklm.openKey(win, false));
    EXPECT_EQ(hklm.readInteger("Lang"), 2);
    // The user root does not fall back to the machine's file.
    EXPECT_FALSE(Registry(RegistryRoot::CurrentUser).keyExists(win));

    // A path that would leave the folder is no key.
    EXPECT_TRUE(hkcu.fileFor("Software\\..\\x").isEmpty());
    // Any first part other than "Software" yields an empty path, as does a ".." part.
    EXPECT_TRUE(hkcu.fileFor("Hardware\\Orvessa\\X").isEmpty());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
}

TEST(Registry, HandTypedValuesReadAsTheyStandAndWrittenOnesRoundTrip) {
    QTemporaryDir user;
    qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
    const QString key = QStringLiteral("Software\\Orvessa\\TiberlanPrint\\Benzin Form");
    Registry reg;
    QDir(user.path()).mkpath("Orvessa");
    QFile f(reg.fileFor(key));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Typed in an editor: unquoted commas, a semicolon, quotes inside the text.
    f.write("[General]\nTop=a, b\n\n; a comment line\n[Benzin%20Form]\n"
            "Org.Text=ООО \"Нефтехим\", г. Самара, ул. Заводская, 1\n"
            "Lab.Text=Лаборатория; отдел 2\n"
            "Quoted.Text=\"as written, by the program\"\n"
            "Escaped.Text=x\\\\y\n"
            "Empty.Text=\n");
    f.close();
    ASSERT_TRUE(reg.openKey(key, false));
    const std::pair<const char*, const char*> cases[] = {
        {"Org.Text", "ООО \"Нефтехим\", г. Самара, ул. Заводская, 1"},
        {"Lab.Text", "Лаборатория; отдел 2"},
        {"Quoted.Text", "as written, by the program"},
        {"Escaped.Text", "x\\y"},
        {"Empty.Text", ""},
    };
    // Quoted.Text loses its outer quotes. Escaped.Text holds x\\y in the file and reads as x\y.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(reg.readString(name), QString::fromUtf8(expected)) << name;

    // What the program writes reads back the same, before and after the key is closed.
    const QString awkward = QString::fromUtf8(" ООО \"Ромашка\", Москва; C:\\dir, @home ");
    // The value has leading and trailing spaces, quotes, a semicolon, a backslash, commas and an
    // @, each of which must survive a write and a read.
    reg.writeString("Org.Text", awkward);
    EXPECT_EQ(reg.readString("Org.Text"), awkward);
    reg.closeKey();
    ASSERT_TRUE(reg.openKey(key, false));
    EXPECT_EQ(reg.readString("Org.Text"), awkward);
    EXPECT_EQ(reg.readString("Lab.Text"), QString::fromUtf8("Лаборатория; отдел 2"));
    reg.closeKey();
    // Other programs read the file with Qt's own INI reader.
    QSettings qt(reg.fileFor(key), QSettings::IniFormat);
    // Qt's group "Benzin Form" matches the section written as [Benzin%20Form].
    EXPECT_EQ(qt.value("Benzin Form/Org.Text").toString(), awkward);
    EXPECT_EQ(qt.value("Benzin Form/Lab.Text").toString(), QString::fromUtf8("Лаборатория; отдел 2"));
    // The parent key reads the same file's [General] section, where "Top" keeps its comma
    // unquoted.
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Orvessa\\TiberlanPrint"), false));
    EXPECT_EQ(reg.readString("Top"), QStringLiteral("a, b"));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(CodePages, SettingsOverrideTheDefaults) {
    QTemporaryDir user;
    qputenv("XDG_CONFIG_HOME", user.path().toUtf8());
    // No settings file exists yet, so the defaults apply, with CP1251 for ANSI.
    applyCodePageSettings();
    EXPECT_EQ(toAnsi(QString::fromUtf8("Да")), "\xC4\xE0");  // CP1251
    EXPECT_EQ(fromAnsi("\xC4\xE0"), QString::fromUtf8("Да"));
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromLatin1(kSettingsKey), true));
        reg.writeString("AnsiCodePage", "cp866");
        reg.writeString("OemCodePage", "no such page");
    }
    applyCodePageSettings();
    // The ANSI page follows the "cp866" setting. The test expects the OEM page to stay CP866
    // despite the unknown name.
    EXPECT_EQ(toAnsi(QString::fromUtf8("Да")), "\x84\xA0");  // CP866
    EXPECT_EQ(tiberlan::records::oemCodePage(), tiberlan::records::CodePage::CP866);
    qunsetenv("XDG_CONFIG_HOME");
    // The settings are read again with the temporary folder gone from the environment, so that
    // cp866 does not stay in effect for later tests in this process.
    applyCodePageSettings();
}

TEST(RuntimeFolder, APrivateOneWhenTheSessionGivesNoneWhileTheSocketsStayPut) {
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // Given: nothing changes.
    qputenv("XDG_RUNTIME_DIR", "/somewhere/given");
    // When the variable is set, the call reports false and leaves the value as it was.
    EXPECT_FALSE(tiberlan::platform::usePrivateRuntimeDir());
    EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), "/somewhere/given");
    // Not given: a folder of our own, owner-only; the window sockets stay in /tmp, where a
    // workstation without the variable listens.
    for (const bool empty : {true, false}) {
        // An empty variable and an unset one both count as not given.
        if (empty)
            qputenv("XDG_RUNTIME_DIR", "");
        else
            qunsetenv("XDG_RUNTIME_DIR");
        ASSERT_TRUE(tiberlan::platform::usePrivateRuntimeDir());
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        struct stat st {};
        // lstat is used so that a symbolic link is not taken for the folder.
        ASSERT_EQ(::lstat(dir.constData(), &st), 0) << dir.constData();
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u);
        // The socket path stays under /tmp whatever private folder was made.
        EXPECT_EQ(tiberlan::platform::windowSocketPath(7), "/tmp/tiberlan-wnd-7.sock");
        tiberlan::platform::fixWindowSocketDir(std::string());
        // The variable is unset after each round, so the next round makes its folder from nothing.
        qunsetenv("XDG_RUNTIME_DIR");
    }
    // The caller's original value is restored only if one was set before the test.
    if (wasSet) qputenv("XDG_RUNTIME_DIR", saved);
}
